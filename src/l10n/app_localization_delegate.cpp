/*
 * Matches locales against the supported list by language only, and hands loading to the accessor.
 * Both the check and the resolution map each side's language through the table of replaced subtags
 * first, so a locale given under an old subtag matches a supported locale given under the new one.
 */
#include "l10n/app_localization_delegate.h"

#include <QHash>

namespace ovra {
namespace {

// Language subtags that were replaced by others.
QString replacedLanguage(const QString &language)
{
    static const QHash<QString, QString> replaced{{QStringLiteral("in"), QStringLiteral("id")},
                                                  {QStringLiteral("iw"), QStringLiteral("he")},
                                                  {QStringLiteral("ji"), QStringLiteral("yi")},
                                                  {QStringLiteral("jw"), QStringLiteral("jv")},
                                                  {QStringLiteral("mo"), QStringLiteral("ro")}};
    // A subtag missing from the table maps to itself, so most languages pass through unchanged.
    return replaced.value(language, language);
}

} // namespace

const QList<l10n::Locale> &AppLocalizationDelegate::supportedLocales()
{
    static const QList<l10n::Locale> locales{
        {QStringLiteral("en"), std::nullopt, std::nullopt},
        {QStringLiteral("ja"), std::nullopt, std::nullopt},
        {QStringLiteral("ru"), std::nullopt, std::nullopt},
        {QStringLiteral("zh"), std::nullopt, QStringLiteral("CN")}};
    return locales;
}

bool AppLocalizationDelegate::isSupported(const l10n::Locale &locale) const
{
    const QString language = replacedLanguage(locale.languageCode);
    for (const l10n::Locale &supported : supportedLocales()) {
        if (replacedLanguage(supported.languageCode) == language)
            return true;
    }
    return false;
}

std::shared_ptr<const AppLocalizations>
AppLocalizationDelegate::load(const l10n::Locale &locale) const
{
    return AppLocalizations::load(locale);
}

l10n::Locale AppLocalizationDelegate::resolve(const QList<l10n::Locale> &preferred)
{
    // Each supported language has one supported locale, so the language decides.
    const QList<l10n::Locale> &supported = supportedLocales();
    // Preference order wins over supported order: for "de", "ja", "en", "de" matches nothing and
    // the Japanese entry is returned before English is tried.
    for (const l10n::Locale &wanted : preferred) {
        const QString language = replacedLanguage(wanted.languageCode);
        for (const l10n::Locale &candidate : supported) {
            if (replacedLanguage(candidate.languageCode) == language)
                return candidate;
        }
    }
    // The static list holds four entries, so first() is the English entry.
    return supported.first();
}

} // namespace ovra
