#pragma once

#include <optional>
#include <vector>

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include "panel/commerce_records.h"
#include "panel/orders_holder.h"
#include "panel/purchase_context.h"

namespace ovra {

// The colour role of an order status chip in the theme's colour scheme.
enum class OrderStatusRole
{
    tertiary,
    primary,
    error,
    secondary,
    outline,
};

// The orders page: the account's orders held for the run, and paying or cancelling one that
// awaits payment.
class OrdersViewModel : public QObject
{
    Q_OBJECT

public:
    enum class View
    {
        signedOut,
        loading,
        failed,
        empty,
        list,
    };
    Q_ENUM(View)

    explicit OrdersViewModel(PurchaseContext context, QObject *parent = nullptr);

    // Signed out when the page was built: no request is made.
    bool isSignedOut() const { return m_signedOut; }
    View view() const;
    // The error view's title: not signed in, or the load failed.
    QString failedTitle() const;
    const std::vector<Order> &orders() const;
    bool isRefreshing() const;

    // Loads again, keeping the view until the result (pull, refresh button, retry).
    QCoro::Task<void> refresh();
    // Cancels an order awaiting payment; tells the result as a snack bar.
    QCoro::Task<void> cancelOrder(QString tradeNo);
    // Opens the payment page for the order.
    void pay(const Order &order);

    // Texts of an order card.
    static QString planLabel(const Order &order);
    static QString statusText(std::optional<qint64> status);
    static OrderStatusRole statusRole(std::optional<qint64> status);
    // "yyyy-MM-dd HH:mm" in local time, "--" when absent.
    static QString formatTimestamp(std::optional<qint64> seconds);
    // "¥" and the amount in yuan, "¥--" when absent.
    static QString amountText(std::optional<double> cents);
    // Pending orders (status 0) offer Pay and Cancel, enabled when the trade number is known.
    static bool hasActions(const Order &order);
    static bool actionsEnabled(const Order &order);
    static PaymentRequest paymentRequest(const Order &order);

signals:
    void changed();
    void snackBar(const QString &text);
    void paymentRequested(const ovra::PaymentRequest &request);

private:
    PurchaseContext m_context;
    bool m_signedOut = false;
};

} // namespace ovra
