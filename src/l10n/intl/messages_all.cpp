/*
 * Keeps the table of built-in catalogues by exact name and registers one of them with the message
 * lookup. initializeMessages fits the requested name to the catalogue list and turns the lookup on
 * once. It then registers findGeneratedMessagesFor, which the lookup calls with the canonical name
 * and which verifies that name again against findExact.
 */
#include "l10n/intl/messages_all.h"

#include "l10n/intl/messages_en.h"
#include "l10n/intl/messages_ja.h"
#include "l10n/intl/messages_ru.h"
#include "l10n/intl/messages_zh_CN.h"
#include "l10n/locale_names.h"

namespace ovra::l10n {

const QStringList &deferredLibraries()
{
    static const QStringList names{QStringLiteral("en"), QStringLiteral("ja"), QStringLiteral("ru"),
                                   QStringLiteral("zh_CN")};
    return names;
}

const intl::MessageCatalogue *findExact(const QString &localeName)
{
    if (localeName == u"en")
        return &messages_en::messages();
    if (localeName == u"ja")
        return &messages_ja::messages();
    if (localeName == u"ru")
        return &messages_ru::messages();
    if (localeName == u"zh_CN")
        return &messages_zh_CN::messages();
    return nullptr;
}

bool messagesExistFor(const QString &localeName)
{
    // An exception while obtaining a catalogue counts as no catalogue, so verification moves on to
    // the next form of the name.
    try {
        return findExact(localeName) != nullptr;
    } catch (...) {
        return false;
    }
}

const intl::MessageCatalogue *findGeneratedMessagesFor(const QString &localeName)
{
    const auto actual = verifiedLocale(localeName, messagesExistFor);
    return actual ? findExact(*actual) : nullptr;
}

bool initializeMessages(const QString &localeName)
{
    // "en_US" is not in the list; its canonical form is the same, and then its language "en" is,
    // so "en" is registered.
    const auto available = verifiedLocale(
        localeName, [](const QString &name) { return deferredLibraries().contains(name); });
    if (!available)
        return false;
    // The catalogues are part of the program: there is nothing to load before registering.
    if (!intl::isLookupInitialized())
        intl::initializeLookup();
    intl::addLocale(*available, findGeneratedMessagesFor);
    return true;
}

} // namespace ovra::l10n
