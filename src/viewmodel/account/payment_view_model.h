#pragma once

#include <optional>
#include <vector>

#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include "panel/account_records.h"
#include "panel/order_payment_watcher.h"
#include "panel/purchase_context.h"
#include "panel/purchase_figures.h"

namespace ovra {

// A payment method the panel offers.
struct PaymentMethod
{
    qint64 id = 0;
    QString name;
    QString payment;
    std::optional<QString> icon;

    bool operator==(const PaymentMethod &) const = default;
};

// What the post-payment sync compares to see that the subscription took the payment.
struct PlanSnapshot
{
    std::optional<qint64> planId;
    std::optional<qint64> expiredAt;
    std::optional<qint64> transferEnable;
    std::optional<QString> token;

    bool operator==(const PlanSnapshot &) const = default;
    // The empty snapshot without a subscription.
    static PlanSnapshot from(const std::optional<UserSubscribe> &subscription);
};

// The payment page: pays one unpaid order from the account's funds, a gateway or both. A
// gateway payment is watched until the order is paid, cancelled or the watch times out; a paid
// order is followed by the sync that waits for the subscription to show it and replaces the
// profile. All messages go out as status messages. The page shows the sync dialog while
// `isSyncing` and closes its own dialog (never whatever is on top) when the sync says so.
class PaymentViewModel : public QObject
{
    Q_OBJECT

public:
    PaymentViewModel(PurchaseContext context, PaymentRequest request,
                     OrderPaymentWatcher::Fetcher fetcher = {}, QObject *parent = nullptr);
    ~PaymentViewModel() override;

    const PaymentRequest &request() const { return m_request; }
    const std::vector<PaymentMethod> &methods() const { return m_methods; }
    std::optional<qint64> selectedMethod() const { return m_selected; }
    bool isLoadingMethods() const { return m_loadingMethods; }
    bool useBalance() const { return m_useBalance; }
    qint64 gatewayMinimum() const { return m_gatewayMinimum; }
    BalancePayment balance() const;
    qint64 availableFunds() const;
    bool isSubmitting() const { return m_submitting; }
    bool isAwaitingGateway() const { return m_awaitingGateway; }
    bool isPaymentHandled() const { return m_handled; }
    bool payEnabled() const { return !m_submitting && !m_awaitingGateway; }
    bool isSyncing() const { return m_syncing; }
    int syncAttempt() const { return m_syncAttempt; }
    OrderPaymentWatcher &watcher() { return m_watcher; }

    // The below-minimum note: funds but too little left for a gateway (shown also where the
    // balance may not pay).
    bool showBelowMinimumNote() const;
    // The bottom bar: its caption and "¥" with the amount due.
    QString dueCaption() const;
    QString dueText() const;
    // The address a gateway returns to after a payment.
    QUrl returnUrl() const;

    QCoro::Task<void> fetchPaymentMethods();
    QCoro::Task<void> fetchPaymentMinAmount();
    void setUseBalance(bool on);
    void selectMethod(qint64 id);
    // "Pay now".
    QCoro::Task<void> pay();
    // The order is paid: wait for the subscription to show it, then back to the home page.
    QCoro::Task<void> onPaymentSuccess();
    // The sync dialog's "Cancel".
    void cancelSync();
    // The copy button put the trade number on the clipboard.
    void tradeNoCopied();

signals:
    void changed();
    // Show the gateway's page; its result addresses mean the payment came back.
    void openGateway(const QUrl &url, const QList<QUrl> &resultUrls);
    void dismissGateway();
    void syncDialogOpened();
    void syncAttemptChanged(int attempt);
    void syncDialogClosed();
    // The payment is over: back to the first page (a status message follows).
    void returnHome();

private:
    QCoro::Task<void> submitPayment();
    void handOverToGateway(const QString &address);
    void syncBalanceSelection();
    std::optional<QString> token() const;
    void notify(const QString &text);

    PurchaseContext m_context;
    PaymentRequest m_request;
    std::vector<PaymentMethod> m_methods;
    std::optional<qint64> m_selected;
    bool m_loadingMethods = true;
    bool m_useBalance = false;
    qint64 m_gatewayMinimum = 200;
    OrderPaymentWatcher m_watcher;
    bool m_handled = false;
    bool m_submitting = false;
    bool m_awaitingGateway = false;
    bool m_syncing = false;
    bool m_syncCancelled = false;
    int m_syncAttempt = 0;
};

} // namespace ovra
