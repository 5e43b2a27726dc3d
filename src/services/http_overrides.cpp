/*
 * Applies the program-wide proxy rule and the extra trusted root certificates to Qt networking.
 * create() reads the PEM files into a pending list and installs RuleProxyFactory, which asks
 * handleFindProxy() about each URL request and turns its directive into a Qt proxy. The slow merge
 * of the system's roots and the extra ones runs on a worker through loadTrustedRoots().
 * trustedRootsReady() starts the merge if needed and awaits it, and needsTrustedRoots() tells
 * callers whether to wait. One mutex guards the pending roots, the merge future, the auth-host set
 * and the port source, which several threads read.
 */
#include "services/http_overrides.h"

#include <QFile>
#include <QHostAddress>
#include <QNetworkProxyFactory>
#include <QSet>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include "platform/platform_error.h"
#include "services/common_print.h"

namespace ovra {
namespace {

class RuleProxyFactory final : public QNetworkProxyFactory
{
public:
    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery &query) override
    {
        // Plain sockets and listeners (the core link, the single-instance lock) never go
        // through the proxy; the rule is about URL requests.
        if (query.queryType() != QNetworkProxyQuery::UrlRequest)
            return {QNetworkProxy(QNetworkProxy::NoProxy)};
        const QString directive = KorvenaHttpOverrides::instance().handleFindProxy(query.url());
        static const QString prefix = QStringLiteral("PROXY ");
        if (directive.startsWith(prefix)) {
            const QString hostPort = directive.mid(prefix.size());
            // The last colon splits host and port: "PROXY localhost:7890" gives host localhost and
            // port 7890.
            const int colon = hostPort.lastIndexOf(QLatin1Char(':'));
            return {QNetworkProxy(QNetworkProxy::HttpProxy, hostPort.left(colon),
                                  hostPort.mid(colon + 1).toUShort())};
        }
        return {QNetworkProxy(QNetworkProxy::NoProxy)};
    }
};

// Any change to the CA list turns off Qt's on-demand loading of the platform's roots, so the list
// is set to those roots plus the extra ones; otherwise only the extra roots (and what the list
// already held) would be trusted from here on. Runs on a worker thread; one merge at a time, so
// none loses what another added.
void mergeTrustedRoots(const QList<QByteArray> &pems)
{
    static std::mutex merging;
    std::lock_guard lock(merging);
    QList<QSslCertificate> extra;
    for (const QByteArray &pem : pems)
        extra << QSslCertificate::fromData(pem, QSsl::Pem);
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    QList<QSslCertificate> trusted;
    QSet<QSslCertificate> seen;
    // Certificates keep their first-seen order and are deduplicated through the set, so a root
    // found in several lists appears once.
    const auto addMissing = [&trusted, &seen](const QList<QSslCertificate> &certificates) {
        for (const QSslCertificate &certificate : certificates) {
            if (!seen.contains(certificate)) {
                seen.insert(certificate);
                trusted << certificate;
            }
        }
    };
    // The current list comes first, so roots added by an earlier merge stay trusted.
    addMissing(configuration.caCertificates());
    addMissing(QSslConfiguration::systemCaCertificates());
    addMissing(extra);
    configuration.setCaCertificates(trusted);
    QSslConfiguration::setDefaultConfiguration(configuration);
}

} // namespace

KorvenaHttpOverrides &KorvenaHttpOverrides::instance()
{
    static KorvenaHttpOverrides overrides;
    return overrides;
}

KorvenaHttpOverrides &KorvenaHttpOverrides::create(const QStringList &assetPaths)
{
    // Only the files are read here: parsing loads the TLS library, which the worker does.
    QList<QByteArray> roots;
    for (const QString &path : assetPaths) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw PlatformError(
                ("cannot read certificate " + path + ": " + file.errorString()).toStdString());
        const QByteArray pem = file.readAll();
        // Only the marker is checked here; the text is parsed later, on the worker.
        if (!pem.contains("-----BEGIN CERTIFICATE-----"))
            throw PlatformError(("no certificate in " + path).toStdString());
        roots << pem;
    }
    {
        KorvenaHttpOverrides &overrides = instance();
        std::lock_guard lock(overrides.m_mutex);
        // A second create() replaces roots whose merge has not started; a merge already running
        // keeps its own copy.
        overrides.m_pendingRoots = std::move(roots);
    }
    // Qt takes ownership of the factory.
    QNetworkProxyFactory::setApplicationProxyFactory(new RuleProxyFactory);
    return instance();
}

void KorvenaHttpOverrides::loadTrustedRoots()
{
    std::lock_guard lock(m_mutex);
    if (!m_pendingRoots)
        return;
    // The pending list is moved out and cleared under the lock, so a second call finds nothing and
    // starts no second merge.
    QList<QByteArray> extra = std::move(*m_pendingRoots);
    m_pendingRoots.reset();
    m_rootsLoad = QtConcurrent::run([extra = std::move(extra)] { mergeTrustedRoots(extra); });
}

QCoro::Task<> KorvenaHttpOverrides::trustedRootsReady()
{
    loadTrustedRoots();
    QFuture<void> load;
    {
        std::lock_guard lock(m_mutex);
        // The future is copied under the lock and awaited outside it, so other threads are not
        // blocked for the whole merge.
        load = m_rootsLoad;
    }
    if (!load.isFinished())
        co_await load;
}

bool KorvenaHttpOverrides::trustedRootsInstalled() const
{
    std::lock_guard lock(m_mutex);
    // A default-constructed QFuture counts as finished, so before any create() this is true.
    return !m_pendingRoots && m_rootsLoad.isFinished();
}

bool KorvenaHttpOverrides::needsTrustedRoots(const QUrl &url)
{
    if (url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(url.host());
    return !(address.isLoopback() ||
             url.host().compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0);
}

void KorvenaHttpOverrides::setProxyPortSource(ProxyPortSource source)
{
    std::lock_guard lock(m_mutex);
    m_portSource = std::move(source);
}

QString KorvenaHttpOverrides::handleFindProxy(const QUrl &uri) const
{
    const QString host = uri.host();
    // Only this exact literal is direct at this step; other hosts go on to the auth-host and port
    // checks.
    if (host == QLatin1String("127.0.0.1"))
        return QStringLiteral("DIRECT");
    ProxyPortSource source;
    {
        std::lock_guard lock(m_mutex);
        if (m_authHosts.contains(host.toLower()))
            return QStringLiteral("DIRECT");
        // The source is copied and called outside the lock, so a source that calls back into these
        // overrides does not block on the mutex.
        source = m_portSource;
    }
    const std::optional<int> port = source ? source() : std::nullopt;
    commonPrint().log(
        QStringLiteral("find %1 proxy:%2")
            .arg(logUrl(uri), port ? QStringLiteral("true") : QStringLiteral("false")));
    if (port)
        return QStringLiteral("PROXY localhost:%1").arg(*port);
    return QStringLiteral("DIRECT");
}

QString KorvenaHttpOverrides::hostOf(const QString &address)
{
    if (address.isEmpty())
        return QString();
    // Text without "://" is taken as a host as written, with no parsing or check.
    if (!address.contains(QLatin1String("://")))
        return address;
    const QUrl url(address, QUrl::StrictMode);
    return url.isValid() ? url.host() : QString();
}

void KorvenaHttpOverrides::setAuthHosts(const QStringList &urls)
{
    std::lock_guard lock(m_mutex);
    m_authHosts.clear();
    for (const QString &url : urls) {
        const QString host = hostOf(url);
        if (!host.isEmpty())
            m_authHosts.insert(host.toLower());
    }
}

void KorvenaHttpOverrides::addAuthHost(const QString &url)
{
    const QString host = hostOf(url);
    if (host.isEmpty())
        return;
    std::lock_guard lock(m_mutex);
    m_authHosts.insert(host.toLower());
}

QSet<QString> KorvenaHttpOverrides::authHosts() const
{
    std::lock_guard lock(m_mutex);
    return m_authHosts;
}

} // namespace ovra
