#pragma once

#include <QList>
#include <QString>
#include <QUrl>

namespace ovra {

// What the web view does with a navigation.
enum class WebNavigation
{
    load,     // inside the view
    external, // handed to the program, which opens it in the browser
    result,   // a result address the page's owner waits for: reported, not loaded
    refuse    // not loaded anywhere; logged by scheme only
};

// The rules of the restricted web view, decided without the web engine. The view shows one
// page's site: inside it, navigation only over https to the page's own host and port (plain http
// only when the page itself is on loopback, for local servers). Other http and https addresses
// go to the browser; every other scheme (file, data, javascript, the program's own link
// schemes, anything unknown) is refused. New windows follow the same rules.
class WebViewPolicy
{
public:
    explicit WebViewPolicy(QUrl page, QList<QUrl> resultUrls = {});

    // A click, a redirect, a script or a form moving the whole page (or opening a window).
    WebNavigation decide(const QUrl &target) const;
    // A frame inside the page loading: https anywhere (embedded widgets), the page's own
    // loopback http, and empty frames; nothing leaves the view from a frame.
    WebNavigation decideFrame(const QUrl &target) const;

    // Whether a page may be opened in the view at all: https, or http on loopback.
    static bool mayOpen(const QUrl &page);
    static bool isLoopback(const QString &host);

    const QUrl &page() const { return m_page; }

private:
    bool isResult(const QUrl &target) const;

    QUrl m_page;
    QList<QUrl> m_resultUrls;
};

} // namespace ovra
