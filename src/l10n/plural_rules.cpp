/*
 * Maps a whole number to a cardinal category for the few languages that have rules, then picks a
 * form from the caller's set. The locale name is verified against the rule table, so "ru_RU" or
 * "zh_CN" reach their language's rule through the bare language.
 */
#include "l10n/plural_rules.h"

#include "l10n/locale_names.h"

namespace ovra::intl {
namespace {

PluralCategory english(qint64 n)
{
    return n == 1 ? PluralCategory::one : PluralCategory::other;
}

PluralCategory russian(qint64 n)
{
    // Whole numbers only: other is left to fractions, which no caller passes.
    const qint64 mod10 = n % 10;
    const qint64 mod100 = n % 100;
    // Worked: 21 gives one, 11 gives many, 22 gives few, 12 gives many, 5 gives many.
    if (mod10 == 1 && mod100 != 11)
        return PluralCategory::one;
    if (mod10 >= 2 && mod10 <= 4 && (mod100 < 12 || mod100 > 14))
        return PluralCategory::few;
    return PluralCategory::many;
}

PluralCategory noPlural(qint64)
{
    return PluralCategory::other;
}

using Rule = PluralCategory (*)(qint64);

Rule ruleFor(const QString &language)
{
    if (language == u"en")
        return english;
    if (language == u"ru")
        return russian;
    if (language == u"ja" || language == u"zh")
        return noPlural;
    return nullptr;
}

} // namespace

PluralCategory pluralCategory(const QString &localeName, qint64 n)
{
    const auto verified = l10n::verifiedLocale(
        localeName, [](const QString &name) { return ruleFor(name) != nullptr; });
    const Rule rule = verified ? ruleFor(*verified) : nullptr;
    // Negative counts take the category of their absolute value.
    return rule ? rule(n < 0 ? -n : n) : PluralCategory::other;
}

QString selectPlural(qint64 count, const QString &localeName, const PluralForms &forms)
{
    // Exact-count forms come first: under Russian, 1 takes a one form directly, while 21 reaches
    // the one form only through its category.
    if (count == 0 && forms.zero)
        return *forms.zero;
    if (count == 1 && forms.one)
        return *forms.one;
    if (count == 2 && forms.two)
        return *forms.two;
    switch (pluralCategory(localeName, count)) {
    case PluralCategory::zero:
        return forms.zero.value_or(forms.other);
    case PluralCategory::one:
        return forms.one.value_or(forms.other);
    case PluralCategory::two:
        // None of these rules yields two; this branch falls back to few before other.
        return forms.two ? *forms.two : forms.few.value_or(forms.other);
    case PluralCategory::few:
        return forms.few.value_or(forms.other);
    case PluralCategory::many:
        return forms.many.value_or(forms.other);
    case PluralCategory::other:
        break;
    }
    return forms.other;
}

} // namespace ovra::intl
