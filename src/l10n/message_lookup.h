#pragma once

#include <functional>
#include <optional>
#include <variant>

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include "l10n/plural_rules.h"

// The message library: message catalogues, the process-wide lookup that answers under the
// current locale name, and plural selection. Used on the user-interface thread only.

namespace ovra::intl {

// One argument of a message: a text, inserted as it stands, or a whole number, inserted in plain
// decimal digits.
class MessageArg
{
public:
    MessageArg(const QString &text)
        : m_value(text)
    {}
    MessageArg(const char16_t *text)
        : m_value(QString::fromUtf16(text))
    {}
    MessageArg(qint64 number)
        : m_value(number)
    {}
    MessageArg(int number)
        : m_value(qint64(number))
    {}

    bool isNumber() const { return std::holds_alternative<qint64>(m_value); }
    QString text() const;
    // The number; a text argument gives its decimal value, or 0 when it is none.
    qint64 number() const;

private:
    std::variant<QString, qint64> m_value;
};

using MessageArgs = QList<MessageArg>;

// The messages of one locale: each key maps to a fixed text or to a function of the key's
// arguments. A catalogue never changes after it is built.
class MessageCatalogue
{
public:
    struct Message
    {
        QString text;
        QString (*call)(const MessageArgs &) = nullptr;
        qsizetype arity = 0;

        static Message simple(const QString &text) { return {text, nullptr, 0}; }
        static Message function(QString (*call)(const MessageArgs &), qsizetype arity)
        {
            return {QString(), call, arity};
        }
    };
    using MessageMap = QHash<QString, Message>;

    virtual ~MessageCatalogue() = default;

    virtual QString localeName() const = 0;
    virtual const MessageMap &messageMap() const = 0;
    QString toString() const { return localeName(); }

    // The message under the key called with the arguments. An empty key takes the default text
    // as key (a lookup by name). A missing key, or arguments that the message does not take,
    // give the default text (none when the caller gave none).
    std::optional<QString> lookupMessage(const std::optional<QString> &defaultText,
                                         const QString &key, const MessageArgs &args) const;

    // Every key, in code-unit order, and the number of arguments of one (-1 when missing).
    QStringList keys() const;
    qsizetype arity(const QString &key) const;
};

using CatalogueFinder = std::function<const MessageCatalogue *(const QString &localeName)>;

// The current locale name. Reading it while unset makes it "en_US".
QString currentLocale();
void setCurrentLocale(const QString &name);

// Until the first registration the lookup answers every call with the caller's default text;
// `initializeLookup` replaces that by the lookup over the registered catalogues, once.
bool isLookupInitialized();
void initializeLookup();

// Registers the catalogue that the finder gives for the name's canonical form, under the name and
// under its canonical form. A name already registered is left alone.
void addLocale(const QString &name, const CatalogueFinder &finder);
bool isLocaleRegistered(const QString &name);
// The names registered so far, in code-unit order.
QStringList registeredLocales();

// The catalogue that serves a locale name (by the name's verified form), or none.
const MessageCatalogue *catalogueFor(const QString &localeName);

// The answer of the catalogue that serves the current locale name; the default text when none
// does or the catalogue lacks the key.
std::optional<QString> lookup(const std::optional<QString> &defaultText, const QString &key,
                              const MessageArgs &args = {});

// A message with a default text: never fails and never gives none.
QString message(const QString &defaultText, const QString &key, const MessageArgs &args = {});

// A plural message: the catalogue's form for the count, or the given English forms chosen by the
// plural rules of the current locale.
QString pluralMessage(qint64 count, const QString &key, const PluralForms &englishForms);

} // namespace ovra::intl
