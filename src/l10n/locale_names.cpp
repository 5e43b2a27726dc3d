/*
 * Reshapes locale names into the forms under which catalogues and plural rules are searched:
 * canonical case and separator, bare language, and the other code of a language that has two.
 * verifiedLocale tries these forms in a fixed order against a test that the caller supplies, so
 * each registry decides which forms it knows.
 */
#include "l10n/locale_names.h"

#include <QHash>

namespace ovra::l10n {
namespace {

bool isSeparator(QChar c)
{
    return c == u'-' || c == u'_';
}

// The separator after a two- or three-letter language, or -1.
qsizetype separatorIndex(const QString &name)
{
    if (name.size() < 3)
        return -1;
    if (isSeparator(name.at(2)))
        return 2;
    if (name.size() < 4)
        return -1;
    // Only positions 2 and 3 are checked: "fil_PH" gives 3 and "en" gives -1.
    return isSeparator(name.at(3)) ? 3 : -1;
}

} // namespace

QString Locale::toString() const
{
    QString text = languageCode;
    if (scriptCode && !scriptCode->isEmpty())
        text += u'_' + *scriptCode;
    if (countryCode && !countryCode->isEmpty())
        text += u'_' + *countryCode;
    return text;
}

Locale Locale::fromQLocale(const QLocale &locale)
{
    Locale result;
    result.languageCode = QLocale::languageToCode(locale.language());
    if (locale.territory() != QLocale::AnyTerritory)
        result.countryCode = QLocale::territoryToCode(locale.territory());
    return result;
}

QString localeNameForLoad(const Locale &locale)
{
    // An empty country also drops any script: language "zh", script "Hans", country "" loads as
    // "zh", while no country at all loads as "zh_Hans".
    const QString name = locale.countryCode && locale.countryCode->isEmpty() ? locale.languageCode
                                                                             : locale.toString();
    return canonicalizedLocale(name);
}

QString canonicalizedLocale(const QString &name)
{
    if (name.size() <= 4)
        return name;
    const qsizetype sep = separatorIndex(name);
    if (sep < 0)
        return name;
    QString region = name.mid(sep + 1);
    // Only region parts under four characters are upper-cased: "en-us" gives "en_US", while
    // "zh-Hans" keeps "Hans" and only its separator becomes "_".
    if (region.size() < 4)
        region = region.toUpper();
    return name.left(sep) + u'_' + region;
}

QString shortLocale(const QString &name)
{
    if (name.size() < 2)
        return name;
    const qsizetype sep = separatorIndex(name);
    // Without a separator, names of up to three characters are lower-cased as a language ("EN"
    // gives "en"); longer ones are returned unchanged.
    if (sep < 0)
        return name.size() > 3 ? name : name.toLower();
    return name.left(sep).toLower();
}

QString deprecatedLocale(const QString &name)
{
    static const QHash<QString, QString> pairs{{QStringLiteral("iw"), QStringLiteral("he")},
                                               {QStringLiteral("he"), QStringLiteral("iw")},
                                               {QStringLiteral("fil"), QStringLiteral("tl")},
                                               {QStringLiteral("tl"), QStringLiteral("fil")},
                                               {QStringLiteral("id"), QStringLiteral("in")},
                                               {QStringLiteral("in"), QStringLiteral("id")},
                                               {QStringLiteral("no"), QStringLiteral("nb")},
                                               {QStringLiteral("nb"), QStringLiteral("no")}};
    return pairs.value(name, name);
}

std::optional<QString> verifiedLocale(const QString &name,
                                      const std::function<bool(const QString &)> &isKnown)
{
    if (isKnown(name))
        return name;
    const QString canonical = canonicalizedLocale(name);
    const QString language = shortLocale(name);
    // Example with a test that knows only "iw": for "he-IL", the canonical "he_IL", the language
    // "he" and the unchanged "he-IL" fail, and the language's other code "iw" is returned.
    const QString candidates[] = {canonical,
                                  language,
                                  deprecatedLocale(name),
                                  deprecatedLocale(language),
                                  deprecatedLocale(canonical),
                                  QStringLiteral("fallback")};
    for (const QString &candidate : candidates) {
        if (isKnown(candidate))
            return candidate;
    }
    return std::nullopt;
}

} // namespace ovra::l10n
