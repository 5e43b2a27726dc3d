/*
 * Loads the signed-in account's orders, retrying failures, and keeps the result for the orders
 * page. watch and refresh each start a run coroutine tagged with a new generation; clear bumps the
 * generation, so a run in flight drops its result. Each refresh queues a completer, and settle
 * releases it when a run ends as ready or failed, or on clear.
 */
#include "panel/orders_holder.h"

#include <algorithm>

#include <QPointer>

#include <qcoro/qcorotimer.h>

#include "panel/purchase_timing.h"
#include "panel/panel_services.h"

namespace ovra {
namespace {

constexpr int kOrdersMaxRetries = 10;

} // namespace

NotLoggedInException::NotLoggedInException()
    : std::runtime_error("NotLoggedInException")
{}

OrdersHolder::OrdersHolder(TokenSource accessToken, QObject *parent)
    : QObject(parent)
    , m_accessToken(std::move(accessToken))
{}

void OrdersHolder::watch()
{
    if (m_status != Status::idle)
        return;
    m_status = Status::loading;
    emit changed();
    run(++m_generation);
}

// From idle, a refresh shows loading; from ready or failed, the shown state stays and only
// m_refreshing is set. A refresh during another run replaces that run, and the new run's end
// releases both callers.
QCoro::Task<void> OrdersHolder::refresh()
{
    Completer<bool> done;
    m_waiters.push_back(done);
    if (m_status == Status::idle) {
        m_status = Status::loading;
    } else {
        m_refreshing = true;
    }
    emit changed();
    run(++m_generation);
    co_await done.future();
}

void OrdersHolder::clear()
{
    ++m_generation;
    m_status = Status::idle;
    m_orders.clear();
    m_failedNotLoggedIn = false;
    m_refreshing = false;
    emit changed();
    settle();
}

// A test loader bypasses the token. A missing token throws NotLoggedInException, which run retries
// like any other failure.
QCoro::Task<std::vector<Order>> OrdersHolder::loadOnce()
{
    if (m_loader)
        co_return co_await m_loader();
    const std::optional<QString> token = m_accessToken ? m_accessToken() : std::nullopt;
    if (!token)
        throw NotLoggedInException();
    OrderService service;
    co_return co_await service.fetchUserOrders(*token);
}

QCoro::Task<void> OrdersHolder::run(int generation)
{
    QPointer<OrdersHolder> self = this;
    timing::Millis delay = timing::kOrdersRetryFirst.get();
    // retry 0 is the first load, so a load that keeps failing runs 11 times (the first and ten
    // retries) before the status becomes failed. The waits are the first wait, then twice it, then
    // four times it, capped at the longest.
    for (int retry = 0;; ++retry) {
        std::exception_ptr error;
        std::vector<Order> orders;
        ++m_loads;
        try {
            orders = co_await loadOnce();
        } catch (...) {
            error = std::current_exception();
        }
        if (!self || generation != m_generation)
            co_return;
        if (!error) {
            m_orders = std::move(orders);
            m_status = Status::ready;
            m_failedNotLoggedIn = false;
            m_refreshing = false;
            emit changed();
            settle();
            co_return;
        }
        if (retry >= kOrdersMaxRetries) {
            m_status = Status::failed;
            m_refreshing = false;
            try {
                std::rethrow_exception(error);
            } catch (const NotLoggedInException &) {
                m_failedNotLoggedIn = true;
            } catch (...) {
                m_failedNotLoggedIn = false;
            }
            emit changed();
            settle();
            co_return;
        }
        // The automatic retries show the loading view.
        if (m_status != Status::loading || m_refreshing) {
            m_status = Status::loading;
            m_refreshing = false;
            emit changed();
        }
        co_await QCoro::sleepFor(delay);
        if (!self || generation != m_generation)
            co_return;
        delay = std::min(delay * 2, timing::kOrdersRetryLongest.get());
    }
}

void OrdersHolder::settle()
{
    // The list is emptied before any completer runs, so a waiter added during completion belongs
    // to the next settle.
    const std::vector<Completer<bool>> waiters = std::exchange(m_waiters, {});
    for (Completer<bool> waiter : waiters)
        waiter.safeCompleter(true);
}

} // namespace ovra
