/*
 * Presents the orders page over a shared OrdersHolder. The constructor decides once whether the
 * user is signed out; if not, it forwards the holder's changed signal and starts the holder
 * watching. view maps the holder's status and list onto the page's states. refresh works through
 * the holder, and cancelOrder makes its own OrderService request. The static helpers turn an
 * order's optional fields into card texts, chip colours and a PaymentRequest, and OrderListModel
 * uses them too.
 */
#include "viewmodel/account/orders_view_model.h"

#include <QDateTime>
#include <QPointer>

#include "common/num_ext.h"
#include "l10n/app_localizations.h"
#include "panel/fetch_result.h"
#include "panel/panel_services.h"

namespace ovra {
namespace {

// The period value that marks a balance top-up rather than a plan purchase.
const QString kDepositPeriod = QStringLiteral("deposit");

} // namespace

OrdersViewModel::OrdersViewModel(PurchaseContext context, QObject *parent)
    : QObject(parent)
    , m_context(std::move(context))
{
    // Both a missing callback and an empty token mean signed out. This is decided only here, so a
    // later sign-in does not change this page.
    m_signedOut = !m_context.accessToken || !m_context.accessToken();
    if (m_signedOut)
        return;
    connect(&m_context.orders, &OrdersHolder::changed, this, &OrdersViewModel::changed);
    // The connection comes before watch(), so a change signalled while watching starts reaches the
    // page.
    m_context.orders.watch();
}

OrdersViewModel::View OrdersViewModel::view() const
{
    if (m_signedOut)
        return View::signedOut;
    switch (m_context.orders.status()) {
    case OrdersHolder::Status::idle:
    // Idle counts as loading, so the page shows progress rather than an empty list before the
    // first result.
    case OrdersHolder::Status::loading:
        return View::loading;
    case OrdersHolder::Status::failed:
        return View::failed;
    case OrdersHolder::Status::ready:
        break;
    }
    // A ready holder with no orders gives the empty view instead of an empty list.
    return m_context.orders.orders().empty() ? View::empty : View::list;
}

QString OrdersViewModel::failedTitle() const
{
    return m_context.orders.failedNotLoggedIn() ? appLocalizations.orderNotLoggedIn()
                                                : appLocalizations.orderLoadFailed();
}

const std::vector<Order> &OrdersViewModel::orders() const
{
    return m_context.orders.orders();
}

bool OrdersViewModel::isRefreshing() const
{
    return m_context.orders.isRefreshing();
}

QCoro::Task<void> OrdersViewModel::refresh()
{
    // A signed-out page makes no request; the task simply ends.
    if (m_signedOut)
        co_return;
    co_await m_context.orders.refresh();
}

QCoro::Task<void> OrdersViewModel::cancelOrder(QString tradeNo)
{
    const std::optional<QString> token =
        m_context.accessToken ? m_context.accessToken() : std::nullopt;
    if (!token) {
        emit snackBar(appLocalizations.orderNoAccessToken());
        co_return;
    }
    QPointer<OrdersViewModel> self = this;
    OrdersHolder *holder = &m_context.orders;
    try {
        OrderService service;
        const Json answer = co_await service.cancelOrder(tradeNo, *token);
        // The page may have closed during the request; nothing is emitted then.
        if (!self)
            co_return;
        // The panel may answer 200 and still refuse; its message says why.
        if (!answer.is_object() || answer.value("status", Json()) != "success") {
            const Json message = answer.is_object() ? answer.value("message", Json()) : Json();
            const QString text = message.is_string()
                                     ? QString::fromStdString(message.get<std::string>()).trimmed()
                                     : QString();
            emit snackBar(text.isEmpty() ? appLocalizations.orderCancelFailed() : text);
            co_return;
        }
        emit snackBar(appLocalizations.orderCancelledNotice());
        // The reload is not awaited; the list updates through the holder's changed signal.
        holder->refresh();
    } catch (...) {
        // Catches every exception, including non-standard ones, but reports only while the page
        // exists.
        if (self)
            emit snackBar(errorToMessage(std::current_exception(),
                                         appLocalizations.orderCancelFailed()));
    }
}

void OrdersViewModel::pay(const Order &order)
{
    emit paymentRequested(paymentRequest(order));
}

QString OrdersViewModel::planLabel(const Order &order)
{
    // A named plan comes first, then the deposit label, then the unknown-plan text.
    if (order.plan && !order.plan->name.isEmpty())
        return order.plan->name;
    if (order.period == kDepositPeriod)
        return appLocalizations.orderDeposit();
    return appLocalizations.orderUnknownPlan();
}

QString OrdersViewModel::statusText(std::optional<qint64> status)
{
    return orderStatusText(status);
}

OrderStatusRole OrdersViewModel::statusRole(std::optional<qint64> status)
{
    // A missing status is read as -1 and falls to outline, like any value outside 0 to 4.
    switch (status.value_or(-1)) {
    case 0:
        return OrderStatusRole::tertiary;
    case 1:
        return OrderStatusRole::primary;
    case 2:
        return OrderStatusRole::error;
    case 3:
    case 4:
        return OrderStatusRole::secondary;
    default:
        return OrderStatusRole::outline;
    }
}

QString OrdersViewModel::formatTimestamp(std::optional<qint64> seconds)
{
    if (!seconds)
        return QStringLiteral("--");
    // Example: 0 seconds in a UTC+8 zone gives "1970-01-01 08:00".
    return QDateTime::fromSecsSinceEpoch(*seconds).toLocalTime().toString(
        QStringLiteral("yyyy-MM-dd HH:mm"));
}

QString OrdersViewModel::amountText(std::optional<double> cents)
{
    // A missing amount gives "¥--"; otherwise cenToYuanStr turns the cents into the yuan text.
    return QStringLiteral("¥") + (cents ? cenToYuanStr(*cents) : QStringLiteral("--"));
}

bool OrdersViewModel::hasActions(const Order &order)
{
    // A missing status never equals 0, so orders without a status offer no actions.
    return order.status == 0;
}

bool OrdersViewModel::actionsEnabled(const Order &order)
{
    // Both a missing and an empty trade number disable the buttons.
    return order.tradeNo && !order.tradeNo->isEmpty();
}

PaymentRequest OrdersViewModel::paymentRequest(const Order &order)
{
    PaymentRequest request;
    request.tradeNo = order.tradeNo.value_or(QString());
    // The order holds cents and the request holds yuan, so the amount is divided by 100; a missing
    // amount gives 0.
    request.amountYuan = order.totalAmount ? *order.totalAmount / 100 : 0;
    // The title is kept as a localization member with its argument, so it is rendered in the
    // language current when it is shown.
    if (order.plan && !order.plan->name.isEmpty())
        request.title = {&AppLocalizations::orderPurchasePlan, order.plan->name};
    else
        request.title = {&AppLocalizations::orderPurchasePlan,
                         order.period == kDepositPeriod ? &AppLocalizations::orderDeposit
                                                        : &AppLocalizations::orderUnknownPlan};
    // A deposit cannot be paid from the balance it tops up.
    request.allowBalance = order.period != kDepositPeriod;
    return request;
}

} // namespace ovra
