/*
 * Supplies the help page: nine localized question-and-answer pairs, and the support chat's embed
 * URL built from the deployment settings' host and site id.
 */
#include "panel/support_pages.h"

#include <QUrlQuery>

#include "l10n/app_localizations.h"
#include "services/deployment_settings.h"

namespace ovra {

QList<FaqItem> faqItems()
{
    const AppLocalizations &l = appLocalizations;
    return {{l.faqQ1(), l.faqA1()}, {l.faqQ2(), l.faqA2()}, {l.faqQ3(), l.faqA3()},
            {l.faqQ4(), l.faqA4()}, {l.faqQ5(), l.faqA5()}, {l.faqQ6(), l.faqA6()},
            {l.faqQ7(), l.faqA7()}, {l.faqQ8(), l.faqA8()}, {l.faqQ9(), l.faqA9()}};
}

QString supportChatLocale(const QString &localeName)
{
    // For example, "zh_CN" becomes "zh-cn".
    return localeName.toLower().replace(u'_', u'-');
}

QUrl supportChatUrl(const QString &localeName)
{
    const DeploymentSettings settings = deploymentSettings();
    return supportChatUrl(settings.supportChatHost, settings.supportChatId, localeName);
}

QUrl supportChatUrl(const QString &host, const QString &siteId, const QString &localeName)
{
    QString base = host;
    // Every trailing slash is removed, so a host written as "host//" and one written as "host"
    // both gain exactly one "/chat/embed/".
    while (base.endsWith(u'/'))
        base.chop(1);
    QUrl url(base + QStringLiteral("/chat/embed/"));
    // With site "abc" and locale "en_US", the query becomes website_id=abc&locale=en-us.
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("website_id"), siteId);
    query.addQueryItem(QStringLiteral("locale"), supportChatLocale(localeName));
    url.setQuery(query);
    return url;
}

} // namespace ovra
