/*
 * Implements the process-wide message lookup over one static state. addLocale fills the catalogue
 * table and clears the one-entry cache. catalogueFor resolves a name through verifiedLocale and
 * caches the answer. lookup and its wrappers use the catalogue of the current locale name and fall
 * back to the caller's default text at every miss.
 */
#include "l10n/message_lookup.h"

#include <algorithm>

#include "l10n/locale_names.h"

namespace ovra::intl {
namespace {

// The process-wide lookup state. Touched on the user-interface thread only.
struct LookupState
{
    std::optional<QString> currentLocale;
    bool initialized = false;
    // A registration stores the same pointer under the name and under its canonical form, so one
    // catalogue can sit under two keys.
    QHash<QString, const MessageCatalogue *> catalogues; // by registered and canonical name
    // The last locale name looked up and the catalogue found for it (none included).
    std::optional<QString> cachedLocale;
    // Meaningful only while cachedLocale is set; a cached null means that the name reached no
    // catalogue.
    const MessageCatalogue *cachedCatalogue = nullptr;
};

LookupState &state()
{
    static LookupState s;
    return s;
}

} // namespace

QString MessageArg::text() const
{
    if (const auto *number = std::get_if<qint64>(&m_value))
        return QString::number(*number);
    return std::get<QString>(m_value);
}

qint64 MessageArg::number() const
{
    if (const auto *number = std::get_if<qint64>(&m_value))
        return *number;
    // A text that is not a whole decimal number gives 0, which is what toLongLong returns on
    // failure.
    return std::get<QString>(m_value).toLongLong();
}

std::optional<QString> MessageCatalogue::lookupMessage(const std::optional<QString> &defaultText,
                                                       const QString &key,
                                                       const MessageArgs &args) const
{
    const QString &name = key.isEmpty() ? defaultText.value_or(QString()) : key;
    const MessageMap &map = messageMap();
    const auto it = map.constFind(name);
    if (it == map.constEnd())
        return defaultText;
    // A caller passing other arguments than the message takes gets its default, not a crash.
    if (it->arity != args.size())
        return defaultText;
    return it->call ? it->call(args) : it->text;
}

QStringList MessageCatalogue::keys() const
{
    QStringList result = messageMap().keys();
    std::sort(result.begin(), result.end());
    return result;
}

qsizetype MessageCatalogue::arity(const QString &key) const
{
    const auto it = messageMap().constFind(key);
    return it == messageMap().constEnd() ? -1 : it->arity;
}

QString currentLocale()
{
    auto &s = state();
    // The default is stored on first read, so later reads agree even before setCurrentLocale is
    // called.
    if (!s.currentLocale)
        s.currentLocale = QStringLiteral("en_US");
    return *s.currentLocale;
}

void setCurrentLocale(const QString &name)
{
    state().currentLocale = name;
}

bool isLookupInitialized()
{
    return state().initialized;
}

void initializeLookup()
{
    state().initialized = true;
}

bool isLocaleRegistered(const QString &name)
{
    return state().catalogues.contains(name);
}

QStringList registeredLocales()
{
    QStringList names = state().catalogues.keys();
    std::sort(names.begin(), names.end());
    return names;
}

void addLocale(const QString &name, const CatalogueFinder &finder)
{
    auto &s = state();
    // The finder is not consulted again for a name already present, even if it would now give
    // another catalogue.
    if (s.catalogues.contains(name))
        return;
    const QString canonical = l10n::canonicalizedLocale(name);
    const MessageCatalogue *catalogue = finder(canonical);
    if (!catalogue)
        return;
    s.catalogues.insert(name, catalogue);
    s.catalogues.insert(canonical, catalogue);
    // Any cached answer may now reach the new catalogue through a fallback form, not only one
    // cached under this very name.
    s.cachedLocale.reset();
    s.cachedCatalogue = nullptr;
}

const MessageCatalogue *catalogueFor(const QString &localeName)
{
    auto &s = state();
    // The cache is keyed by the exact name; any other spelling of the same locale resolves anew
    // and replaces the cached entry.
    if (s.cachedLocale == localeName)
        return s.cachedCatalogue;
    const auto verified = l10n::verifiedLocale(
        localeName, [&s](const QString &name) { return s.catalogues.contains(name); });
    // When no form is known, the raw name is looked up and finds nothing, since verification has
    // already tested it.
    const MessageCatalogue *catalogue = s.catalogues.value(verified.value_or(localeName), nullptr);
    s.cachedLocale = localeName;
    s.cachedCatalogue = catalogue;
    return catalogue;
}

std::optional<QString> lookup(const std::optional<QString> &defaultText, const QString &key,
                              const MessageArgs &args)
{
    if (!state().initialized)
        return defaultText;
    const MessageCatalogue *catalogue = catalogueFor(currentLocale());
    if (!catalogue)
        return defaultText;
    return catalogue->lookupMessage(defaultText, key, args);
}

QString message(const QString &defaultText, const QString &key, const MessageArgs &args)
{
    return lookup(defaultText, key, args).value_or(defaultText);
}

QString pluralMessage(qint64 count, const QString &key, const PluralForms &englishForms)
{
    // The count is the only argument, so only catalogue entries taking exactly one argument
    // answer; otherwise the English forms are chosen under the current locale's rules.
    if (auto text = lookup(std::nullopt, key, {MessageArg(count)}))
        return *text;
    return selectPlural(count, currentLocale(), englishForms);
}

} // namespace ovra::intl
