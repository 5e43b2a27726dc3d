/*
 * Recognises install-config deep links and routes their profile address to a single listener,
 * holding links that arrive while no listener is set. deliver() either queues a link or parses it
 * with installConfigAddress(). initAppLinksListen() installs the listener and replays the queue in
 * arrival order, and destroy() returns to queuing. schemeLinksOf() picks out the command-line
 * arguments whose scheme is one of kUrlSchemes.
 */
#include "services/deep_link.h"

#include <QUrlQuery>

#include "services/common_print.h"

namespace ovra {

std::optional<QString> installConfigAddress(const QUrl &link)
{
    if (!link.isValid() || link.host() != QLatin1String("install-config"))
        return std::nullopt;
    const QUrlQuery query(link);
    if (!query.hasQueryItem(QStringLiteral("url")))
        return std::nullopt;
    const QString address =
        query.queryItemValue(QStringLiteral("url"), QUrl::FullyDecoded).trimmed();
    // Read the way the download will read it: characters such as blanks are taken and encoded.
    const QUrl url(address, QUrl::TolerantMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() ||
        (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return std::nullopt;
    return address;
}

void LinkManager::initAppLinksListen(Listener onProfileAddress)
{
    commonPrint().log(QStringLiteral("initAppLinksListen"));
    m_listener = std::move(onProfileAddress);
    // The queue is emptied before the replay, so a link that deliver() queues again during it
    // (after the listener is cleared) is kept for the next listener and not looped over now.
    const QStringList waiting = std::exchange(m_waiting, {});
    for (const QString &link : waiting)
        deliver(link);
}

void LinkManager::destroy()
{
    m_listener = nullptr;
}

void LinkManager::deliver(const QString &link)
{
    if (!m_listener) {
        m_waiting << link;
        return;
    }
    const QUrl url(link);
    // The link's query carries the profile address and with it a subscription token.
    commonPrint().log(QStringLiteral("onAppLink: %1").arg(logUrl(url)));
    const auto address = installConfigAddress(url);
    if (!address)
        return;
    m_listener(*address);
}

LinkManager &linkManager()
{
    static LinkManager instance;
    return instance;
}

QStringList schemeLinksOf(const QStringList &arguments)
{
    QStringList links;
    for (const QString &argument : arguments) {
        const QUrl url(argument);
        // An argument without a scheme, such as a file path, has an empty scheme and is skipped.
        if (url.isValid() && kUrlSchemes.contains(url.scheme().toLower()))
            links << argument;
    }
    return links;
}

} // namespace ovra
