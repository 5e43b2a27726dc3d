// ovra-webview: shows one web page for the program in its own window. The program starts it
// with the name of a local socket; everything the page does that the program must know (and
// every link for the browser) travels over that socket. See services/web_view.h.

#include <QApplication>
#include <QLocalSocket>
#include <QWebEngineUrlScheme>

#include "common/web_view_protocol.h"
#include "webview/web_view_window.h"

#ifdef __SANITIZE_ADDRESS__
// In the sanitized build: the system's web engine frees some of its own objects through a
// pointer of another size, which AddressSanitizer would end the helper for. Our code is
// checked for that in every other program.
extern "C" const char *__asan_default_options()
{
    return "new_delete_type_mismatch=0";
}
#endif

int main(int argc, char *argv[])
{
    // The web engine shares its OpenGL contexts; Qt wants to know before the application exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // The engine drops links of schemes it does not know before the page sees them; known to it,
    // they pass through the navigation rules, which refuse and report them.
    for (const QByteArray &name : ovra::refusedSchemes()) {
        QWebEngineUrlScheme scheme(name);
        scheme.setSyntax(QWebEngineUrlScheme::Syntax::Path);
        QWebEngineUrlScheme::registerScheme(scheme);
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Ovra"));
    const QStringList args = QApplication::arguments();
    if (args.size() < 2)
        return 2;
    const QByteArray token = qgetenv(ovra::webview::kTokenEnv);
    // The page's own processes need not see it.
    qunsetenv(ovra::webview::kTokenEnv);

    QLocalSocket socket;
    socket.connectToServer(args.at(1));
    if (!socket.waitForConnected(10000))
        return 1;
    const auto report = [&socket](const QJsonObject &message) {
        if (socket.state() == QLocalSocket::ConnectedState)
            socket.write(ovra::webview::encodeMessage(message));
    };
    report(QJsonObject{{QStringLiteral("type"), QStringLiteral("hello")},
                       {QStringLiteral("token"), QString::fromLatin1(token)}});

    ovra::WebViewWindow window(report);
    QByteArray buffer;
    QObject::connect(&socket, &QLocalSocket::readyRead, &window, [&] {
        buffer += socket.readAll();
        qsizetype end;
        while ((end = buffer.indexOf('\n')) >= 0) {
            const auto message = ovra::webview::decodeMessage(buffer.left(end));
            buffer.remove(0, end + 1);
            if (message)
                window.handle(*message);
        }
    });
    // Without the program there is nobody to show the page for.
    QObject::connect(&socket, &QLocalSocket::disconnected, &app, &QCoreApplication::quit);
    const int code = QApplication::exec();
    socket.flush();
    socket.waitForBytesWritten(1000);
    return code;
}
