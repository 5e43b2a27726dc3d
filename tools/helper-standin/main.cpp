// KorvenaHelperService, the stand-in helper service: an HTTP server on 127.0.0.1 that starts
// and stops the core for the client.
//
//   GET  /ping   200, the fixed 64-hex-digit ping answer
//   POST /start  body {"path": <core executable>, "arg": <port>}: starts the core; 200 with an
//                empty body on success, otherwise a status of 400 (bad body), 403 (refused) or
//                500 (could not start) with the reason as text
//   POST /stop   stops the core started last; 200 with an empty body
// Replies are plain text. Only the executable KorvenaCore beside this one is ever started, and
// only with a port number as its argument. Requests from a web browser are refused with 403: any
// request that carries an Origin header, and a POST whose Content-Type is not application/json
// (a page can send only that cross-site after a preflight, which this service never answers).
//
// Environment:
//   OVRA_HELPER_PORT=<port>       the port to listen on (default 47890; 0 lets the system
//                                 choose); the port is printed as "listening on 127.0.0.1:<port>"
//   OVRA_HELPER_PING=<text>       the ping answer (default below)
//   OVRA_HELPER_WATCH_PARENT=1    ends the helper, and its core, when its parent process ends

#include <iostream>
#include <optional>

#include <QCoreApplication>
#include <QHostAddress>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

#include <unistd.h>

#include "core_launcher.h"

namespace {

// The answer the client expects from its helper.
constexpr char kDefaultPing[] = "a83ab743ae7d0d5e4ed18fb39ae8a394a36e26e7af329983fdf8b086e5c7d5cf";
constexpr quint16 kDefaultPort = 47890;

QHttpServerResponse
text(const QString &body,
     QHttpServerResponse::StatusCode status = QHttpServerResponse::StatusCode::Ok)
{
    return QHttpServerResponse("text/plain; charset=utf-8", body.toUtf8(), status);
}

std::optional<QByteArray> header(const QHttpServerRequest &request, const QByteArray &name)
{
    for (const auto &[key, value] : request.headers()) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return std::nullopt;
}

// Why a request that may come from a web page is refused; empty when it is not. A page on any
// site can make the browser send a "simple" POST (form or plain-text body) to a loopback port.
QString browserRefusal(const QHttpServerRequest &request)
{
    if (header(request, "Origin"))
        return QStringLiteral("refused: requests from a web page are not served");
    if (request.method() != QHttpServerRequest::Method::Post)
        return {};
    const QByteArray type = header(request, "Content-Type").value_or(QByteArray());
    const qsizetype parameters = type.indexOf(';');
    const QByteArray mediaType =
        (parameters < 0 ? type : type.left(parameters)).trimmed().toLower();
    if (mediaType != "application/json")
        return QStringLiteral("refused: expected Content-Type application/json");
    return {};
}

} // namespace

int main(int argc, char *argv[])
{
    using Status = QHttpServerResponse::StatusCode;
    QCoreApplication app(argc, argv);

    bool ok = true;
    const QByteArray portText = qgetenv("OVRA_HELPER_PORT");
    const uint port = portText.isEmpty() ? kDefaultPort : portText.toUInt(&ok);
    if (!ok || port > 65535) {
        std::cerr << "KorvenaHelperService: bad OVRA_HELPER_PORT" << std::endl;
        return 2;
    }
    const QByteArray pingText = qgetenv("OVRA_HELPER_PING");
    const QString ping =
        pingText.isEmpty() ? QString::fromLatin1(kDefaultPing) : QString::fromUtf8(pingText);

    ovra::helper::CoreLauncher launcher(QCoreApplication::applicationDirPath());
    QHttpServer server;
    server.route("/ping", QHttpServerRequest::Method::Get,
                 [&ping](const QHttpServerRequest &request) {
                     if (const QString refusal = browserRefusal(request); !refusal.isEmpty())
                         return text(refusal, Status::Forbidden);
                     return text(ping);
                 });
    server.route("/start", QHttpServerRequest::Method::Post,
                 [&launcher](const QHttpServerRequest &request) {
                     if (const QString refusal = browserRefusal(request); !refusal.isEmpty())
                         return text(refusal, Status::Forbidden);
                     QJsonParseError error;
                     const QJsonDocument body = QJsonDocument::fromJson(request.body(), &error);
                     const QJsonObject object = body.object();
                     if (error.error != QJsonParseError::NoError || !body.isObject() ||
                         !object.value("path").isString() || !object.value("arg").isString())
                         return text("bad request: expected {\"path\": text, \"arg\": text}",
                                     Status::BadRequest);
                     QString reason;
                     switch (launcher.start(object.value("path").toString(),
                                            object.value("arg").toString(), reason)) {
                     case ovra::helper::CoreLauncher::Outcome::refused:
                         return text(reason, Status::Forbidden);
                     case ovra::helper::CoreLauncher::Outcome::failed:
                         return text(reason, Status::InternalServerError);
                     case ovra::helper::CoreLauncher::Outcome::started:
                         break;
                     }
                     return text({});
                 });
    server.route("/stop", QHttpServerRequest::Method::Post,
                 [&launcher](const QHttpServerRequest &request) {
                     if (const QString refusal = browserRefusal(request); !refusal.isEmpty())
                         return text(refusal, Status::Forbidden);
                     launcher.stop();
                     return text({});
                 });

    const quint16 bound = server.listen(QHostAddress::LocalHost, static_cast<quint16>(port));
    if (bound == 0) {
        std::cerr << "KorvenaHelperService: cannot listen on 127.0.0.1:" << port << std::endl;
        return 1;
    }
    std::cout << "listening on 127.0.0.1:" << bound << std::endl;

    QTimer watchdog;
    if (qgetenv("OVRA_HELPER_WATCH_PARENT") == "1") {
        const pid_t parent = getppid();
        QObject::connect(&watchdog, &QTimer::timeout, &app, [parent] {
            if (getppid() != parent)
                QCoreApplication::exit(0);
        });
        watchdog.start(500);
    }
    return app.exec();
}
