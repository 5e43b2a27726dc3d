#pragma once

#include <exception>
#include <functional>
#include <optional>
#include <stdexcept>
#include <vector>

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include "common/async.h"
#include "panel/commerce_records.h"

namespace ovra {

// The order list was asked for while no access token is held.
class NotLoggedInException : public std::runtime_error
{
public:
    NotLoggedInException();
};

// The signed-in account's orders, held for the whole run so that the orders page shows the last
// result again when it reopens. It loads when the page first watches it and afterwards only on a
// refresh. A failed load is retried (the first wait, doubled each time up to the longest, at most
// ten times) before the error shows. Sign-out drops what is held, so the next account never sees
// the previous one's orders.
class OrdersHolder : public QObject
{
    Q_OBJECT

public:
    enum class Status
    {
        idle,    // nothing asked yet, or dropped at sign-out
        loading, // first load, or an automatic retry
        ready,   // the orders of the last load
        failed,  // every retry failed
    };
    Q_ENUM(Status)

    using Loader = std::function<QCoro::Task<std::vector<Order>>()>;
    using TokenSource = std::function<std::optional<QString>()>;

    explicit OrdersHolder(TokenSource accessToken, QObject *parent = nullptr);

    // Replaces the panel call (tests).
    void setLoader(Loader loader) { m_loader = std::move(loader); }

    Status status() const { return m_status; }
    const std::vector<Order> &orders() const { return m_orders; }
    // The last failure was NotLoggedInException.
    bool failedNotLoggedIn() const { return m_failedNotLoggedIn; }
    // A refresh waits for its result while the shown state stays.
    bool isRefreshing() const { return m_refreshing; }
    // Loads done since the start (each panel call counts, retries included).
    int loads() const { return m_loads; }

    // Starts the first load when nothing is held yet.
    void watch();
    // Loads again; the shown state stays until the new result. Completes when it is there.
    QCoro::Task<void> refresh();
    // Forgets the orders; a load still under way is dropped.
    void clear();

signals:
    void changed();

private:
    QCoro::Task<void> run(int generation);
    QCoro::Task<std::vector<Order>> loadOnce();
    void settle();

    TokenSource m_accessToken;
    Loader m_loader;
    Status m_status = Status::idle;
    std::vector<Order> m_orders;
    bool m_failedNotLoggedIn = false;
    bool m_refreshing = false;
    int m_generation = 0;
    int m_loads = 0;
    std::vector<Completer<bool>> m_waiters;
};

} // namespace ovra
