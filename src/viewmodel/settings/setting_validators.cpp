/*
 * Checks the settings dialogs' text fields and answers the localized message to show, or none when
 * the text passes. Every number check goes through parseWholeNumber, which first admits only ASCII
 * digits with at most one leading sign, then lets toLongLong refuse values beyond 64 bits.
 * validatePort applies its rules in this order: emptiness, number, the zero exception, range, then
 * duplicates across the five fields, so the first rule that fails picks the message.
 */
#include "viewmodel/settings/setting_validators.h"

#include "common/string_ext.h"
#include "l10n/app_localizations.h"

namespace ovra {

std::optional<qint64> parseWholeNumber(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    // Only a sign and decimal digits: toLongLong alone would also take a sign after blanks.
    for (qsizetype i = 0; i < trimmed.size(); ++i) {
        const QChar c = trimmed.at(i);
        // The code-point test keeps out other scripts' digits, which QChar::isDigit also accepts.
        if (c.isDigit() && c.unicode() < 128)
            continue;
        // A lone "+" or "-" fails here, because the size check requires at least one more
        // character after the sign.
        if (i == 0 && (c == u'-' || c == u'+') && trimmed.size() > 1)
            continue;
        return std::nullopt;
    }
    bool ok = false;
    const qint64 value = trimmed.toLongLong(&ok, 10);
    if (!ok)
        return std::nullopt;
    return value;
}

std::optional<QString> validateNotEmpty(const QString &text, const QString &label)
{
    if (text.isEmpty())
        return appLocalizations.emptyTip(label);
    return std::nullopt;
}

std::optional<QString> validateKeepAliveInterval(const QString &text)
{
    const QString label = appLocalizations.interval();
    if (text.isEmpty())
        return appLocalizations.emptyTip(label);
    if (!parseWholeNumber(text))
        return appLocalizations.numberTip(label);
    return std::nullopt;
}

std::optional<QString> validateTestUrl(const QString &text)
{
    const QString label = appLocalizations.testUrl();
    if (text.isEmpty())
        return appLocalizations.emptyTip(label);
    if (!StringExtension::isUrl(text))
        return appLocalizations.urlTip(label);
    return std::nullopt;
}

QString portFieldLabel(PortField field)
{
    switch (field) {
    case PortField::mixedPort:
        return appLocalizations.mixedPort();
    case PortField::port:
        return appLocalizations.port();
    case PortField::socksPort:
        return appLocalizations.socksPort();
    case PortField::redirPort:
        return appLocalizations.redirPort();
    case PortField::tproxyPort:
        return appLocalizations.tproxyPort();
    }
    return {};
}

std::optional<QString> validatePort(PortField field, const PortTexts &texts)
{
    const QString label = portFieldLabel(field);
    // The enum's order doubles as the index into the five texts, so PortField and PortTexts must
    // list the fields in the same order.
    const QString &text = texts[std::size_t(field)];
    if (text.isEmpty())
        return appLocalizations.emptyTip(label);
    const std::optional<qint64> number = parseWholeNumber(text);
    if (!number)
        return appLocalizations.numberTip(label);
    // Zero skips the range and conflict checks for every field but the mixed port. A mixed port of
    // 0 goes on to the range check and gets the port tip.
    if (*number == 0 && field != PortField::mixedPort)
        return std::nullopt;
    if (*number < kMinPort || *number > kMaxPort)
        return appLocalizations.portTip(label);
    for (int i = 0; i < kPortFieldCount; ++i) {
        if (i == int(field))
            continue;
        // A text that is empty or not a number parses to none and so never equals this field's
        // number. "07890" beside "7890" both parse to 7890 and conflict.
        if (parseWholeNumber(texts[std::size_t(i)]) == number)
            return appLocalizations.portConflictTip();
    }
    return std::nullopt;
}

} // namespace ovra
