#pragma once

#include <QList>
#include <QString>
#include <QUrl>

namespace ovra {

// One question of the FAQ page with its answer.
struct FaqItem
{
    QString question;
    QString answer;

    bool operator==(const FaqItem &) const = default;
};

// The nine questions and answers in the current language.
QList<FaqItem> faqItems();

// The support chat's locale of a message locale: lower case, "_" as "-" ("zh_CN" → "zh-cn").
QString supportChatLocale(const QString &localeName);

// The support chat's embed page: "<host>/chat/embed/?website_id=<id>&locale=<locale>", for the
// host and site id of the deployment settings. Nothing about the account goes into it.
QUrl supportChatUrl(const QString &localeName);
QUrl supportChatUrl(const QString &host, const QString &siteId, const QString &localeName);

} // namespace ovra
