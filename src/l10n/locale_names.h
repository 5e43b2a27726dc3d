#pragma once

#include <functional>
#include <optional>

#include <QLocale>
#include <QString>

// Locales and the forms of locale names by which catalogues and plural rules are found.

namespace ovra::l10n {

// A locale as the view toolkit hands it over: a language, an optional script and an optional
// country.
struct Locale
{
    QString languageCode;
    std::optional<QString> scriptCode;
    std::optional<QString> countryCode;

    // "language[_script][_country]".
    QString toString() const;
    // The locale of a Qt locale: its language and country codes (Qt names system locales
    // without their script).
    static Locale fromQLocale(const QLocale &locale);

    bool operator==(const Locale &) const = default;
};

// The name under which a locale loads: the language alone when the country is given but empty,
// else the text form; then in canonical form.
QString localeNameForLoad(const Locale &locale);

// "en-us" -> "en_US"; names of at most four characters, names without a separator at the third
// or fourth character, and longer region parts ("zh_Hans_CN") stay as they are.
QString canonicalizedLocale(const QString &name);
// The language part, lower-cased: "en_US" -> "en".
QString shortLocale(const QString &name);
// The other code of a language that has two: iw/he, fil/tl, id/in, no/nb.
QString deprecatedLocale(const QString &name);

// The first of the name, its canonical form, its language, its deprecated code, the deprecated
// code of its language, the deprecated code of its canonical form and "fallback" that is known;
// none when no form is.
std::optional<QString> verifiedLocale(const QString &name,
                                      const std::function<bool(const QString &)> &isKnown);

} // namespace ovra::l10n
