#pragma once

#include <QString>
#include <QStringList>

#include "l10n/message_lookup.h"

// The catalogue registry: which locale names have a catalogue, and their registration with the
// process-wide message lookup.

namespace ovra::l10n {

// The names that have a catalogue, in order: "en", "ja", "ru", "zh_CN".
const QStringList &deferredLibraries();

// Registers the catalogue that the name reaches (through its verified form) and answers true;
// false, with nothing changed, when it reaches none. Completes before it returns.
bool initializeMessages(const QString &localeName);

// The catalogue of exactly that name, or none; creates it on its first request.
const intl::MessageCatalogue *findExact(const QString &localeName);
// Whether `findExact` gives a catalogue for the name; any error while obtaining one counts as no.
bool messagesExistFor(const QString &localeName);
// The catalogue for the name's verified form, or none.
const intl::MessageCatalogue *findGeneratedMessagesFor(const QString &localeName);

} // namespace ovra::l10n
