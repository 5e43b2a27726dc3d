// Loading of the message accessor; its text operations are generated from messages.json.
#include "l10n/app_localizations.h"

#include <QLocale>

#include "l10n/intl/messages_all.h"
#include "l10n/message_lookup.h"
#include "l10n/qt_translations.h"

namespace ovra {
namespace {

std::shared_ptr<const AppLocalizations> &currentInstance()
{
    static std::shared_ptr<const AppLocalizations> instance;
    return instance;
}

} // namespace

std::shared_ptr<const AppLocalizations> AppLocalizations::load(const l10n::Locale &locale)
{
    const QString name = l10n::localeNameForLoad(locale);
    l10n::initializeMessages(name);
    // The requested name becomes current, not the catalogue's: "en_US" stays "en_US" and still
    // reaches the English catalogue through its language.
    intl::setCurrentLocale(name);
    // Dates and numbers formatted without a locale of their own follow the same name.
    QLocale::setDefault(QLocale(name));
    const intl::MessageCatalogue *serving = intl::catalogueFor(name);
    l10n::QtTranslations::follow(serving ? serving->localeName() : QString());
    auto instance = std::make_shared<const AppLocalizations>();
    currentInstance() = instance;
    return instance;
}

std::shared_ptr<const AppLocalizations> AppLocalizations::current()
{
    return currentInstance();
}

QString AppLocalizations::byName(const QString &name) const
{
    return intl::lookup(name, QString()).value_or(name);
}

} // namespace ovra
