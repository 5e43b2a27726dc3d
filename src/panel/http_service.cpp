/*
 * Sends the panel's HTTP requests and picks the base address they go to. The first request starts
 * one shared choice through initialize. DomainService reads a candidate list and probes each
 * allowed address in turn; the first that answers 200 becomes the base, and if none does, the
 * deployment fallback is used. send waits for that choice, checks the URL and the header values,
 * and hands the exchange to fetchRaw, which applies a time limit, a size limit and a redirect
 * policy that depends on whether a token is sent. Bodies are decoded by their Content-Type
 * charset, re-encoded as UTF-8, depth-checked and parsed, and a non-200 answer becomes an
 * ApiException with a message taken from the body.
 */
#include "panel/http_service.h"

#include <algorithm>

#include <QHostAddress>
#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QStringDecoder>
#include <QTimer>

#include <qcoro/qcorosignal.h>

#include "common/app_log.h"
#include "common/async.h"
#include "common/json_depth.h"
#include "common/timing.h"
#include "services/common_print.h"
#include "services/deployment_settings.h"
#include "services/http_client.h"
#include "services/http_overrides.h"

namespace ovra {
namespace {

// Ceiling for a regular panel answer, 16 MiB; the candidate list and the probes use the 1 MiB
// ceiling below.
constexpr qint64 kAnswerMaxBytes = 16LL * 1024 * 1024;
constexpr qint64 kProbeMaxBytes = 1024 * 1024;

// What came back, whatever the status; fetchRaw throws instead of returning one when there was no
// answer at all.
struct RawAnswer
{
    // Stays 0 when the reply carries no HTTP status attribute, since toInt of an invalid QVariant
    // gives 0.
    int status = 0;
    // Empty when the reply had no Content-Type header, which charsetOf treats like a header
    // without a charset parameter.
    std::optional<QByteArray> contentType;
    QByteArray body;
};

// Created on first use and shared; if the manager is destroyed, the QPointer turns null and the
// next call builds a new one.
QNetworkAccessManager &panelClient()
{
    // Follows the process-wide proxy rule and trusted roots like every client of the program.
    static QPointer<QNetworkAccessManager> client;
    if (!client)
        client = newRunClient();
    return *client;
}

// Qt's error texts quote the whole URL; logs and messages must not carry its query.
QString safeReason(QNetworkReply &reply, const QUrl &url)
{
    QString reason = reply.errorString();
    // Both the display and the encoded form are replaced, for the requested URL and for the one
    // the reply ended at after redirects, since either may appear in Qt's text.
    for (const QUrl &candidate : {url, reply.url()}) {
        reason.replace(candidate.toString(), logUrl(candidate));
        reason.replace(QString::fromLatin1(candidate.toEncoded()), logUrl(candidate));
    }
    return reason;
}

// One exchange within `limit`: any HTTP status is an answer; no answer throws HttpError.
QCoro::Task<RawAnswer> fetchRaw(QUrl url, QByteArray method, QByteArray body, PanelHeaders headers,
                                timing::Millis limit, qint64 maxBytes)
{
    // Refused before any network work: an invalid URL, one without a host, or a scheme other than
    // http or https (compared case-insensitively).
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() ||
        (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        throw HttpError(HttpError::Kind::badUrl,
                        QStringLiteral("not an http or https address: %1").arg(logUrl(url)));
    // The request takes the TLS context as it is when the request is made.
    if (KorvenaHttpOverrides::needsTrustedRoots(url) &&
        !KorvenaHttpOverrides::instance().trustedRootsInstalled())
        co_await KorvenaHttpOverrides::instance().trustedRootsReady();

    // Headers are set in PanelHeaders order, and setRawHeader overrides an earlier value of the
    // same name rather than adding a second line.
    QNetworkRequest request(url);
    for (const auto &[name, value] : headers)
        request.setRawHeader(name, value);
    // A redirect elsewhere would carry the Authorization header (or a body with a password) to
    // another host. A GET without a token (the candidate list, the probes) may follow
    // redirects that stay on https.
    const bool carriesToken = std::any_of(headers.begin(), headers.end(), [](const auto &header) {
        return header.first.compare("Authorization", Qt::CaseInsensitive) == 0;
    });
    // Example: the candidate-list GET with no headers gets NoLessSafeRedirectPolicy, which still
    // refuses an https-to-http hop; a POST, or a GET with HeaderSet::token, may only follow
    // redirects to the same scheme, host and port.
    const bool anyHost = method == "GET" && !carriesToken;
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         anyHost ? QNetworkRequest::NoLessSafeRedirectPolicy
                                 : QNetworkRequest::SameOriginRedirectPolicy);

    // Every method other than GET, POST included, goes through sendCustomRequest together with the
    // body.
    QNetworkReply *reply = method == "GET" ? panelClient().get(request)
                                           : panelClient().sendCustomRequest(request, method, body);
    ReplyWait wait(reply);
    bool timedOut = false;
    bool tooLarge = false;

    // The timer is parented to wait, so it is deleted with it. Its timeout sets the flag before
    // stopping, so the code after ended() can tell why the wait ended.
    auto *timer = new QTimer(&wait);
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, &wait, [&wait, &timedOut] {
        timedOut = true;
        wait.stop();
    });
    timer->start(limit);
    // Runs on each header update and each chunk. Nothing is read before the end, so bytesAvailable
    // is the whole body received so far. Example: with the 1 MiB probe limit, a Content-Length of
    // 2000000 stops the wait as soon as the headers arrive, before the body streams in.
    auto check = [reply, &wait, &tooLarge, maxBytes] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (reply->bytesAvailable() > maxBytes ||
            (length.isValid() && length.toLongLong() > maxBytes)) {
            tooLarge = true;
            wait.stop();
        }
    };
    QObject::connect(reply, &QNetworkReply::metaDataChanged, &wait, check);
    QObject::connect(reply, &QNetworkReply::readyRead, &wait, check);

    // The wait ends on completion or on either stop. The flags are checked before the reply, so a
    // stopped wait reports its cause rather than the state of the reply.
    co_await wait.ended();
    if (timedOut)
        throw HttpError(HttpError::Kind::timeout,
                        QStringLiteral("%1: no complete answer within %2 ms")
                            .arg(logUrl(url))
                            .arg(limit.count()));
    if (tooLarge)
        throw HttpError(
            HttpError::Kind::tooLarge,
            QStringLiteral("%1: answer larger than %2 bytes").arg(logUrl(url)).arg(maxBytes));
    // Taken again from wait because the reply may be gone by now; a null reply becomes a network
    // error.
    reply = wait.reply();
    if (!reply)
        throw HttpError(HttpError::Kind::network, QStringLiteral("request dropped"));

    RawAnswer answer;
    answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // An error that still has a status (404 or 500, say) is an answer and is returned with its
    // body; only an error with no status at all throws.
    if (reply->error() != QNetworkReply::NoError && answer.status == 0)
        throw HttpError(HttpError::Kind::network, safeReason(*reply, url));
    if (reply->hasRawHeader("Content-Type"))
        answer.contentType = reply->rawHeader("Content-Type");
    // Read only now, once the whole reply has arrived within both limits.
    answer.body = reply->readAll();
    co_return answer;
}

enum class Charset
{
    utf8,
    latin1,
    ascii
};

// Examples: "application/json" gives UTF-8; "text/html; Charset=\"ISO-8859-1\"" gives Latin-1;
// "text/plain; charset=UTF8" gives UTF-8. Only the first charset parameter counts, and the type
// must match exactly, so "application/problem+json" without a charset gives Latin-1.
Charset charsetOf(const std::optional<QByteArray> &contentType)
{
    const QList<QByteArray> parts = contentType.value_or(QByteArray()).split(';');
    const QByteArray mime = parts.value(0).trimmed().toLower();
    std::optional<QByteArray> charset;
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const qsizetype equals = parts[i].indexOf('=');
        if (equals < 0 || parts[i].left(equals).trimmed().toLower() != "charset")
            continue;
        QByteArray value = parts[i].mid(equals + 1).trimmed();
        // Strips one pair of surrounding quotes; a lone quote character stays because of the size
        // check.
        if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"'))
            value = value.mid(1, value.size() - 2);
        charset = value.toLower();
        break;
    }
    if (!charset)
        return mime == "application/json" ? Charset::utf8 : Charset::latin1;
    static const QList<QByteArray> utf8Names{"utf-8", "utf8"};
    static const QList<QByteArray> asciiNames{
        "us-ascii",  "ascii", "iso-ir-6", "ansi_x3.4-1968", "ansi_x3.4-1986", "iso_646.irv:1991",
        "iso646-us", "us",    "ibm367",   "cp367",          "csascii"};
    if (utf8Names.contains(*charset))
        return Charset::utf8;
    if (asciiNames.contains(*charset))
        return Charset::ascii;
    return Charset::latin1;
}

// UTF-8 and ASCII are strict and throw FormatException; Latin-1 maps every byte to a character, so
// that branch never fails.
QString decodeText(const QByteArray &body, Charset charset)
{
    switch (charset) {
    case Charset::utf8: {
        QStringDecoder decoder(QStringConverter::Utf8);
        QString text = decoder(body);
        if (decoder.hasError())
            throw FormatException(QStringLiteral("the answer is not valid UTF-8"));
        return text;
    }
    case Charset::ascii:
        for (const char byte : body)
            if (static_cast<unsigned char>(byte) > 0x7f)
                throw FormatException(QStringLiteral("the answer is not valid ASCII"));
        // Once every byte is at most 0x7f, Latin-1 decoding gives the same characters as ASCII.
        return QString::fromLatin1(body);
    case Charset::latin1:
        return QString::fromLatin1(body);
    }
    // Reached only for a value outside the three enumerators.
    return QString::fromLatin1(body);
}

// Runs on the UTF-8 text before parsing, so a body nested deeper than kMaxJsonDepth is refused
// before the parser sees it.
void checkDepth(const QByteArray &text)
{
    if (jsonNestsDeeperThan(std::string_view(text.constData(), std::size_t(text.size()))))
        throw FormatException(
            QStringLiteral("the answer nests deeper than %1 levels").arg(kMaxJsonDepth));
}

// The process-wide choice of the base URL. init is empty until the first initialize and is then
// shared by every caller. generation is bumped by the test reset, so a choice still running at
// that moment drops its result.
struct ChoiceState
{
    std::optional<QString> baseUrl; // the built-in address until set
    std::optional<Completer<bool>> init;
    int generation = 0;
    HttpService::BaseUrlObserver observer;
};

ChoiceState &choice()
{
    static ChoiceState state;
    return state;
}

// Any failure of the candidate search counts as no candidate. The base URL, the observer call and
// addAuthHost all happen before done completes, so whoever awaited initialize finds them in place.
QCoro::Task<void> runChoice(Completer<bool> done, int generation)
{
    std::optional<QString> found;
    try {
        found = co_await DomainService::fetchValidDomain();
    } catch (...) {
        found.reset();
    }
    ChoiceState &state = choice();
    if (generation != state.generation) {
        done.safeCompleter(true); // forgotten meanwhile (tests): release its waiters
        co_return;
    }
    // An empty candidate string also falls back. After a failed search the base is
    // panelFallbackUrl, whereas baseUrl() before the choice returns panelBaseUrl, a separate
    // setting.
    const QString chosen =
        found && !found->isEmpty() ? *found : deploymentSettings().panelFallbackUrl;
    state.baseUrl = chosen;
    appLog(QStringLiteral("panel API base: %1%2")
               .arg(logUrl(QUrl(chosen)),
                    found ? QString() : QStringLiteral(" (fallback, no candidate answered)")));
    // Only a std::exception from the observer is caught and logged, so that failure still lets the
    // choice complete.
    if (state.observer) {
        try {
            state.observer(chosen);
        } catch (const std::exception &error) {
            appLog(AppLogLevel::warning, QStringLiteral("panel API base observer failed: %1")
                                             .arg(QString::fromUtf8(error.what())));
        }
    }
    KorvenaHttpOverrides::instance().addAuthHost(chosen);
    done.safeCompleter(true);
}

// A CR or LF in a header value would begin a new header line, so send refuses those and NUL as
// well; only values are checked, not names.
bool holdsLineBreak(const QByteArray &value)
{
    return value.contains('\r') || value.contains('\n') || value.contains('\0');
}

} // namespace

// Carries no Authorization, so a GET with these headers may follow redirects to another https host
// in fetchRaw.
PanelHeaders HeaderSet::guest()
{
    return {{"Content-Type", "application/json"}, {"app", "client"}};
}

PanelHeaders HeaderSet::token(const QString &accessToken)
{
    return {{"Authorization", accessToken.toUtf8()}};
}

PanelHeaders HeaderSet::tokenApp(const QString &accessToken)
{
    return {{"Authorization", accessToken.toUtf8()}, {"app", "client"}};
}

PanelHeaders HeaderSet::tokenJson(const QString &accessToken)
{
    return {{"Authorization", accessToken.toUtf8()}, {"Content-Type", "application/json"}};
}

PanelHeaders HeaderSet::tokenJsonApp(const QString &accessToken)
{
    return {{"Authorization", accessToken.toUtf8()},
            {"Content-Type", "application/json"},
            {"app", "client"}};
}

bool isAllowedPanelUrl(const QUrl &url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return true;
    if (scheme != QLatin1String("http"))
        return false;
    const QString host = url.host().toLower();
    if (host == QLatin1String("localhost"))
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

Json decodePanelBody(const QByteArray &body, const std::optional<QByteArray> &contentType)
{
    // The decoded text is re-encoded as UTF-8, so the depth check and the parser always see UTF-8.
    // A Latin-1 byte 0xE9 becomes two bytes here, so the byte position in a parse error counts in
    // this re-encoded text, not in the raw body.
    const QByteArray text = decodeText(body, charsetOf(contentType)).toUtf8();
    checkDepth(text);
    try {
        return Json::parse(text.constData(), text.constData() + text.size());
    } catch (const Json::parse_error &error) {
        // The parser's own text quotes what it read last, which may be part of a token: only
        // the position goes into the message (and from there into logs).
        throw FormatException(
            QStringLiteral("the answer is not valid JSON (at byte %1)").arg(error.byte));
    }
}

// Decoding problems never escape; the exception then carries no message. The first key that is
// present and not null decides: {"message":"","error":"x"} gives no message because the empty text
// ends the search, {"error":"x"} gives "x", and {"message":null,"msg":"y"} gives "y".
ApiException apiExceptionFromResponse(int statusCode, const QByteArray &body,
                                      const std::optional<QByteArray> &contentType)
{
    std::optional<QString> message;
    try {
        const Json json = decodePanelBody(body, contentType);
        if (json.is_object()) {
            for (const char *key : {"message", "error", "msg"}) {
                const auto it = json.find(key);
                if (it == json.end() || it->is_null())
                    continue;
                if (it->is_string() && !it->get_ref<const std::string &>().empty())
                    message = QString::fromStdString(it->get<std::string>());
                break;
            }
        }
    } catch (const std::exception &) {
        message.reset();
    }
    return ApiException(statusCode, std::move(message));
}

// The first caller creates the completer and starts runChoice without awaiting it; later callers,
// concurrent or not, await the same completer. Awaiting a local copy keeps the awaited object
// alive even if the test reset clears state.init meanwhile.
QCoro::Task<void> HttpService::initialize()
{
    ChoiceState &state = choice();
    if (!state.init) {
        state.init.emplace();
        runChoice(*state.init, state.generation);
    }
    const Completer<bool> init = *state.init;
    co_await init.future();
}

QString HttpService::baseUrl()
{
    ChoiceState &state = choice();
    return state.baseUrl ? *state.baseUrl : deploymentSettings().panelBaseUrl;
}

void HttpService::setBaseUrlObserver(BaseUrlObserver observer)
{
    choice().observer = std::move(observer);
}

QCoro::Task<Json> HttpService::getRequest(QString path, PanelHeaders headers) const
{
    co_return co_await send("GET", std::move(path), {}, std::move(headers));
}

QCoro::Task<Json> HttpService::postRequest(QString path, Json body, PanelHeaders headers) const
{
    const std::string text = body.dump();
    co_return co_await send("POST", std::move(path), QByteArray::fromStdString(text),
                            std::move(headers));
}

// The path is appended to the chosen base as text. The order matters: first the choice (so baseUrl
// is final), then the scheme rule, then the header values, all before any byte is sent. Every
// status other than 200, including 201 and 204, becomes an ApiException.
QCoro::Task<Json> HttpService::send(QByteArray method, QString path, QByteArray body,
                                    PanelHeaders headers) const
{
    co_await initialize();
    const QUrl url(baseUrl() + path);
    // Tokens and passwords travel only over https (loopback http aside).
    if (!isAllowedPanelUrl(url))
        throw HttpError(HttpError::Kind::badUrl,
                        QStringLiteral("panel requests use https only: %1").arg(logUrl(url)));
    for (const auto &header : headers)
        if (holdsLineBreak(header.second))
            throw PanelError(QStringLiteral("the %1 header holds a line break")
                                 .arg(QString::fromLatin1(header.first)));

    const RawAnswer answer = co_await fetchRaw(url, method, body, headers,
                                               timing::kPanelRequestTimeout.get(), kAnswerMaxBytes);
    if (answer.status != 200)
        throw apiExceptionFromResponse(answer.status, answer.body, answer.contentType);
    Json json = decodePanelBody(answer.body, answer.contentType);
    // Valid JSON that is not an object, such as an array or a number, is refused through
    // throwJsonKind.
    if (!json.is_object())
        throwJsonKind("object", json);
    co_return json;
}

// Probes run one after another, each with its own probe limit, so a search can take one limit for
// the list plus one per allowed entry. An entry that is not an object with a string "url" ends the
// search with none, even if later entries are good; an address refused by isAllowedPanelUrl is
// only skipped.
QCoro::Task<std::optional<QString>> DomainService::fetchValidDomain()
{
    try {
        const QUrl listUrl(deploymentSettings().panelCandidateListUrl);
        const RawAnswer list = co_await fetchRaw(listUrl, "GET", {}, {},
                                                 timing::kPanelDomainTimeout.get(), kProbeMaxBytes);
        if (list.status != 200)
            co_return std::nullopt;
        const Json json = decodePanelBody(list.body, list.contentType);
        if (!json.is_array())
            co_return std::nullopt;
        for (const Json &entry : json) {
            if (!entry.is_object())
                co_return std::nullopt;
            const auto it = entry.find("url");
            if (it == entry.end() || !it->is_string())
                co_return std::nullopt;
            const QString url = QString::fromStdString(it->get<std::string>());
            if (!isAllowedPanelUrl(QUrl(url))) {
                appLog(AppLogLevel::warning,
                       QStringLiteral("panel candidate skipped, not https: %1")
                           .arg(logUrl(QUrl(url))));
                continue;
            }
            if (co_await checkDomainAccessibility(url))
                co_return url;
        }
    } catch (const std::exception &error) {
        // Network, size and decoding errors of the list land here and are only logged; the result
        // is then none.
        appLog(AppLogLevel::warning, QStringLiteral("panel candidate search failed: %1")
                                         .arg(QString::fromUtf8(error.what())));
    }
    co_return std::nullopt;
}

// Only an exact 200 counts; any exception, including a time-out or a size overrun, means not
// reachable. As a GET without headers, the probe may follow redirects that stay on https.
QCoro::Task<bool> DomainService::checkDomainAccessibility(QString url)
{
    try {
        const RawAnswer answer =
            co_await fetchRaw(QUrl(url + QStringLiteral("/api/v1/guest/comm/config")), "GET", {},
                              {}, timing::kPanelDomainTimeout.get(), kProbeMaxBytes);
        co_return answer.status == 200;
    } catch (const std::exception &) {
        co_return false;
    }
}

namespace test {
// Bumping generation makes a choice still running discard its result and only release its waiters;
// the observer stays set.
void resetPanelBaseUrl()
{
    ChoiceState &state = choice();
    ++state.generation;
    state.init.reset();
    state.baseUrl.reset();
}
} // namespace test

} // namespace ovra
