/*
 * Shows a web page in a separate helper process and turns the helper's reports into signals.
 * open() checks the address, then either starts the helper or, once one has greeted, sends the
 * page at once. start() passes the helper a token through its environment and the name of a local
 * server made for that launch. The helper's first line must be a hello carrying that token; after
 * it the server closes and the page is sent. onReadyRead splits the stream into newline-ended
 * lines, handle() dispatches them, and onFinished() tears everything down and reports closed or
 * failed.
 */
#include "services/web_view.h"

#include <QCoreApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>
#include <QUuid>

#include "common/app_log.h"
#include "common/timing.h"
#include "common/web_view_policy.h"
#include "common/web_view_protocol.h"
#include "services/common_print.h"

namespace ovra {
namespace {

QString typeOf(const QJsonObject &message)
{
    // A message without a string "type" yields an empty string, which matches no branch in
    // handle(), so such a message is ignored.
    return message.value(QLatin1String("type")).toString();
}

QJsonObject typed(const char *type)
{
    return QJsonObject{{QStringLiteral("type"), QLatin1String(type)}};
}

// One line of a misbehaving helper must not grow without end.
constexpr qsizetype kMaxLine = 1 << 20;

} // namespace

WebView::WebView(ExternalOpener openExternally, QObject *parent)
    : QObject(parent)
    , m_openExternally(std::move(openExternally))
    , m_helperPath(QDir(QCoreApplication::applicationDirPath())
                       .filePath(QLatin1String(webview::kHelperName)))
{}

WebView::~WebView()
{
    if (m_process) {
        // Disconnects first so that onFinished and the socket handlers never run against an object
        // that is being destroyed.
        m_process->disconnect(this);
        if (m_socket)
            m_socket->disconnect(this);
        send(typed("close"));
        if (m_socket)
            m_socket->flush();
        // The helper ends by itself once told or once the socket goes; a stuck one is killed.
        QProcess *process = m_process;
        // Detached from this object so that the process outlives it; it is then deleted when it
        // finishes, or killed after the exit delay, and that kill also ends in finished and
        // deleteLater.
        process->setParent(nullptr);
        QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
        QTimer::singleShot(timing::kWebViewHelperExit.get(), process,
                           [process] { process->kill(); });
    }
}

bool WebView::open(const WebPage &page)
{
    if (!WebViewPolicy::mayOpen(page.url)) {
        appLog(AppLogLevel::warning,
               QStringLiteral("web view: page refused (scheme %1)").arg(page.url.scheme()));
        return false;
    }
    m_page = page;
    // Resetting the flag lets each open() produce one closed signal of its own.
    m_closedSent = false;
    // There are three cases: a greeted helper gets the page now, no helper means one is started,
    // and a helper that has not yet greeted gets the page later from handle().
    if (m_socket && m_greeted)
        sendOpen();
    else if (!m_process)
        start();
    // Otherwise the page goes out once the starting helper says hello.
    return true;
}

void WebView::close()
{
    if (!m_process)
        return;
    send(typed("close"));
    // The QPointer is needed because onFinished may delete the process before the timer fires; the
    // timer belongs to this object, so it is dropped if the WebView goes first.
    QPointer<QProcess> process = m_process;
    QTimer::singleShot(timing::kWebViewHelperExit.get(), this, [process] {
        if (process)
            process->kill();
    });
}

bool WebView::isRunning() const
{
    return m_process && m_process->state() != QProcess::NotRunning;
}

qint64 WebView::helperProcessId() const
{
    return m_process ? m_process->processId() : 0;
}

void WebView::start()
{
    // A new token for every launch, so only the helper started here can pass the hello check.
    m_token = QUuid::createUuid().toByteArray(QUuid::WithoutBraces);
    m_greeted = false;
    m_buffer.clear();

    auto *server = new QLocalServer(this);
    // Restricts connections to the current user's account.
    server->setSocketOptions(QLocalServer::UserAccessOption);
    const QString name =
        QStringLiteral("ovra-webview-%1").arg(QUuid::createUuid().toString(QUuid::Id128));
    if (!server->listen(name)) {
        const QString reason = server->errorString();
        delete server;
        fail(QStringLiteral("cannot listen for the web view: %1").arg(reason));
        return;
    }
    m_server = server;
    connect(server, &QLocalServer::newConnection, this, &WebView::onConnection);

    auto *process = new QProcess(this);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QLatin1String(webview::kTokenEnv), QString::fromLatin1(m_token));
    process->setProcessEnvironment(env);
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    m_process = process;
    connect(process, &QProcess::finished, this, &WebView::onFinished);
    // A process that fails to start never emits finished, so this handler routes that case into
    // the same teardown.
    connect(process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            onFinished();
    });
    m_connectTimer = new QTimer(this);
    m_connectTimer->setSingleShot(true);
    // If no valid hello arrives in time, the helper is killed, and onFinished then reports failed.
    connect(m_connectTimer, &QTimer::timeout, this, [this] {
        if (!m_greeted && m_process)
            m_process->kill();
    });
    m_connectTimer->start(timing::kWebViewHelperConnect.get());
    appLog(QStringLiteral("web view: starting helper"));
    // The helper's only argument is the server name, so it knows where to connect.
    process->start(m_helperPath, {server->fullServerName()});
}

void WebView::onConnection()
{
    // Drains every pending connection, because a single newConnection signal may stand for several
    // of them.
    while (QLocalSocket *socket = m_server ? m_server->nextPendingConnection() : nullptr) {
        if (m_socket) {
            // One helper, one connection.
            socket->abort();
            socket->deleteLater();
            continue;
        }
        m_socket = socket;
        connect(socket, &QLocalSocket::readyRead, this, &WebView::onReadyRead);
        // Losing the socket ends the helper, and its exit then drives onFinished.
        connect(socket, &QLocalSocket::disconnected, this, [this] {
            if (m_process)
                m_process->kill();
        });
        // Data that arrived before this connect would not raise readyRead again, so it is read
        // now.
        onReadyRead();
    }
}

void WebView::onReadyRead()
{
    if (!m_socket)
        return;
    // Appends to what is left from earlier reads. For example, "a\nb" handles "a" and keeps "b"
    // until its newline arrives.
    m_buffer += m_socket->readAll();
    qsizetype end;
    while ((end = m_buffer.indexOf('\n')) >= 0) {
        const QByteArray line = m_buffer.left(end);
        m_buffer.remove(0, end + 1);
        const std::optional<QJsonObject> message = webview::decodeMessage(line);
        if (!message) {
            appLog(AppLogLevel::warning, QStringLiteral("web view: unreadable message dropped"));
            continue;
        }
        handle(*message);
        // handle() clears m_socket when it rejects a peer, and any further lines belong to that
        // dropped peer.
        if (!m_socket)
            return;
    }
    if (m_buffer.size() > kMaxLine) {
        appLog(AppLogLevel::warning, QStringLiteral("web view: message too long, helper ended"));
        m_buffer.clear();
        if (m_process)
            m_process->kill();
    }
}

void WebView::handle(const QJsonObject &message)
{
    const QString type = typeOf(message);
    // A rejected peer only loses its socket. The server keeps listening for the real helper until
    // the connect timer fires.
    if (!m_greeted) {
        if (type != QLatin1String("hello") ||
            message.value(QLatin1String("token")).toString().toLatin1() != m_token) {
            appLog(AppLogLevel::warning, QStringLiteral("web view: unknown peer closed"));
            m_socket->abort();
            m_socket->deleteLater();
            m_socket = nullptr;
            return;
        }
        m_greeted = true;
        if (m_connectTimer)
            m_connectTimer->stop();
        // Nobody else gets in from here on.
        if (m_server)
            m_server->close();
        sendOpen();
        return;
    }
    // Parsed for every type; messages without a "url" yield an empty QUrl.
    const QUrl url(message.value(QLatin1String("url")).toString());
    if (type == QLatin1String("navigated")) {
        emit navigated(url);
    } else if (type == QLatin1String("title")) {
        emit titleChanged(message.value(QLatin1String("title")).toString());
    } else if (type == QLatin1String("loaded")) {
        emit loadFinished(message.value(QLatin1String("ok")).toBool());
    } else if (type == QLatin1String("result")) {
        emit resultReached(url);
    } else if (type == QLatin1String("external")) {
        // The helper decided already; the desktop still only gets web addresses.
        const QString scheme = url.scheme().toLower();
        if (!url.isValid() || url.host().isEmpty() ||
            (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
            appLog(AppLogLevel::warning,
                   QStringLiteral("web view: link refused (scheme %1)").arg(url.scheme()));
            emit refused(url.scheme());
            return;
        }
        appLog(QStringLiteral("web view: link opened in the browser: %1").arg(logUrl(url)));
        if (m_openExternally)
            m_openExternally(url);
        emit handedOff(url);
    } else if (type == QLatin1String("refused")) {
        // The scheme only: the rest of a refused address may carry anything.
        const QString scheme = message.value(QLatin1String("scheme")).toString();
        appLog(AppLogLevel::warning,
               QStringLiteral("web view: navigation refused (scheme %1)").arg(scheme));
        emit refused(scheme);
    } else if (type == QLatin1String("closed")) {
        // Shares the flag with onFinished, so a helper that reports closed and then exits emits
        // closed only once.
        if (!m_closedSent) {
            m_closedSent = true;
            emit closed();
        }
    }
}

void WebView::send(const QJsonObject &message)
{
    // Anything sent before the hello is dropped, which is why open() leaves the page for handle()
    // to send in that case.
    if (m_socket && m_greeted)
        m_socket->write(webview::encodeMessage(message));
}

void WebView::sendOpen()
{
    QJsonObject message = typed("open");
    message.insert(QStringLiteral("url"), m_page.url.toString(QUrl::FullyEncoded));
    message.insert(QStringLiteral("title"), m_page.title);
    QJsonArray results;
    for (const QUrl &url : m_page.resultUrls)
        results.append(url.toString(QUrl::FullyEncoded));
    message.insert(QStringLiteral("resultUrls"), results);
    send(message);
    // Sent after open so that the window showing the new page comes to the front.
    send(typed("raise"));
}

void WebView::onFinished()
{
    // Read before the reset below so that the outcome can still tell a failed start from a normal
    // end.
    const bool greeted = m_greeted;
    const QString error = m_process ? m_process->errorString() : QString();
    // deleteLater rather than delete, since this may run inside a signal emitted by one of these
    // objects.
    if (m_process)
        m_process->deleteLater();
    m_process = nullptr;
    if (m_socket)
        m_socket->deleteLater();
    m_socket = nullptr;
    if (m_server)
        m_server->deleteLater();
    m_server = nullptr;
    if (m_connectTimer)
        m_connectTimer->deleteLater();
    m_greeted = false;
    // A helper that never greeted produces failed and no closed.
    if (!greeted) {
        fail(QStringLiteral("the web view did not start: %1").arg(error));
        return;
    }
    if (!m_closedSent) {
        m_closedSent = true;
        emit closed();
    }
}

void WebView::fail(const QString &reason)
{
    appLog(AppLogLevel::warning, QStringLiteral("web view: %1").arg(reason));
    emit failed(reason);
}

} // namespace ovra
