/*
 * Runs single HTTP requests as coroutines over Qt's network manager. httpFetch() checks the URL
 * and cancellation, waits for the extra TLS roots when the destination needs them, sends the
 * request and then awaits a ReplyWait. The wait resumes on the reply's finished signal or on a
 * stop from the time-out timer, the size check or the cancel token. An Outcome records which of
 * these stopped the wait and decides the HttpError thrown afterwards; otherwise the status,
 * headers and body become an HttpResponse.
 */
#include "services/http_client.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>

#include <qcoro/qcorosignal.h>

#include "services/common_print.h"
#include "services/http_overrides.h"

namespace ovra {
namespace {

// Records which stop ended the wait; it is read after the wait in the order cancelled, timed out,
// too large.
struct Outcome
{
    bool timedOut = false;
    bool tooLarge = false;
    bool cancelled = false;
};

// Qt's error texts quote the whole URL; logs and messages must not carry its query.
QString safeReason(QNetworkReply &reply, const QUrl &url)
{
    QString reason = reply.errorString();
    // Both the requested URL and the reply's URL, which differs after a redirect, are replaced in
    // their display and encoded forms, since the error text may use either.
    for (const QUrl &candidate : {url, reply.url()}) {
        reason.replace(candidate.toString(), logUrl(candidate));
        reason.replace(QString::fromLatin1(candidate.toEncoded()), logUrl(candidate));
    }
    return reason;
}

} // namespace

QNetworkAccessManager *newRunClient()
{
    QCoreApplication *app = QCoreApplication::instance();
    auto *client = new QNetworkAccessManager(app);
    // No client-wide time-outs: each request sets its own.
    client->setTransferTimeout(0);
    if (app) {
        // The lambda holds a QPointer, so if the manager was already deleted elsewhere, delete
        // gets null and does nothing.
        QObject::connect(app, &QCoreApplication::aboutToQuit, app,
                         [gone = QPointer<QNetworkAccessManager>(client)] { delete gone.data(); });
    }
    return client;
}

ReplyWait::ReplyWait(QNetworkReply *reply)
    : m_reply(reply)
{
    // A null or already finished reply never emits finished, so the wait counts as ended from the
    // start and ended() returns at once.
    if (!reply || reply->isFinished())
        m_ended = true;
    else
        connect(reply, &QNetworkReply::finished, this, &ReplyWait::end);
}

ReplyWait::~ReplyWait()
{
    if (m_reply)
        m_reply->deleteLater();
}

void ReplyWait::stop()
{
    if (m_ended)
        return;
    // Not deleted at once: the stop may come from one of the reply's own signals.
    if (m_reply)
        m_reply->deleteLater();
    m_reply = nullptr;
    end();
}

QCoro::Task<> ReplyWait::ended()
{
    // The check matters: done was already emitted before anyone listened and would never come
    // again.
    if (!m_ended)
        co_await qCoro(this, &ReplyWait::done);
}

QNetworkReply *ReplyWait::reply() const
{
    return m_reply;
}

void ReplyWait::end()
{
    if (m_ended)
        return;
    m_ended = true;
    emit done();
}

HttpError::HttpError(Kind kind, const QString &message, int status)
    : std::runtime_error(message.toStdString())
    , m_kind(kind)
    , m_status(status)
{}

std::optional<QByteArray> HttpResponse::header(const QByteArray &name) const
{
    for (const auto &[key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return std::nullopt;
}

QCoro::Task<HttpResponse> httpFetch(QNetworkAccessManager &manager, QUrl url, HttpOptions options)
{
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) ||
        url.host().isEmpty())
        throw HttpError(
            HttpError::Kind::badUrl,
            QStringLiteral("only http and https addresses are fetched: %1").arg(logUrl(url)));
    if (options.cancel && options.cancel->isCancelled())
        throw HttpError(HttpError::Kind::cancelled, QStringLiteral("cancelled"));
    // The request takes the TLS context as it is when the request is made.
    if (KorvenaHttpOverrides::needsTrustedRoots(url) &&
        !KorvenaHttpOverrides::instance().trustedRootsInstalled()) {
        co_await KorvenaHttpOverrides::instance().trustedRootsReady();
        if (options.cancel && options.cancel->isCancelled())
            throw HttpError(HttpError::Kind::cancelled, QStringLiteral("cancelled"));
    }

    QNetworkRequest request(url);
    if (!options.userAgent.isEmpty())
        request.setHeader(QNetworkRequest::UserAgentHeader, options.userAgent);
    if (!options.contentType.isEmpty())
        request.setHeader(QNetworkRequest::ContentTypeHeader, options.contentType);
    // Redirects stay on http(s) and never go from https down to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);

    // Any method other than exactly "GET" goes through sendCustomRequest with options.body.
    QNetworkReply *reply = options.method == "GET"
                               ? manager.get(request)
                               : manager.sendCustomRequest(request, options.method, options.body);
    ReplyWait wait(reply);
    Outcome outcome;

    if (options.timeout.count() > 0) {
        // The timer is a child of wait, and the handlers below are bound to wait as their context
        // object. These connections go with it when the coroutine frame ends, so their captured
        // references do not outlive the frame.
        auto *timer = new QTimer(&wait);
        timer->setSingleShot(true);
        QObject::connect(timer, &QTimer::timeout, &wait, [&wait, &outcome] {
            outcome.timedOut = true;
            wait.stop();
        });
        timer->start(options.timeout);
    }
    if (options.maxBytes >= 0) {
        const qint64 cap = options.maxBytes;
        auto check = [reply, &wait, &outcome, cap] {
            const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
            // Both the bytes buffered so far and any declared Content-Length are compared, so with
            // a cap of 1000 a Content-Length of 1500 stops the wait at the headers.
            if (reply->bytesAvailable() > cap || (length.isValid() && length.toLongLong() > cap)) {
                outcome.tooLarge = true;
                wait.stop();
            }
        };
        QObject::connect(reply, &QNetworkReply::metaDataChanged, &wait, check);
        QObject::connect(reply, &QNetworkReply::readyRead, &wait, check);
    }
    if (options.cancel) {
        QObject::connect(options.cancel.get(), &CancelToken::cancelled, &wait, [&wait, &outcome] {
            outcome.cancelled = true;
            wait.stop();
        });
    }

    co_await wait.ended();
    if (outcome.cancelled)
        throw HttpError(HttpError::Kind::cancelled, QStringLiteral("cancelled"));
    if (outcome.timedOut)
        throw HttpError(HttpError::Kind::timeout,
                        QStringLiteral("%1: no complete answer within %2 ms")
                            .arg(logUrl(url))
                            .arg(options.timeout.count()));
    if (outcome.tooLarge)
        throw HttpError(HttpError::Kind::tooLarge, QStringLiteral("%1: answer larger than %2 bytes")
                                                       .arg(logUrl(url))
                                                       .arg(options.maxBytes));
    // Null after a stop, or if the reply was deleted elsewhere, since m_reply is a QPointer.
    reply = wait.reply();
    if (!reply)
        throw HttpError(HttpError::Kind::network, QStringLiteral("request dropped"));

    HttpResponse response;
    response.url = url;
    response.statusCode = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // An error that comes with an HTTP status still counts as a response; only errors without one,
    // such as a refused connection, throw.
    if (reply->error() != QNetworkReply::NoError && response.statusCode == 0)
        throw HttpError(HttpError::Kind::network, safeReason(*reply, url));
    response.headers = reply->rawHeaderPairs();
    response.body = reply->readAll();
    co_return response;
}

} // namespace ovra
