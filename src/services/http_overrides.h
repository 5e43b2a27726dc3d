#pragma once

#include <functional>
#include <mutex>
#include <optional>

#include <QByteArray>
#include <QFuture>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <qcoro/qcorotask.h>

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
    // Throws PlatformError naming a file that is missing or holds no certificate. The files are
    // read here; reading the system's roots (every file of its CA folders) takes long, so the
    // merge into the TLS context waits for loadTrustedRoots() or the first request that needs
    // it (trustedRootsReady()).
    static KorvenaHttpOverrides &create(const QStringList &assetPaths);

    // Starts the merge of the system's roots and the extra ones on a worker thread, once per
    // create(); does nothing when it has started or there is nothing to merge.
    void loadTrustedRoots();
    // Completes once the roots of the last create() are in the default TLS context, starting the
    // merge when it has not started. Requests wait for it before they are made.
    QCoro::Task<> trustedRootsReady();
    // Whether no merge is pending or running.
    bool trustedRootsInstalled() const;
    // Whether a request to `url` must wait for trustedRootsReady(): https anywhere, and any
    // request that leaves the machine (it may be redirected to https).
    static bool needsTrustedRoots(const QUrl &url);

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
    // The extra roots of the last create(), until their merge starts.
    std::optional<QList<QByteArray>> m_pendingRoots; // PEM texts
    QFuture<void> m_rootsLoad;
    ProxyPortSource m_portSource;
};

} // namespace ovra
