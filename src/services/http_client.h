#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <stdexcept>

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include "services/cancel_token.h"

class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;

namespace ovra {

// A request that did not give a response: no connection, a time-out, a size cap passed, a
// cancellation, a refused scheme, or (from the callers that want one) a status outside 2xx. The
// message names the URL without its query.
class HttpError : public std::runtime_error
{
public:
    enum class Kind
    {
        network,
        timeout,
        tooLarge,
        cancelled,
        badUrl,
        status
    };

    HttpError(Kind kind, const QString &message, int status = 0);

    Kind kind() const { return m_kind; }
    int status() const { return m_status; }

private:
    Kind m_kind;
    int m_status;
};

struct HttpResponse
{
    QUrl url;
    int statusCode = 0;
    // Every header line as received; Qt joins repeated headers into one line with ", ".
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;

    // The value of the header named `name` (any letter case), none when absent.
    std::optional<QByteArray> header(const QByteArray &name) const;
    bool isSuccess() const { return statusCode >= 200 && statusCode < 300; }
};

struct HttpOptions
{
    QByteArray method = "GET";
    QByteArray body;
    QByteArray contentType;
    QString userAgent;
    // The whole exchange, from sending to the last byte; zero or less for none.
    std::chrono::milliseconds timeout{0};
    // Largest accepted body; negative for no cap.
    qint64 maxBytes = -1;
    std::shared_ptr<CancelToken> cancel;
};

// Sends one request on `manager` and waits for the whole response. Only http and https URLs are
// fetched. Any HTTP status is a response; failures without one throw HttpError.
QCoro::Task<HttpResponse> httpFetch(QNetworkAccessManager &manager, QUrl url, HttpOptions options);

// A network client for the program's run, parented to the application object. It is deleted,
// aborting what is still in flight, as the application is about to quit: its HTTP thread then
// ends while the application object still exists, which Qt's TLS layer reaches for as the
// thread's connections close. Owners hold it in a QPointer and make a new one when it is gone.
QNetworkAccessManager *newRunClient();

// The wait for a reply of ours, which our own time-out, size cap or cancellation may stop first.
// A stop drops the reply instead of aborting it: the transfer ends as the reply is deleted, and
// nothing the network thread has already sent for it arrives any more. An abort races with a
// failure already on its way from that thread, which then reaches the reply as a second error,
// and Qt warns of it. The reply goes (deleteLater) with the wait.
class ReplyWait : public QObject
{
    Q_OBJECT

public:
    explicit ReplyWait(QNetworkReply *reply);
    ~ReplyWait() override;

    // Ends the wait and drops the reply; does nothing once the reply has finished.
    void stop();
    // Resumes once the reply has finished or the wait was stopped.
    QCoro::Task<> ended();
    // The finished reply; none after a stop.
    QNetworkReply *reply() const;

signals:
    void done();

private:
    void end();

    QPointer<QNetworkReply> m_reply;
    bool m_ended = false;
};

} // namespace ovra
