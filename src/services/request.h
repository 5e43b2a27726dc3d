#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QList>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QString>
#include <QUrl>

#ifndef Q_MOC_RUN // moc needs nothing from this large header
#include <nlohmann/json.hpp>
#endif
#include <qcoro/qcorotask.h>

#include "model/ip_info.h"
#include "model/result.h"
#include "services/cancel_token.h"
#include "services/http_client.h"

namespace ovra {

// The fixed desktop-browser user agent of the plain client.
inline const QString kBrowserUserAgent =
    QStringLiteral("Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like "
                   "Gecko) Chrome/120.0.0.0 Safari/537.36");

// Largest profile or text download accepted.
inline constexpr qint64 kDownloadMaxBytes = 64LL * 1024 * 1024;

// "Ovra/v<version>+<build number> Platform/windows"
QString packageUserAgent(const QString &version, const QString &buildNumber);

// One IP-information service of the check: its address and the reader of its answer.
struct IpService
{
    QUrl url;
    IpInfo (*reader)(const Json &);
};

// The program's own HTTP requests, on two clients: the plain client (browser user agent; helper
// service, IP check, update manifest) and the proxy-aware client (the program's user agent,
// asked anew for each request; profile and text downloads). Both follow the process-wide proxy
// rule and trust the extra roots (KorvenaHttpOverrides).
class Request
{
public:
    Request();

    // The program's user agent for the proxy-aware client; the application state installs it.
    void setUserAgentSource(std::function<QString()> source);
    QString userAgent() const;

    // GET through the proxy-aware client, within the download time-out and size cap. Throws
    // HttpError on failure or a status outside 2xx.
    QCoro::Task<HttpResponse> getFileResponseForUrl(QString url);
    // The same, with the body read as UTF-8 text into `text`.
    struct TextResponse
    {
        HttpResponse response;
        QString text;
    };
    QCoro::Task<TextResponse> getTextResponseForUrl(QString url);

    // Asks every IP service at once; the first 200 answer with a readable body wins. All failed:
    // success without data. The token cancelled from outside: the error "cancelled". The token is
    // cancelled when the check ends, which stops the requests still running.
    QCoro::Task<Result<IpInfo>> checkIp(std::shared_ptr<CancelToken> cancelToken);
    // The seven services of the check, on the deployment's hosts.
    static QList<IpService> ipServices(const QStringList &hosts);

    // The update manifest's JSON object; none on any failure or a status other than 200.
    QCoro::Task<std::optional<Json>> checkForUpdate();

    // The helper service on 127.0.0.1 (port and ping answer from the deployment settings); each
    // call is limited to the helper time-out and answers false on any failure.
    QCoro::Task<bool> pingHelper();
    // Asks the service to start the core at `corePath` (the one beside the program when empty).
    QCoro::Task<bool> startCoreByHelper(QString arg, QString corePath = QString());
    QCoro::Task<bool> stopCoreByHelper();

    QNetworkAccessManager &plainClient();
    QNetworkAccessManager &proxyAwareClient();

private:
    QUrl helperUrl(const QString &path) const;
    QCoro::Task<bool> helperCall(QUrl url, QByteArray method, QByteArray body);

    // Clients for the application's run (newRunClient), made on first use.
    QPointer<QNetworkAccessManager> m_plain;
    QPointer<QNetworkAccessManager> m_proxyAware;
    std::function<QString()> m_userAgentSource;
};

// The process-wide instance (created on first use, on the user-interface thread).
Request &request();

} // namespace ovra
