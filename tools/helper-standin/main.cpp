// KorvenaHelperService, the stand-in helper service: an HTTP server on 127.0.0.1 that starts
// and stops the core for the client.
//
//   GET  /ping   200, the fixed 64-hex-digit ping answer
//   POST /start  body {"path": <core executable>, "arg": <port>}: starts the core; 200 with an
//                empty body on success, otherwise a status of 400 (bad body), 403 (refused) or
//                500 (could not start) with the reason as text
//   POST /stop   stops the core started last; 200 with an empty body
// Replies are plain text. Only the executable KorvenaCore beside this one is ever started, and
// only with a port number as its argument.
//
// Environment:
//   OVRA_HELPER_PORT=<port>       the port to listen on (default 47890; 0 lets the system
//                                 choose); the port is printed as "listening on 127.0.0.1:<port>"
//   OVRA_HELPER_PING=<text>       the ping answer (default below)
//   OVRA_HELPER_WATCH_PARENT=1    ends the helper, and its core, when its parent process ends

#include <iostream>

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
                 [&ping](const QHttpServerRequest &) { return text(ping); });
    server.route("/start", QHttpServerRequest::Method::Post,
                 [&launcher](const QHttpServerRequest &request) {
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
                 [&launcher](const QHttpServerRequest &) {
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
