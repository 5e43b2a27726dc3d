/*
 * Adapts plain addresses and Qt network interfaces to the NetworkInterfaceInfo checks by wrapping
 * the input in an info value with an empty name or an empty address list.
 */
#include "services/network_interface_ext.h"

#include "common/utils.h"

namespace ovra::NetworkInterfaceExt {

bool includesIPv4(const QList<QHostAddress> &addresses)
{
    return NetworkInterfaceInfo{QString(), addresses}.includesIPv4();
}

bool includesIPv4(const QNetworkInterface &networkInterface)
{
    QList<QHostAddress> addresses;
    // Only the IP of each entry is used; netmasks and broadcast addresses play no part.
    for (const QNetworkAddressEntry &entry : networkInterface.addressEntries())
        addresses << entry.ip();
    return includesIPv4(addresses);
}

bool isWifi(const QString &name)
{
    return NetworkInterfaceInfo{name, {}}.isWifi();
}

bool isWifi(const QNetworkInterface &networkInterface)
{
    // The system's own name ("wlan0") and, on Windows, the human one ("Wi-Fi").
    return isWifi(networkInterface.name()) || isWifi(networkInterface.humanReadableName());
}

} // namespace ovra::NetworkInterfaceExt
