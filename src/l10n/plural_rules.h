#pragma once

#include <optional>

#include <QString>

// Cardinal plural rules (Unicode CLDR) of the languages the program ships catalogues for.

namespace ovra::intl {

enum class PluralCategory
{
    zero,
    one,
    two,
    few,
    many,
    other
};

// The forms of a plural message by category; the other form is always present.
struct PluralForms
{
    std::optional<QString> zero = std::nullopt;
    std::optional<QString> one = std::nullopt;
    std::optional<QString> two = std::nullopt;
    std::optional<QString> few = std::nullopt;
    std::optional<QString> many = std::nullopt;
    QString other = QString();
};

// The category of a whole number under the rules of the locale. The locale name is verified
// against the languages that have rules ("en", "ja", "ru", "zh") with the usual fallback; a
// locale without rules puts every number in other.
PluralCategory pluralCategory(const QString &localeName, qint64 n);

// The form for the count: 0 with a zero form, 1 with a one form and 2 with a two form are taken
// directly; otherwise the form of the category, falling back to other (a two category to few
// first).
QString selectPlural(qint64 count, const QString &localeName, const PluralForms &forms);

} // namespace ovra::intl
