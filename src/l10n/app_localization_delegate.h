#pragma once

#include <memory>

#include <QList>

#include "l10n/app_localizations.h"
#include "l10n/locale_names.h"

namespace ovra {

// What the view tree uses to load the accessor for the locale it resolves. Holds nothing.
class AppLocalizationDelegate
{
public:
    // English, Japanese, Russian, Simplified Chinese (zh with country CN), in this order; the
    // language row offers the same four.
    static const QList<l10n::Locale> &supportedLocales();

    // True when the locale's language is that of a supported locale; script and country play no
    // part (zh_TW and en_GB are supported, de is not).
    bool isSupported(const l10n::Locale &locale) const;
    std::shared_ptr<const AppLocalizations> load(const l10n::Locale &locale) const;
    bool shouldReload(const AppLocalizationDelegate &) const { return false; }

    // The supported locale for the user's preferred locales (in preference order): the one whose
    // language is that of the first preferred locale with a supported language; English when no
    // preferred language is supported.
    static l10n::Locale resolve(const QList<l10n::Locale> &preferred);
};

} // namespace ovra
