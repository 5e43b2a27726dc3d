/*
 * Hosts the helper's single web page and reports to the program, through the report callback, what
 * it loads, refuses or hands out: navigations, titles, load results and the window closing.
 * PolicyPage asks the navigation policy about each main-frame and sub-frame request. A link that
 * opens a new window goes through a throwaway NewWindowPage, which passes its first URL to its
 * opener's judge. Schemes the program owns are refused in three ways: the profile's handlers fail
 * their requests, the engine disallows unknown schemes, and the desktop URL handlers route them
 * back as refusals.
 */
#include "webview/web_view_window.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QJsonArray>
#include <QTimer>
#include <QVBoxLayout>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlSchemeHandler>
#include <QWebEngineView>

namespace ovra {
namespace {

QJsonObject typed(const char *type)
{
    // Every message to the program carries a "type" key, to which the callers add their own
    // fields.
    return QJsonObject{{QStringLiteral("type"), QLatin1String(type)}};
}

// A new window's page: its first navigation is judged like a link of the page that opened it,
// then it goes. Nothing is ever shown in it.
class NewWindowPage : public QWebEnginePage
{
public:
    NewWindowPage(QWebEngineProfile *profile, PolicyPage *opener)
        : QWebEnginePage(profile, opener)
        , m_opener(opener)
    {
        // A window that never navigates (written by script) is dropped as well.
        QTimer::singleShot(30000, this, &QObject::deleteLater);
    }

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType, bool isMainFrame) override
    {
        // Sub-frame navigations are refused outright; only the main frame's first navigation is
        // judged.
        if (!isMainFrame)
            return false;
        // A URL the opener's policy allows is loaded in the opener itself, so the new window never
        // shows anything. Any other outcome has already been reported by judge.
        if (m_opener && m_opener->judge(url))
            m_opener->load(url);
        deleteLater();
        // Returning false keeps this page from loading anything; it deletes itself either way.
        return false;
    }

private:
    PolicyPage *m_opener;
};

// Loads nothing: a request of a refused scheme that got past the rules (a frame, a resource)
// fails.
class RefusingSchemeHandler : public QWebEngineUrlSchemeHandler
{
public:
    using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;
    void requestStarted(QWebEngineUrlRequestJob *job) override
    {
        job->fail(QWebEngineUrlRequestJob::RequestDenied);
    }
};

// While the window exists, desktop openings of these schemes are diverted to refuseSystemOpen.
const char *const kDesktopSchemes[] = {"ovra", "clashmeta", "korvena", "file"};

} // namespace

QList<QByteArray> refusedSchemes()
{
    // main registers these with QWebEngineUrlScheme before the QApplication exists, and the window
    // installs the refusing handler for the same list.
    return {"ovra", "clashmeta", "korvena", "mailto", "tel"};
}

PolicyPage::PolicyPage(QWebEngineProfile *profile, WebViewReport report, QObject *parent)
    : QWebEnginePage(profile, parent)
    , m_report(std::move(report))
{}

bool PolicyPage::judge(const QUrl &url)
{
    // Each outcome is reported. external and result send the URL for the program to act on, and a
    // refusal sends only the scheme. Only load lets the engine go on.
    switch (m_policy.decide(url)) {
    case WebNavigation::load:
        return true;
    case WebNavigation::external: {
        QJsonObject message = typed("external");
        message.insert(QStringLiteral("url"), url.toString(QUrl::FullyEncoded));
        m_report(message);
        return false;
    }
    case WebNavigation::result: {
        QJsonObject message = typed("result");
        message.insert(QStringLiteral("url"), url.toString(QUrl::FullyEncoded));
        m_report(message);
        return false;
    }
    case WebNavigation::refuse:
        // The refusal report below the switch handles this case, and also any value outside the
        // four cases.
        break;
    }
    QJsonObject message = typed("refused");
    message.insert(QStringLiteral("scheme"), url.scheme());
    m_report(message);
    return false;
}

bool PolicyPage::acceptNavigationRequest(const QUrl &url, NavigationType, bool isMainFrame)
{
    if (isMainFrame)
        return judge(url);
    // Sub-frames are checked by the separate frame rule, and their refusals are reported the same
    // way as main-frame ones.
    if (m_policy.decideFrame(url) == WebNavigation::load)
        return true;
    QJsonObject message = typed("refused");
    message.insert(QStringLiteral("scheme"), url.scheme());
    m_report(message);
    return false;
}

QWebEnginePage *PolicyPage::createWindow(WebWindowType)
{
    // The new page is parented to this page, so it is destroyed with this page at the latest.
    return new NewWindowPage(profile(), this);
}

WebViewWindow::WebViewWindow(WebViewReport report, QWidget *parent)
    : QWidget(parent)
    , m_report(std::move(report))
    ,
    // Persistent, so the chat's conversation is there next time; under the helper's own
    // data folder, apart from everything of the program.
    m_profile(new QWebEngineProfile(QStringLiteral("web"), this))
    , m_page(new PolicyPage(m_profile, m_report, this))
    , m_view(new QWebEngineView(this))
{
    // The settings belong to the profile, so they also apply to the new-window pages made on it.
    QWebEngineSettings *settings = m_profile->settings();
    // Chromium would hand unknown schemes (our own link schemes among them) to the desktop.
    settings->setUnknownUrlSchemePolicy(QWebEngineSettings::DisallowUnknownUrlSchemes);
    // Local content can reach neither file nor remote URLs, and insecure mixed content and plugins
    // stay off.
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    settings->setAttribute(QWebEngineSettings::AllowRunningInsecureContent, false);
    settings->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    // Downloads stay refused: nobody accepts downloadRequested.
    auto *refusing = new RefusingSchemeHandler(this);
    // One handler object, parented to the window, serves every refused scheme.
    for (const QByteArray &scheme : refusedSchemes())
        m_profile->installUrlSchemeHandler(scheme, refusing);
    // While the window lives, QDesktopServices::openUrl on these schemes calls refuseSystemOpen
    // instead of the system, and refuseSystemOpen reports the scheme.
    for (const char *scheme : kDesktopSchemes)
        QDesktopServices::setUrlHandler(QLatin1String(scheme), this, "refuseSystemOpen");

    m_view->setPage(m_page);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    resize(480, 640);

    // These three connections pass each URL change, title change and load result to the program as
    // it happens.
    connect(m_page, &QWebEnginePage::urlChanged, this, [this](const QUrl &url) {
        QJsonObject message = typed("navigated");
        message.insert(QStringLiteral("url"), url.toString(QUrl::FullyEncoded));
        m_report(message);
    });
    connect(m_page, &QWebEnginePage::titleChanged, this, [this](const QString &title) {
        QJsonObject message = typed("title");
        message.insert(QStringLiteral("title"), title);
        m_report(message);
    });
    connect(m_page, &QWebEnginePage::loadFinished, this, [this](bool ok) {
        QJsonObject message = typed("loaded");
        message.insert(QStringLiteral("ok"), ok);
        m_report(message);
    });
}

WebViewWindow::~WebViewWindow()
{
    // Unsetting the handlers stops QDesktopServices from calling into a destroyed window.
    for (const char *scheme : kDesktopSchemes)
        QDesktopServices::unsetUrlHandler(QLatin1String(scheme));
    // The profile must outlive its pages.
    delete m_view;
    // Both are deleted here, before QWidget's destructor deletes the remaining children, so the
    // profile is destroyed last.
    delete m_page;
}

void WebViewWindow::handle(const QJsonObject &message)
{
    const QString type = message.value(QLatin1String("type")).toString();
    if (type == QLatin1String("open")) {
        // In StrictMode a malformed URL becomes invalid instead of being repaired, so mayOpen
        // judges exactly what was sent.
        const QUrl url(message.value(QLatin1String("url")).toString(), QUrl::StrictMode);
        QList<QUrl> results;
        for (const QJsonValue &value : message.value(QLatin1String("resultUrls")).toArray())
            results << QUrl(value.toString(), QUrl::StrictMode);
        // A refused open only reports the scheme; the current page, policy and window stay as they
        // were.
        if (!WebViewPolicy::mayOpen(url)) {
            QJsonObject refused = typed("refused");
            refused.insert(QStringLiteral("scheme"), url.scheme());
            m_report(refused);
            return;
        }
        // The policy is set before the load, so the first navigation is already judged against the
        // new URL and result URLs.
        m_page->setPolicy(WebViewPolicy(url, results));
        setWindowTitle(message.value(QLatin1String("title")).toString());
        m_page->load(url);
        show();
    } else if (type == QLatin1String("raise")) {
        show();
        raise();
        activateWindow();
    } else if (type == QLatin1String("close")) {
        // close() goes through closeEvent, which reports "closed" and quits the helper.
        close();
    }
}

void WebViewWindow::refuseSystemOpen(const QUrl &url)
{
    QJsonObject message = typed("refused");
    message.insert(QStringLiteral("scheme"), url.scheme());
    m_report(message);
}

void WebViewWindow::closeEvent(QCloseEvent *event)
{
    m_report(typed("closed"));
    event->accept();
    // Quitting ends the helper even while the socket is still connected; main then flushes the
    // last report before exiting.
    QCoreApplication::quit();
}

} // namespace ovra
