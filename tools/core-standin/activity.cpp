/*
 * Simulates core activity on a one-second timer. Each tick derives reproducible upload and
 * download amounts and scales them by m_proxiedShare for the proxied figures. It stores them as
 * the last sample, adds them to the running totals, and grows every open connection. Connections
 * that have aged out are dropped, and then, while fewer than eight remain, one new connection is
 * opened. Its route comes from the m_router callback, and connectionOpened announces it as a JSON
 * record plus a log line. speed, total, connections and runTimeMs only read this state, while stop
 * clears the sample and the connections but keeps the totals until resetTraffic.
 */
#include "activity.h"

#include <QUuid>

#include "faults.h"

namespace ovra::standin {
namespace {

// With this many open after expiry, a tick opens no new connection.
constexpr int kMaxConnections = 8;
// Each connection lasts this many ticks: it is counted down once per tick and removed at zero.
constexpr int kConnectionTicks = 6;

} // namespace

Activity::Activity(QObject *parent)
    : QObject(parent)
{
    m_timer.setInterval(scaled(Millis(1000)));
    connect(&m_timer, &QTimer::timeout, this, &Activity::tick);
}

void Activity::start()
{
    // A second start while running is ignored, so m_since is not restarted and the run time keeps
    // growing.
    if (m_timer.isActive())
        return;
    m_since.start();
    m_timer.start();
}

void Activity::stop()
{
    m_timer.stop();
    // Clearing the last sample makes speed read zero after a stop, while the totals survive.
    m_last = {};
    m_connections.clear();
}

void Activity::resetTraffic()
{
    m_last = {};
    m_total = {};
}

json Activity::pair(std::int64_t up, std::int64_t down)
{
    json out = json::object();
    out["up"] = up;
    out["down"] = down;
    return out;
}

json Activity::speed(bool onlyProxied) const
{
    return onlyProxied ? pair(m_last.proxiedUp, m_last.proxiedDown) : pair(m_last.up, m_last.down);
}

json Activity::total(bool onlyProxied) const
{
    return onlyProxied ? pair(m_total.proxiedUp, m_total.proxiedDown)
                       : pair(m_total.up, m_total.down);
}

qint64 Activity::runTimeMs() const
{
    // Reads zero while stopped, since m_since is only meaningful while the timer runs.
    return m_timer.isActive() ? m_since.elapsed() : 0;
}

void Activity::tick()
{
    ++m_ticks;
    // Varying but reproducible amounts.
    const std::int64_t up = 1500 + static_cast<std::int64_t>((m_ticks * 7919) % 4000);
    const std::int64_t down = 20000 + static_cast<std::int64_t>((m_ticks * 104729) % 60000);
    m_last.up = up;
    m_last.down = down;
    // Truncated toward zero; for example, a share of 0.5 turns 5419 into 2709.
    m_last.proxiedUp = static_cast<std::int64_t>(static_cast<double>(up) * m_proxiedShare);
    m_last.proxiedDown = static_cast<std::int64_t>(static_cast<double>(down) * m_proxiedShare);
    m_total.up += m_last.up;
    m_total.down += m_last.down;
    m_total.proxiedUp += m_last.proxiedUp;
    m_total.proxiedDown += m_last.proxiedDown;

    for (auto &c : m_connections) {
        // Every open connection gains a quarter of the tick's amounts, using integer division
        // (5419/4 adds 1354).
        c.info["upload"] = c.info["upload"].get<std::int64_t>() + up / 4;
        c.info["download"] = c.info["download"].get<std::int64_t>() + down / 4;
        --c.ticksLeft;
    }
    // All connections start with the same count and age together, so expired ones are always at
    // the front.
    while (!m_connections.empty() && m_connections.front().ticksLeft <= 0)
        m_connections.pop_front();
    // Checked after expiry, so a slot freed this tick can be refilled at once.
    if (static_cast<int>(m_connections.size()) >= kMaxConnections)
        return;

    std::string rule = "Match";
    // An unset router or an empty chain falls back to a single DIRECT entry.
    std::vector<std::string> chain = m_router ? m_router(rule) : std::vector<std::string>{};
    if (chain.empty())
        chain.push_back("DIRECT");
    // Hosts cycle through site-0 to site-19 and ports start at 40000; tick 1 gives site-1.example
    // on port 40001.
    const std::string host = "site-" + std::to_string(m_ticks % 20) + ".example";
    const std::string sourcePort = std::to_string(40000 + m_ticks % 20000);

    json metadata = json::object();
    metadata["uid"] = 0;
    metadata["network"] = "tcp";
    metadata["sourceIP"] = "127.0.0.1";
    metadata["sourcePort"] = sourcePort;
    metadata["destinationIP"] = "";
    metadata["destinationPort"] = "443";
    metadata["host"] = host;
    metadata["dnsMode"] = "normal";
    metadata["process"] = "";
    metadata["processPath"] = "";
    metadata["remoteDestination"] = "";
    metadata["sourceGeoIP"] = json::array();
    metadata["destinationGeoIP"] = json::array();
    metadata["destinationIPASN"] = "";
    metadata["sourceIPASN"] = "";
    metadata["specialRules"] = "";
    metadata["specialProxy"] = "";

    json info = json::object();
    info["id"] = QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
    info["upload"] = std::int64_t(0);
    info["download"] = std::int64_t(0);
    info["start"] = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs).toStdString();
    info["metadata"] = metadata;
    info["chains"] = chain;
    info["rule"] = rule;
    info["rulePayload"] = "";
    m_connections.push_back({info, kConnectionTicks});

    // "using Group[proxy]", as the core writes it when a group chose the proxy.
    std::string using_ = chain.back();
    // For the chain {"A","B"} the text is B[A]; a single-entry chain is written without brackets.
    if (chain.size() > 1)
        using_ += "[" + chain.front() + "]";
    const QString line = QStringLiteral("[TCP] 127.0.0.1:%1 --> %2:443 match %3 using %4")
                             .arg(QString::fromStdString(sourcePort), QString::fromStdString(host),
                                  QString::fromStdString(rule), QString::fromStdString(using_));
    emit connectionOpened(info, line);
}

json Activity::connections() const
{
    json list = json::array();
    for (const auto &c : m_connections)
        list.push_back(c.info);
    return list;
}

bool Activity::closeConnection(const std::string &id)
{
    for (auto it = m_connections.begin(); it != m_connections.end(); ++it) {
        // Only the first connection whose id matches is removed, and false means no connection had
        // that id.
        if (it->info["id"] == id) {
            m_connections.erase(it);
            return true;
        }
    }
    return false;
}

void Activity::closeAll()
{
    m_connections.clear();
}

} // namespace ovra::standin
