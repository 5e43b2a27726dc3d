// Connection kinds from Qt's network information backend (NetworkManager on Linux, the network
// list manager on Windows) once it is asked for and loads; tunnel interfaces (tun, tap, wg, ppp)
// count as a VPN. Until then, and without a backend, the interface list is polled instead.

#include "platform/connectivity.h"

#include <QNetworkInformation>
#include <QNetworkInterface>
#include <QTimer>

#include "common/timing.h"

namespace ovra {
namespace {

bool isTunnel(const QNetworkInterface &interface)
{
    const QString name = interface.name().toLower();
    for (const char *prefix : {"tun", "tap", "wg", "ppp", "utun", "ipsec"}) {
        if (name.startsWith(QLatin1String(prefix)))
            return true;
    }
    return interface.type() == QNetworkInterface::Ppp;
}

bool isActive(const QNetworkInterface &interface)
{
    const auto flags = interface.flags();
    return flags.testFlag(QNetworkInterface::IsUp) &&
           flags.testFlag(QNetworkInterface::IsRunning) &&
           !flags.testFlag(QNetworkInterface::IsLoopBack);
}

ConnectivityKind kindOf(const QNetworkInterface &interface)
{
    switch (interface.type()) {
    case QNetworkInterface::Ethernet:
        return ConnectivityKind::ethernet;
    case QNetworkInterface::Wifi:
        return ConnectivityKind::wifi;
    default:
        break;
    }
    return ConnectivityKind::other;
}

class NetworkConnectivity final : public Connectivity
{
public:
    NetworkConnectivity()
    {
        connect(&m_poll, &QTimer::timeout, this, &NetworkConnectivity::refresh);
        m_poll.start(timing::kConnectivityPoll.ms());
        m_last = compute();
    }

    QList<ConnectivityKind> current() override { return compute(); }

    void followSystemService() override
    {
        // Loading the backend maps its plug-in and the libraries under it and asks the
        // service over the system bus: tens of milliseconds that must not delay the window.
        if (m_information || m_backendTried)
            return;
        m_backendTried = true;
        if (!QNetworkInformation::loadDefaultBackend() || !QNetworkInformation::instance())
            return;
        m_information = QNetworkInformation::instance();
        m_poll.stop();
        connect(m_information, &QNetworkInformation::reachabilityChanged, this,
                &NetworkConnectivity::refresh);
        connect(m_information, &QNetworkInformation::transportMediumChanged, this,
                &NetworkConnectivity::refresh);
        refresh();
    }

private:
    QList<ConnectivityKind> compute() const
    {
        QList<ConnectivityKind> kinds;
        bool vpn = false;
        for (const QNetworkInterface &interface : QNetworkInterface::allInterfaces()) {
            if (!isActive(interface))
                continue;
            if (isTunnel(interface)) {
                vpn = true;
                continue;
            }
            const ConnectivityKind kind = kindOf(interface);
            if (!kinds.contains(kind))
                kinds << kind;
        }
        if (m_information) {
            if (m_information->reachability() == QNetworkInformation::Reachability::Disconnected)
                kinds.clear();
            switch (m_information->transportMedium()) {
            case QNetworkInformation::TransportMedium::Cellular:
                kinds = {ConnectivityKind::mobile};
                break;
            case QNetworkInformation::TransportMedium::Bluetooth:
                kinds = {ConnectivityKind::bluetooth};
                break;
            default:
                break;
            }
        }
        if (vpn)
            kinds << ConnectivityKind::vpn;
        if (kinds.isEmpty())
            kinds << ConnectivityKind::none;
        return kinds;
    }

    void refresh()
    {
        const QList<ConnectivityKind> kinds = compute();
        if (kinds == m_last)
            return;
        m_last = kinds;
        emit changed(kinds);
    }

    QNetworkInformation *m_information = nullptr;
    bool m_backendTried = false;
    QTimer m_poll;
    QList<ConnectivityKind> m_last;
};

} // namespace

std::shared_ptr<Connectivity> createPlatformConnectivity()
{
    return std::make_shared<NetworkConnectivity>();
}

} // namespace ovra
