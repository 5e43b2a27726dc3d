#pragma once

#include <optional>

#include <QString>

#include "l10n/app_localizations.h"
#include "l10n/locale_names.h"

namespace ovra::test {

// Serves the catalogue of a language ("en", "ja", "ru", "zh_CN") for the life of the object,
// then English again.
class ScopedLanguage
{
public:
    explicit ScopedLanguage(const QString &language)
    {
        AppLocalizations::load(l10n::Locale{language, std::nullopt, std::nullopt});
    }
    ~ScopedLanguage()
    {
        AppLocalizations::load(l10n::Locale{QStringLiteral("en"), std::nullopt, std::nullopt});
    }
    ScopedLanguage(const ScopedLanguage &) = delete;
    ScopedLanguage &operator=(const ScopedLanguage &) = delete;
};

} // namespace ovra::test
