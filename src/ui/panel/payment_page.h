#pragma once

#include <QPointer>
#include <QWidget>

#include "panel/purchase_context.h"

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
} // namespace ui

// The payment page: the order, the account's funds, the gateways and "Pay now". A gateway
// payment opens the gateway page (route "payment-webview") and is watched; a paid order shows
// the sync dialog and returns to the first page.
class PaymentPage : public QWidget
{
    Q_OBJECT

public:
    PaymentPage(PurchaseContext context, PaymentRequest request, QWidget *parent = nullptr);
    ~PaymentPage() override;

    PaymentViewModel *viewModel() const { return m_model; }
    // The route name of the gateway page.
    static QString webViewRouteName();
    // The payment methods' pictures, fetched once for the run.
    static ui::TargetIconCache &methodIcons();

private:
    void rebuild();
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
    QPointer<ui::DialogRoute> m_syncDialog;
    QPointer<QLabel> m_syncText;
};

} // namespace ovra
