/*
 * Makes the program's HTTP calls through two network clients created on first use: downloads go
 * through the proxy-aware client, and the IP check, update manifest and helper calls go through
 * the plain client. The IP check starts one coroutine per service against a shared IpRace. The
 * race keeps the first success and counts failures; when it ends it emits finished and cancels the
 * shared token so the other requests stop. request() hands out one heap instance that is never
 * freed.
 */
#include "services/request.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

#include <qcoro/qcorosignal.h>

#include "common/build_info.h"
#include "common/timing.h"
#include "services/app_path.h"
#include "services/common_print.h"
#include "services/deployment_settings.h"

namespace ovra {
namespace {

// Collects the outcomes of the concurrent IP requests and ends the check once.
class IpRace : public QObject
{
    Q_OBJECT

public:
    IpRace(int total, std::shared_ptr<CancelToken> token)
        : m_total(total)
        , m_token(std::move(token))
    {}

    bool ended() const { return m_ended; }
    const Result<IpInfo> &result() const { return m_result; }

    void succeed(const IpInfo &info) { end(Result<IpInfo>::success(info)); }
    // Counts one failed service. A cancelled request ends the race as "cancelled" at once;
    // otherwise the race ends with success without data only after every service has failed, so
    // with 7 services it is the seventh failure.
    void fail(bool cancelled)
    {
        if (m_ended)
            return;
        ++m_failures;
        if (cancelled)
            end(Result<IpInfo>::error(QStringLiteral("cancelled")));
        else if (m_failures >= m_total)
            end(Result<IpInfo>::success());
    }

signals:
    void finished();

private:
    // Acts once: the first outcome wins and later calls are ignored. m_result is set before
    // finished is emitted because the waiting check reads it as soon as the signal arrives.
    void end(Result<IpInfo> result)
    {
        if (m_ended)
            return;
        m_ended = true;
        m_result = std::move(result);
        emit finished();
        m_token->cancel(); // stops the requests still running
    }

    int m_total;
    int m_failures = 0;
    bool m_ended = false;
    std::shared_ptr<CancelToken> m_token;
    Result<IpInfo> m_result;
};

// Fetches one service within a 1 MiB cap and the IP-check time-out and passes the reader's IpInfo
// to the race. A non-200 status, an empty body, or a body that fails to parse or read counts as a
// failure; only an HttpError of kind cancelled marks that failure as cancelled.
QCoro::Task<void> askIpService(QPointer<IpRace> race, QNetworkAccessManager *client,
                               IpService service, std::shared_ptr<CancelToken> token)
{
    HttpOptions options;
    options.userAgent = kBrowserUserAgent;
    options.timeout = timing::kIpCheckTimeout.get();
    options.maxBytes = 1024 * 1024;
    options.cancel = token;
    bool cancelled = false;
    std::optional<IpInfo> info;
    try {
        const HttpResponse response = co_await httpFetch(*client, service.url, options);
        if (response.statusCode == 200 && !response.body.isEmpty()) {
            const Json json = Json::parse(response.body.constData(),
                                          response.body.constData() + response.body.size());
            info = service.reader(json);
        }
    } catch (const HttpError &error) {
        cancelled = error.kind() == HttpError::Kind::cancelled;
    } catch (const std::exception &) {
        // an answer its reader rejects
    }
    // The race may already be destroyed or decided by another service; this outcome is then
    // dropped.
    if (!race || race->ended())
        co_return;
    if (info)
        race->succeed(*info);
    else
        race->fail(cancelled);
}

} // namespace

// Example: version "1.2.3" and build "45" give "Ovra/v1.2.3+45 Platform/windows".
QString packageUserAgent(const QString &version, const QString &buildNumber)
{
    return QStringLiteral("Ovra/v%1+%2 Platform/windows").arg(version, buildNumber);
}

Request::Request() = default;

// The QPointer turns null if the client is destroyed, and the next call then makes a new one.
QNetworkAccessManager &Request::plainClient()
{
    if (!m_plain)
        m_plain = newRunClient();
    return *m_plain;
}

QNetworkAccessManager &Request::proxyAwareClient()
{
    if (!m_proxyAware)
        m_proxyAware = newRunClient();
    return *m_proxyAware;
}

void Request::setUserAgentSource(std::function<QString()> source)
{
    m_userAgentSource = std::move(source);
}

// An installed source wins; otherwise the application version ("0.0.0" when unset) and the build
// number form the package user agent.
QString Request::userAgent() const
{
    if (m_userAgentSource)
        return m_userAgentSource();
    const QString version = QCoreApplication::applicationVersion();
    return packageUserAgent(version.isEmpty() ? QStringLiteral("0.0.0") : version,
                            QString::fromLatin1(buildNumber()));
}

QCoro::Task<HttpResponse> Request::getFileResponseForUrl(QString url)
{
    HttpOptions options;
    options.userAgent = userAgent();
    options.timeout = timing::kDownloadTimeout.get();
    options.maxBytes = kDownloadMaxBytes;
    const QUrl target(url);
    HttpResponse response = co_await httpFetch(proxyAwareClient(), target, options);
    if (!response.isSuccess())
        throw HttpError(HttpError::Kind::status,
                        QStringLiteral("%1 answered with status %2")
                            .arg(logUrl(target))
                            .arg(response.statusCode),
                        response.statusCode);
    co_return response;
}

QCoro::Task<Request::TextResponse> Request::getTextResponseForUrl(QString url)
{
    HttpResponse response = co_await getFileResponseForUrl(url);
    QString text = QString::fromUtf8(response.body);
    co_return TextResponse{std::move(response), std::move(text)};
}

QList<IpService> Request::ipServices(const QStringList &hosts)
{
    struct Shape
    {
        const char *scheme;
        const char *path;
        IpInfo (*reader)(const Json &);
    };
    static const Shape shapes[] = {
        {"https", "", &IpInfo::fromIpCountryCodeJson},
        {"https", "", &IpInfo::fromIpCcJson},
        {"https", "/json", &IpInfo::fromIpCountryCodeJson},
        {"https", "/json", &IpInfo::fromIpCcJson},
        {"http", "/json", &IpInfo::fromQueryCountryCodeJson},
        {"https", "/geoip", &IpInfo::fromIpCountryCodeJson},
        {"https", "/json", &IpInfo::fromIpCountryJson},
    };
    QList<IpService> services;
    for (int i = 0; i < int(std::size(shapes)) && i < hosts.size(); ++i) {
        services.push_back({QUrl(QStringLiteral("%1://%2%3")
                                     .arg(QLatin1String(shapes[i].scheme), hosts[i],
                                          QLatin1String(shapes[i].path))),
                            shapes[i].reader});
    }
    return services;
}

QCoro::Task<Result<IpInfo>> Request::checkIp(std::shared_ptr<CancelToken> cancelToken)
{
    // Without a caller's token a private one is made, because the race still needs a token to stop
    // the losing requests.
    if (!cancelToken)
        cancelToken = CancelToken::create();
    const QList<IpService> services = ipServices(deploymentSettings().ipCheckHosts);
    // No configured hosts gives success without data, the same answer as every service failing.
    if (services.isEmpty())
        co_return Result<IpInfo>::success();
    // The race may outlive this frame's resumption inside its own signal: delete it later.
    std::unique_ptr<IpRace, void (*)(IpRace *)> race(new IpRace(services.size(), cancelToken),
                                                     [](IpRace *r) { r->deleteLater(); });
    QPointer<IpRace> racePointer(race.get());
    // The coroutines are started but not awaited; each runs up to its first suspension and reports
    // to the race later.
    for (const IpService &service : services)
        askIpService(racePointer, &plainClient(), service, cancelToken);
    // A service can end the race before this point; awaiting finished after that would never
    // resume, so the flag is checked first.
    if (!race->ended())
        co_await qCoro(race.get(), &IpRace::finished);
    co_return race->result();
}

// Any exception, including HTTP and JSON parse errors, is logged and becomes no value; a parsed
// body that is not a JSON object is also rejected.
QCoro::Task<std::optional<Json>> Request::checkForUpdate()
{
    try {
        HttpOptions options;
        options.userAgent = kBrowserUserAgent;
        options.timeout = timing::kUpdateCheckTimeout.get();
        options.maxBytes = 1024 * 1024;
        const QUrl manifest(deploymentSettings().updateManifestUrl);
        const HttpResponse response = co_await httpFetch(plainClient(), manifest, options);
        if (response.statusCode != 200)
            co_return std::nullopt;
        Json json = Json::parse(response.body.constData(),
                                response.body.constData() + response.body.size());
        if (!json.is_object())
            co_return std::nullopt;
        co_return json;
    } catch (const std::exception &error) {
        qDebug().noquote()
            << QStringLiteral("checkForUpdate error: %1").arg(QString::fromUtf8(error.what()));
        co_return std::nullopt;
    }
}

QUrl Request::helperUrl(const QString &path) const
{
    return QUrl(
        QStringLiteral("http://127.0.0.1:%1%2").arg(deploymentSettings().helperPort).arg(path));
}

QCoro::Task<bool> Request::helperCall(QUrl url, QByteArray method, QByteArray body)
{
    // The expected answers are known per call; anything else, or any failure, is false.
    HttpOptions options;
    options.method = method;
    options.body = body;
    options.userAgent = kBrowserUserAgent;
    options.timeout = timing::kHelperCallTimeout.get();
    options.maxBytes = 64 * 1024;
    // The helper takes POSTs only as JSON (a browser cannot send that cross-site without a
    // preflight), so /stop carries the type too, with its empty body.
    if (method == "POST")
        options.contentType = "application/json";
    try {
        const HttpResponse response = co_await httpFetch(plainClient(), url, options);
        if (response.statusCode != 200)
            co_return false;
        // A ping must answer exactly the deployment's expected reply text; start and stop count as
        // done only with a 200 status and an empty body.
        if (url.path() == QLatin1String("/ping"))
            co_return QString::fromUtf8(response.body) == deploymentSettings().helperPingReply;
        co_return response.body.isEmpty();
    } catch (const std::exception &) {
        co_return false;
    }
}

QCoro::Task<bool> Request::pingHelper()
{
    const QUrl url = helperUrl(QStringLiteral("/ping"));
    const QByteArray method("GET"), body;
    co_return co_await helperCall(url, method, body);
}

QCoro::Task<bool> Request::startCoreByHelper(QString arg, QString corePath)
{
    Json body = Json::object();
    // An empty corePath falls back to AppPath::corePath(); the body is the JSON object {"path":
    // ..., "arg": ...}.
    body["path"] = (corePath.isEmpty() ? AppPath::corePath() : corePath).toStdString();
    body["arg"] = arg.toStdString();
    const QUrl url = helperUrl(QStringLiteral("/start"));
    const QByteArray method("POST"), text = QByteArray::fromStdString(body.dump());
    co_return co_await helperCall(url, method, text);
}

QCoro::Task<bool> Request::stopCoreByHelper()
{
    const QUrl url = helperUrl(QStringLiteral("/stop"));
    const QByteArray method("POST"), body;
    co_return co_await helperCall(url, method, body);
}

Request &request()
{
    // Never destroyed: requests may still be in flight when the process ends, and Qt's network
    // threads must not deliver to clients that static destruction already took away.
    static Request *instance = new Request;
    return *instance;
}

} // namespace ovra

#include "request.moc"
