/*
 * Parses a subscription-userinfo header into a SubscriptionInfo. The header is split on ';' and
 * each item on '='. `parseHeaderInteger` reads each value, and the four known keys are taken from
 * the resulting map, with 0 for any that are missing or unreadable.
 */
#include "model/subscription_info.h"

#include <limits>

#include <QHash>
#include <QStringList>

namespace ovra {

std::optional<std::int64_t> parseHeaderInteger(QStringView text)
{
    text = text.trimmed();
    bool negative = false;
    if (!text.isEmpty() && (text.front() == u'+' || text.front() == u'-')) {
        negative = text.front() == u'-';
        text = text.mid(1);
    }
    int base = 10;
    // A digit must follow "0x": a bare "0x" stays decimal and fails at 'x'.
    if (text.size() > 2 && text[0] == u'0' && (text[1] == u'x' || text[1] == u'X')) {
        base = 16;
        text = text.mid(2);
    }
    if (text.isEmpty())
        return std::nullopt;

    // Accumulate as a negative number so the most negative value still fits.
    constexpr std::int64_t min = std::numeric_limits<std::int64_t>::min();
    std::int64_t value = 0;
    for (const QChar c : text) {
        int digit = -1;
        const char16_t u = c.unicode();
        if (u >= u'0' && u <= u'9')
            digit = u - u'0';
        else if (base == 16 && u >= u'a' && u <= u'f')
            digit = u - u'a' + 10;
        else if (base == 16 && u >= u'A' && u <= u'F')
            digit = u - u'A' + 10;
        if (digit < 0)
            return std::nullopt;
        // Checks value * base - digit >= min before computing it; for base 10 and digit 8 the
        // bound is -922337203685477580, which still reaches exactly min.
        if (value < (min + digit) / base)
            return std::nullopt;
        value = value * base - digit;
    }
    if (negative)
        return value;
    // "9223372036854775808" accumulates to min, which has no positive counterpart, so it fails
    // while "-9223372036854775808" succeeds.
    if (value == min)
        return std::nullopt;
    return -value;
}

SubscriptionInfo SubscriptionInfo::formHString(const std::optional<QString> &header)
{
    if (!header)
        return {};
    QHash<QString, std::optional<std::int64_t>> items;
    const QStringList parts = header->split(QLatin1Char(';'));
    for (const QString &part : parts) {
        const QStringList pieces = part.trimmed().split(QLatin1Char('='));
        // An item without "=" is a key with no value; a third piece is ignored.
        items.insert(pieces.at(0),
                     pieces.size() > 1 ? parseHeaderInteger(pieces.at(1)) : std::nullopt);
    }
    const auto get = [&items](const char *key) {
        return items.value(QString::fromLatin1(key)).value_or(0);
    };
    return SubscriptionInfo{get("upload"), get("download"), get("total"), get("expire")};
}

OVRA_RECORD_DEFINE(SubscriptionInfo)

} // namespace ovra
