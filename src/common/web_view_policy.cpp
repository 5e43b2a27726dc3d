/*
 * Classifies web view navigations by scheme, host and origin, without a web engine. Whole-page
 * moves go through decide and frame loads through decideFrame; both compare the target's origin
 * with the stored page, and decide checks the stored result addresses first.
 */
#include "common/web_view_policy.h"

#include <QHostAddress>

namespace ovra {
namespace {

bool isHttp(const QString &scheme)
{
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

int portOf(const QUrl &url)
{
    return url.port(url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 ? 443
                                                                                           : 80);
}

bool sameOrigin(const QUrl &a, const QUrl &b)
{
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0 &&
           a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && portOf(a) == portOf(b);
}

} // namespace

WebViewPolicy::WebViewPolicy(QUrl page, QList<QUrl> resultUrls)
    : m_page(std::move(page))
    , m_resultUrls(std::move(resultUrls))
{}

bool WebViewPolicy::isLoopback(const QString &host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

bool WebViewPolicy::mayOpen(const QUrl &page)
{
    if (!page.isValid() || page.host().isEmpty())
        return false;
    const QString scheme = page.scheme().toLower();
    return scheme == QLatin1String("https") ||
           (scheme == QLatin1String("http") && isLoopback(page.host()));
}

bool WebViewPolicy::isResult(const QUrl &target) const
{
    // The result path itself or anything below it: "/return" takes "/return/ok", not "/returned".
    const QString path = target.path();
    for (const QUrl &result : m_resultUrls) {
        if (!sameOrigin(result, target))
            continue;
        const QString base = result.path();
        // A result with an empty path matches every path on its origin; a base ending in "/" is
        // used as its own prefix.
        if (path == base || base.isEmpty() ||
            path.startsWith(base.endsWith(QLatin1Char('/')) ? base : base + QLatin1Char('/')))
            return true;
    }
    return false;
}

WebNavigation WebViewPolicy::decide(const QUrl &target) const
{
    const QString scheme = target.scheme().toLower();
    if (!target.isValid() || !isHttp(scheme) || target.host().isEmpty())
        return WebNavigation::refuse;
    // Checked before the origin test, so a result on the page's own site is reported instead of
    // loaded.
    if (isResult(target))
        return WebNavigation::result;
    // A page that may not open in the view sends even its own origin to the browser.
    if (mayOpen(m_page) && sameOrigin(target, m_page))
        return WebNavigation::load;
    return WebNavigation::external;
}

WebNavigation WebViewPolicy::decideFrame(const QUrl &target) const
{
    const QString scheme = target.scheme().toLower();
    if (scheme == QLatin1String("about")) {
        const QString path = target.path();
        return path == QLatin1String("blank") || path == QLatin1String("srcdoc")
                   ? WebNavigation::load
                   : WebNavigation::refuse;
    }
    if (!target.isValid() || target.host().isEmpty())
        return WebNavigation::refuse;
    if (scheme == QLatin1String("https"))
        return WebNavigation::load;
    if (scheme == QLatin1String("http") && mayOpen(m_page) && sameOrigin(target, m_page))
        return WebNavigation::load;
    return WebNavigation::refuse;
}

} // namespace ovra
