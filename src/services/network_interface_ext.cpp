#include "services/network_interface_ext.h"

namespace ovra::NetworkInterfaceExt {

bool includesIPv4(const QList<QHostAddress> &addresses)
{
    for (const QHostAddress &address : addresses)
        if (address.protocol() == QAbstractSocket::IPv4Protocol)
            return true;
    return false;
}

bool includesIPv4(const QNetworkInterface &networkInterface)
{
    QList<QHostAddress> addresses;
    for (const QNetworkAddressEntry &entry : networkInterface.addressEntries())
        addresses << entry.ip();
    return includesIPv4(addresses);
}

bool isWifi(const QString &name)
{
    const QString lower = name.toLower();
    return lower.contains(QLatin1String("wlan")) || lower.contains(QLatin1String("wi-fi"))
           || lower == QLatin1String("en0") || lower == QLatin1String("eth0");
}

bool isWifi(const QNetworkInterface &networkInterface)
{
    // The system's own name ("wlan0") and, on Windows, the human one ("Wi-Fi").
    return isWifi(networkInterface.name()) || isWifi(networkInterface.humanReadableName());
}

} // namespace ovra::NetworkInterfaceExt
