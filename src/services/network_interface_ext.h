#pragma once

#include <QList>
#include <QNetworkInterface>
#include <QString>

namespace ovra::NetworkInterfaceExt {

// At least one of the addresses is IPv4.
bool includesIPv4(const QList<QHostAddress> &addresses);
bool includesIPv4(const QNetworkInterface &networkInterface);

// The name, lower-cased, contains "wlan" or "wi-fi", or is "en0" or "eth0".
bool isWifi(const QString &name);
bool isWifi(const QNetworkInterface &networkInterface);

} // namespace ovra::NetworkInterfaceExt
