#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include <QDateTime>
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#ifndef Q_MOC_RUN // moc needs nothing from this large header
#include <nlohmann/json.hpp>
#endif

// What happens while the stand-in core listens: once a (scaled) second it moves some bytes,
// part of them through proxies, and opens a short-lived made-up connection, so that the
// client's traffic counters grow and its connection list fills.

namespace ovra::standin {

using json = nlohmann::ordered_json;

class Activity : public QObject
{
    Q_OBJECT

public:
    explicit Activity(QObject *parent = nullptr);

    void start();
    void stop();
    bool running() const { return m_timer.isActive(); }
    void resetTraffic();

    // The bytes of the last second, and the totals since the last reset.
    json speed(bool onlyProxied) const;
    json total(bool onlyProxied) const;
    // Milliseconds since the listener started; 0 while stopped.
    qint64 runTimeMs() const;

    // Part of the traffic that goes through proxies, from 0 to 1 (by the outbound mode).
    void setProxiedShare(double share) { m_proxiedShare = share; }
    // Gives the proxy chain of a new connection and the policy it matched.
    void setRouter(std::function<std::vector<std::string>(std::string &rule)> router)
    {
        m_router = std::move(router);
    }

    json connections() const;
    bool closeConnection(const std::string &id);
    void closeAll();

signals:
    void connectionOpened(const ovra::standin::json &connection, const QString &logLine);

private:
    struct Amounts
    {
        std::int64_t up = 0, down = 0, proxiedUp = 0, proxiedDown = 0;
    };
    struct Connection
    {
        json info;
        int ticksLeft = 0;
    };

    void tick();
    static json pair(std::int64_t up, std::int64_t down);

    QTimer m_timer;
    QElapsedTimer m_since;
    std::uint64_t m_ticks = 0;
    double m_proxiedShare = 0.75;
    Amounts m_last;
    Amounts m_total;
    std::deque<Connection> m_connections;
    std::function<std::vector<std::string>(std::string &)> m_router;
};

} // namespace ovra::standin
