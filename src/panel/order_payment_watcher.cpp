/*
 * Polls the panel for one order on a repeating timer until the order is paid or cancelled, or the
 * time limit is reached. Each tick counts toward the limit and, when no check is pending, starts a
 * check through the fetcher. Every start and stop bumps a generation number, so a reply that
 * arrives late for an ended watch is ignored. finish stops the timer, clears the handlers and
 * calls the chosen one.
 */
#include "panel/order_payment_watcher.h"

#include <QPointer>
#include <QTimer>

#include "panel/panel_services.h"

namespace ovra {
namespace {

// Order statuses of the panel.
constexpr qint64 kOrderCancelled = 2;
constexpr qint64 kOrderCompleted = 3;
constexpr qint64 kOrderCredited = 4;

} // namespace

// An empty fetcher is replaced by defaultFetcher, so m_fetcher is never empty.
OrderPaymentWatcher::OrderPaymentWatcher(Fetcher fetcher, timing::Interval interval,
                                         timing::Interval limit, QObject *parent)
    : QObject(parent)
    , m_fetcher(fetcher ? std::move(fetcher) : Fetcher(&OrderPaymentWatcher::defaultFetcher))
    , m_interval(interval)
    , m_limit(limit)
{}

OrderPaymentWatcher::~OrderPaymentWatcher() = default;

QCoro::Task<Json> OrderPaymentWatcher::defaultFetcher(QString tradeNo, QString token)
{
    OrderService orders;
    co_return co_await orders.getOrderDetails(std::move(tradeNo), std::move(token));
}

void OrderPaymentWatcher::start(QString token, Handler onCancelled, Handler onPaid,
                                Handler onTimedOut, QString tradeNo)
{
    stop();
    m_stopped = false;
    ++m_generation;
    m_ticks = 0;
    m_checks = 0;
    m_token = std::move(token);
    m_tradeNo = std::move(tradeNo);
    m_onCancelled = std::move(onCancelled);
    m_onPaid = std::move(onPaid);
    m_onTimedOut = std::move(onTimedOut);
    m_timer = new QTimer(this);
    m_timer->setInterval(m_interval.get());
    connect(m_timer, &QTimer::timeout, this, &OrderPaymentWatcher::onTick);
    m_timer->start();
}

void OrderPaymentWatcher::stop()
{
    m_stopped = true;
    ++m_generation;
    if (m_timer) {
        m_timer->stop();
        // deleteLater rather than delete, because stop can run inside this timer's own timeout
        // slot when onTick reaches the limit.
        m_timer->deleteLater();
        m_timer = nullptr;
    }
}

void OrderPaymentWatcher::onTick()
{
    if (m_stopped)
        return;
    ++m_ticks;
    // The limit counts in whole intervals of the documented lengths, so a scaled clock ends
    // the watch on the same tick.
    if (m_interval.nominal() * m_ticks >= m_limit.nominal()) {
        finish(m_onTimedOut);
        return;
    }
    if (m_inFlight)
        return;
    check(m_generation);
}

QCoro::Task<void> OrderPaymentWatcher::check(int generation)
{
    // The fetch may outlive this object; self tells whether the object still exists before any
    // member is touched.
    QPointer<OrderPaymentWatcher> self = this;
    m_inFlight = true;
    ++m_checks;
    Json reply;
    bool answered = false;
    try {
        reply = co_await m_fetcher(m_tradeNo, m_token);
        answered = true;
    } catch (...) {
        // A failed check never ends the watch.
    }
    if (!self)
        co_return;
    m_inFlight = false;
    if (m_stopped || generation != m_generation || !answered)
        co_return;
    // A reply of {"status":"success","data":{"status":3}} counts as paid; any other shape is
    // ignored and the next tick checks again.
    if (!reply.is_object() || reply.value("status", Json()) != "success")
        co_return;
    const Json data = reply.value("data", Json());
    if (!data.is_object())
        co_return;
    const Json status = data.value("status", Json());
    if (!status.is_number_integer())
        co_return;
    switch (status.get<qint64>()) {
    case kOrderCompleted:
    case kOrderCredited:
        finish(m_onPaid);
        break;
    case kOrderCancelled:
        finish(m_onCancelled);
        break;
    default:
        break;
    }
}

// handler is a copy, so clearing the members does not destroy the callable being run; nothing
// touches members after the call, since the handler may delete this.
void OrderPaymentWatcher::finish(Handler handler)
{
    stop();
    m_onCancelled = {};
    m_onPaid = {};
    m_onTimedOut = {};
    if (handler)
        handler();
}

} // namespace ovra
