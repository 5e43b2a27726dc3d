#pragma once

#include <functional>
#include <optional>
#include <stdexcept>

#include <QHostAddress>
#include <QList>
#include <QString>
#include <Qt>

#include <qcoro/qcorotask.h>

// Stateless helpers: identifiers, copy labels, download file names, locale settings, the local
// address and the window-close shortcut.

namespace ovra {

// A text that does not have the expected form (a header value, a percent escape).
class FormatError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// A stored locale setting split into its parts ("zh_Hans_CN").
struct LocaleParts
{
    QString languageCode;
    std::optional<QString> scriptCode;
    std::optional<QString> countryCode;

    bool operator==(const LocaleParts &) const = default;
};

// One network interface as the local-address lookup sees it.
struct NetworkInterfaceInfo
{
    QString name;
    QList<QHostAddress> addresses;

    // The name, lower-cased, contains "wlan" or "wi-fi", or is "en0" or "eth0".
    bool isWifi() const;
    bool includesIPv4() const;
};

// The machine's interfaces (named as the system shows them) with all their addresses.
QList<NetworkInterfaceInfo> systemNetworkInterfaces();

class Utils
{
public:
    // The time in microseconds since the epoch followed by 8 random lowercase letters.
    QString id() const;
    // A random (version 4) UUID in lowercase 8-4-4-4-12 form.
    QString uuidV4() const;

    // Awaits the function's task and gives its result.
    template <class Fn> auto handleWatch(Fn fn) const -> decltype(fn()) { co_return co_await fn(); }

    // The next label for a copy: "Work" gives "Work(1)", "Work(9)" gives "Work(10)".
    QString getOverwriteLabel(const QString &label) const;

    // The file name of a Content-Disposition value: "filename*" (percent-decoded UTF-8 after
    // "''") before "filename". Fails with FormatError when the value cannot be parsed or holds
    // a bad percent escape.
    std::optional<QString> getFileNameForDisposition(const std::optional<QString> &value) const;

    // "en", "zh_CN", "zh_Hans_CN"; none for no text or another number of parts.
    std::optional<LocaleParts> getLocaleForString(const std::optional<QString> &text) const;

    // The intranet address: Wi-Fi interfaces first, then those with IPv4; IPv4 addresses first.
    // "" when no interface has an address.
    QCoro::Task<QString> getLocalIpAddress(
        std::function<QList<NetworkInterfaceInfo>()> interfaces = systemNetworkInterfaces) const;
    static QString localIpAddressOf(const QList<NetworkInterfaceInfo> &interfaces);

    // Control+W, which closes the window.
    QKeyCombination controlSingleActivator() const;
};

// The process-wide instance.
const Utils &utils();

} // namespace ovra
