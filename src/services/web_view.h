#pragma once

#include <functional>

#include <QList>
#include <QObject>
#include <QPointer>
#include <QProcess>
#include <QString>
#include <QUrl>

class QJsonObject;
class QLocalServer;
class QLocalSocket;
class QTimer;

namespace ovra {

// A page for the web view: the address, the window's title, and the result addresses its owner
// waits for (a payment gateway's return page, say): a navigation to one of them (same origin,
// path starting with theirs) is reported with resultReached and not loaded.
struct WebPage
{
    QUrl url;
    QString title;
    QList<QUrl> resultUrls;
};

// The program's one web view. The web engine never enters this process: merely linking it makes
// Qt set up OpenGL at start and costs tens of megabytes. The page is shown by a helper of ours
// (ovra-webview, beside the program), started when a page opens and ended when it closes; it
// reports over a local socket and enforces the navigation rules (WebViewPolicy) itself. Links
// for the browser come back here and are handed to the desktop only when they are http or https.
// Nothing about the account is passed to the page.
class WebView : public QObject
{
    Q_OBJECT

public:
    // Opens an address in the system's browser.
    using ExternalOpener = std::function<void(const QUrl &)>;

    explicit WebView(ExternalOpener openExternally, QObject *parent = nullptr);
    ~WebView() override;

    // The helper's executable; by default ovra-webview beside the program.
    void setHelperPath(const QString &path) { m_helperPath = path; }

    // Shows the page, starting the helper when it is not running. False (nothing started) when
    // the page is neither https nor http on loopback.
    bool open(const WebPage &page);
    // Closes the window and ends the helper.
    void close();
    bool isRunning() const;
    // The helper's process id while it runs, else 0.
    qint64 helperProcessId() const;

signals:
    void navigated(const QUrl &url);
    void titleChanged(const QString &title);
    void loadFinished(bool ok);
    void resultReached(const QUrl &url);
    void handedOff(const QUrl &url);
    void refused(const QString &scheme);
    // The window closed (by the user, by close(), or because the helper ended).
    void closed();
    // The helper could not be started or did not connect.
    void failed(const QString &reason);

private:
    void start();
    void onConnection();
    void onReadyRead();
    void handle(const QJsonObject &message);
    void send(const QJsonObject &message);
    void sendOpen();
    void onFinished();
    void fail(const QString &reason);

    ExternalOpener m_openExternally;
    QString m_helperPath;
    WebPage m_page;
    QPointer<QProcess> m_process;
    QPointer<QLocalServer> m_server;
    QPointer<QLocalSocket> m_socket;
    QPointer<QTimer> m_connectTimer;
    QByteArray m_token;
    QByteArray m_buffer;
    bool m_greeted = false;
    bool m_closedSent = false;
};

} // namespace ovra
