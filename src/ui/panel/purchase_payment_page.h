#pragma once

#include <memory>

#include <QPointer>
#include <QWidget>

#include "panel/purchase_context.h"
#include "viewmodel/account/payment_view_model.h"

class QStackedWidget;
class QVBoxLayout;
class QLabel;

namespace ovra {

class PaymentViewModel;

namespace ui {
class DialogRoute;
class TargetIconCache;
class FilledButton;
class PullToRefresh;
template <class Key> class KeyedCards;
} // namespace ui

// The payment page: the order, the account's funds, the gateways and "Pay now". A gateway
// payment opens the gateway page (route "payment-webview") and is watched; a paid order shows
// the sync dialog and returns to the first page.
class PurchasePaymentPage : public QWidget
{
    Q_OBJECT

public:
    PurchasePaymentPage(PurchaseContext context, PaymentRequest request, QWidget *parent = nullptr);
    ~PurchasePaymentPage() override;

    PaymentViewModel *viewModel() const { return m_model; }
    // The route name of the gateway page.
    static QString webViewRouteName();
    // The payment methods' pictures, fetched once for the run.
    static ui::TargetIconCache &methodIcons();

private:
    // What the funds card shows: the switch row, the note that the order is below the
    // gateway's minimum, or nothing.
    struct FundsKey
    {
        bool switchRow = false;
        bool on = false;
        qint64 availableFunds = 0;
        qint64 orderAmount = 0;
        qint64 remainder = 0;
        bool operator==(const FundsKey &) const = default;
    };
    struct MethodKey
    {
        PaymentMethod method;
        bool selected = false;
        bool operator==(const MethodKey &) const = default;
    };

    // Shows the model's state: only the cards whose content changed are built again, everything
    // when `all` (a new language).
    void refresh(bool all = false);
    void buildFixedParts();
    std::optional<FundsKey> fundsKey() const;
    QWidget *fundsCard(const FundsKey &key);
    QWidget *methodCard(const MethodKey &key);
    void openGateway(const QUrl &url, const QList<QUrl> &resultUrls);
    void dismissGateway();
    void openSyncDialog();
    void closeSyncDialog();
    void returnHome();

    PaymentViewModel *m_model = nullptr;
    QStackedWidget *m_stack = nullptr;
    QVBoxLayout *m_column = nullptr;
    QVBoxLayout *m_bottomText = nullptr;
    ui::FilledButton *m_pay = nullptr;
    ui::PullToRefresh *m_pull = nullptr;
    QLabel *m_dueCaption = nullptr;
    QLabel *m_due = nullptr;
    std::unique_ptr<ui::KeyedCards<FundsKey>> m_funds;
    // The gateways' title, with the empty note when there is none (the key).
    std::unique_ptr<ui::KeyedCards<bool>> m_methodsHead;
    std::unique_ptr<ui::KeyedCards<MethodKey>> m_methods;
    QPointer<ui::DialogRoute> m_syncDialog;
    QPointer<QLabel> m_syncText;
};

} // namespace ovra
