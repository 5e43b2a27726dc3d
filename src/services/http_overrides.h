#pragma once

#include <functional>
#include <mutex>
#include <optional>

#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>

namespace ovra {

// The process-wide rules every HTTP client of the program follows: the proxy rule (requests go
// through the core's mixed port while the proxy is started, except to 127.0.0.1 and the panel's
// API hosts) and the extra trusted root certificates.
class KorvenaHttpOverrides
{
public:
    // The mixed port while the proxy is started, none while it is stopped. Asked on every
    // request, on the thread that makes it; the application state installs it.
    using ProxyPortSource = std::function<std::optional<int>()>;

    static KorvenaHttpOverrides &instance();

    // Adds each PEM file, in order, to the process's default TLS context as trusted roots (beside
    // the system's; nothing is pinned or relaxed) and installs the proxy rule for every client.
    // Throws PlatformError naming a file that is missing or holds no certificate.
    static KorvenaHttpOverrides &create(const QStringList &assetPaths);

    void setProxyPortSource(ProxyPortSource source);

    // "DIRECT" or "PROXY localhost:<mixed port>".
    QString handleFindProxy(const QUrl &uri) const;

    // Empties the auth-host set and adds the host of each address, skipping empty hosts.
    void setAuthHosts(const QStringList &urls);
    // Adds the host of one address; empty input or an empty host is ignored.
    void addAuthHost(const QString &url);
    QSet<QString> authHosts() const;

    // The host of an address: the text itself when it has no "://", else the parsed URL's host
    // (empty when it does not parse).
    static QString hostOf(const QString &address);

private:
    KorvenaHttpOverrides() = default;

    mutable std::mutex m_mutex;
    QSet<QString> m_authHosts; // lower case
    ProxyPortSource m_portSource;
};

} // namespace ovra
