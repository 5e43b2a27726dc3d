#pragma once

#include <chrono>
#include <functional>
#include <optional>

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include "model/record.h"
#include "panel/api_exception.h"

namespace ovra {

// The header lines of one panel request, in the order they are sent.
using PanelHeaders = QList<QPair<QByteArray, QByteArray>>;

// The five header sets of the panel's calls. The access token goes into "Authorization" exactly
// as stored, without a scheme word.
struct HeaderSet
{
    static PanelHeaders guest();
    static PanelHeaders token(const QString &accessToken);
    static PanelHeaders tokenApp(const QString &accessToken);
    static PanelHeaders tokenJson(const QString &accessToken);
    static PanelHeaders tokenJsonApp(const QString &accessToken);
};

// Whether a panel address may be used: https with a host, or plain http to a loopback host (the
// scripted panel of the tests and the demo panel).
bool isAllowedPanelUrl(const QUrl &url);

// An answer body as JSON, decoded by the charset its Content-Type names: without one, UTF-8 for
// "application/json" and ISO-8859-1 for any other type; an unknown charset is ISO-8859-1.
// Throws FormatException when the text does not decode or is not JSON.
Json decodePanelBody(const QByteArray &body, const std::optional<QByteArray> &contentType);

// The error of a non-200 answer: its status, and the first of "message", "error", "msg" that is
// present in a JSON object body, when that is a non-empty text.
ApiException apiExceptionFromResponse(int statusCode, const QByteArray &body,
                                      const std::optional<QByteArray> &contentType);

// The panel's HTTP layer. Every request first waits for the one choice of the API base URL, then
// goes to the base URL followed by the path, within the panel call limit. A status other than
// 200 throws ApiException; a body that is not JSON throws FormatException, one that is JSON but
// not an object JsonTypeError; no answer throws HttpError (network or time-out).
class HttpService
{
public:
    // Starts the base-URL choice on the first call; every call shares it. Never fails.
    static QCoro::Task<void> initialize();

    // The built-in address until the choice has run, then the chosen one.
    static QString baseUrl();

    // Told the chosen base URL once (the global state keeps its own copy).
    using BaseUrlObserver = std::function<void(const QString &)>;
    static void setBaseUrlObserver(BaseUrlObserver observer);

    QCoro::Task<Json> getRequest(QString path, PanelHeaders headers) const;
    // The body is sent as JSON text in UTF-8; null values stay in it as JSON null.
    QCoro::Task<Json> postRequest(QString path, Json body, PanelHeaders headers) const;

private:
    QCoro::Task<Json> send(QByteArray method, QString path, QByteArray body,
                           PanelHeaders headers) const;
};

// The search of the remote candidate list for a panel address that answers.
class DomainService
{
public:
    // The first candidate, in list order, that is an allowed address and answers its probe with
    // 200; none when the list cannot be read, an entry is malformed, or nothing answers.
    static QCoro::Task<std::optional<QString>> fetchValidDomain();
    // GET <url>/api/v1/guest/comm/config answered with 200 within the probe limit.
    static QCoro::Task<bool> checkDomainAccessibility(QString url);
};

namespace test {
// Forgets the base-URL choice, so the next request runs it again with the current deployment
// settings.
void resetPanelBaseUrl();
} // namespace test

} // namespace ovra
