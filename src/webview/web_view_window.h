#pragma once

#include <functional>

#include <QJsonObject>
#include <QUrl>
#include <QWebEnginePage>
#include <QWidget>

#include "common/web_view_policy.h"

class QWebEngineProfile;
class QWebEngineView;

namespace ovra {

// The schemes registered with the engine so that their links reach the navigation rules (to be
// refused there): the program's own link schemes and the usual ones of contact links.
QList<QByteArray> refusedSchemes();

// Sends one message to the program.
using WebViewReport = std::function<void(const QJsonObject &)>;

// A page that follows WebViewPolicy: every navigation of the page, its frames and the windows
// it opens is decided there before the engine acts.
class PolicyPage : public QWebEnginePage
{
    Q_OBJECT

public:
    PolicyPage(QWebEngineProfile *profile, WebViewReport report, QObject *parent = nullptr);

    void setPolicy(WebViewPolicy policy) { m_policy = std::move(policy); }
    // A navigation of the whole page (or a new window's first one) to `url`; true: load it.
    bool judge(const QUrl &url);

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override;
    QWebEnginePage *createWindow(WebWindowType type) override;

private:
    WebViewReport m_report;
    WebViewPolicy m_policy{QUrl()};
};

// The helper's one window: the page under the title the program gives.
class WebViewWindow : public QWidget
{
    Q_OBJECT

public:
    explicit WebViewWindow(WebViewReport report, QWidget *parent = nullptr);
    ~WebViewWindow() override;

    // A message from the program.
    void handle(const QJsonObject &message);

    // Stands in for the desktop's handler of schemes a page must never reach through us.
    Q_INVOKABLE void refuseSystemOpen(const QUrl &url);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    WebViewReport m_report;
    QWebEngineProfile *m_profile;
    PolicyPage *m_page;
    QWebEngineView *m_view;
};

} // namespace ovra
