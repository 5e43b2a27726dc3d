/*
 * Converts between LocalDateTime's microsecond count, QDateTime and ISO 8601 text. One regex
 * reader parses the text into a QDateTime holding whole milliseconds plus the leftover
 * microseconds. LocalDateTime::parse folds both into 64-bit microseconds and refuses results that
 * overflow, while parseIsoDateTime keeps only the QDateTime. The JSON codecs read text through
 * these and turn a failed parse into a JsonTypeError quoting the text.
 */
#include "model/local_date_time.h"

#include <QRegularExpression>
#include <QtNumeric>
#include <QTimeZone>

namespace ovra {

namespace {

// Rounds toward negative infinity: floorDiv(-1500, 1000) is -2 where / gives -1, so a time 1.5 ms
// before the epoch falls in millisecond -2 and its leftover microseconds stay non-negative.
std::int64_t floorDiv(std::int64_t a, std::int64_t b)
{
    const std::int64_t q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

struct ParsedIso
{
    QDateTime time;      // whole milliseconds
    int extraMicros = 0; // the microseconds beyond them
};

std::optional<ParsedIso> parseIso(const QString &text)
{
    // Accepts a signed 4 to 6 digit year, 'T' or a space, optional seconds and fraction (dot or
    // comma), and an optional zone of Z, ±hh, ±hhmm or ±hh:mm, possibly after spaces.
    static const QRegularExpression pattern(
        QStringLiteral(R"(^([+-]?\d{4,6})-(\d\d)-(\d\d)[T ](\d\d):(\d\d)(?::(\d\d)(?:[.,](\d+))?)?)"
                       R"(\s*(Z|z|[+-]\d\d(?::?\d\d)?)?$)"));
    const auto match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const QDate date(match.captured(1).toInt(), match.captured(2).toInt(),
                     match.captured(3).toInt());
    QString fraction = match.captured(7);
    // Pads or cuts the fraction to six digits: "5" gives 500000 µs; "1234567" gives 123456 µs,
    // split below into 123 ms and 456 extra µs.
    fraction = fraction.left(6).leftJustified(6, u'0');
    const int micros = fraction.toInt();
    const QTime time(match.captured(4).toInt(), match.captured(5).toInt(),
                     match.captured(6).toInt(), micros / 1000);
    if (!date.isValid() || !time.isValid())
        return std::nullopt;

    const QString zone = match.captured(8);
    QDateTime result;
    if (zone.isEmpty()) {
        result = QDateTime(date, time, Qt::LocalTime);
    } else if (zone.compare(QStringLiteral("z"), Qt::CaseInsensitive) == 0) {
        result = QDateTime(date, time, Qt::UTC);
    } else {
        const int sign = zone.front() == u'-' ? -1 : 1;
        const QString digits = zone.mid(1).remove(u':');
        const int hours = digits.left(2).toInt();
        const int minutes = digits.size() > 2 ? digits.mid(2, 2).toInt() : 0;
        // "+05:30" gives digits "0530", hours 5 and minutes 30, an offset of 19800 s; the instant
        // is then held in UTC.
        result = QDateTime(date, time, QTimeZone(sign * (hours * 3600 + minutes * 60))).toUTC();
    }
    if (!result.isValid())
        return std::nullopt;
    return ParsedIso{result, micros % 1000};
}

// The pattern allows years far beyond what microseconds in 64 bits can hold: none for those.
std::optional<LocalDateTime> inRange(const ParsedIso &parsed)
{
    qint64 micros = 0;
    if (qMulOverflow(parsed.time.toMSecsSinceEpoch(), qint64(1000), &micros) ||
        qAddOverflow(micros, qint64(parsed.extraMicros), &micros))
        return std::nullopt;
    return LocalDateTime{micros};
}

std::string invalidText(const QString &text)
{
    return "invalid date-time \"" + text.toStdString() + "\"";
}

} // namespace

LocalDateTime LocalDateTime::now()
{
    return fromQDateTime(QDateTime::currentDateTime());
}

LocalDateTime LocalDateTime::fromQDateTime(const QDateTime &time)
{
    return LocalDateTime{time.toMSecsSinceEpoch() * 1000};
}

QDateTime LocalDateTime::toQDateTime() const
{
    return QDateTime::fromMSecsSinceEpoch(millisecondsSinceEpoch(), Qt::LocalTime);
}

std::int64_t LocalDateTime::millisecondsSinceEpoch() const
{
    return floorDiv(microsecondsSinceEpoch, 1000);
}

QString LocalDateTime::toIsoString() const
{
    QString text = toQDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    // The leftover is 0 to 999 because of floorDiv: -1 µs gives millisecond -1 and 999 here, shown
    // as ".999999".
    const std::int64_t micros = microsecondsSinceEpoch - millisecondsSinceEpoch() * 1000;
    if (micros != 0)
        text += QStringLiteral("%1").arg(micros, 3, 10, QLatin1Char('0'));
    return text;
}

std::optional<LocalDateTime> LocalDateTime::parse(const QString &text)
{
    const auto parsed = parseIso(text);
    if (!parsed)
        return std::nullopt;
    return inRange(*parsed);
}

std::optional<QDateTime> parseIsoDateTime(const QString &text)
{
    const auto parsed = parseIso(text);
    if (!parsed)
        return std::nullopt;
    return parsed->time;
}

LocalDateTime JsonCodec<LocalDateTime>::read(const Json &j)
{
    const QString text = JsonCodec<QString>::read(j);
    const auto parsed = LocalDateTime::parse(text);
    if (!parsed)
        throw JsonTypeError({}, invalidText(text));
    return *parsed;
}

std::optional<LocalDateTime> JsonCodec<std::optional<LocalDateTime>>::read(const Json &j)
{
    if (j.is_null())
        return std::nullopt;
    const QString text = JsonCodec<QString>::read(j);
    // parseIso and inRange are called separately, so a malformed text throws while a well-formed
    // but unrepresentable one yields nothing.
    const auto parsed = parseIso(text);
    if (!parsed)
        throw JsonTypeError({}, invalidText(text));
    return inRange(*parsed);
}

QDateTime JsonCodec<QDateTime>::read(const Json &j)
{
    const QString text = JsonCodec<QString>::read(j);
    const auto parsed = parseIsoDateTime(text);
    if (!parsed)
        throw JsonTypeError({}, invalidText(text));
    return *parsed;
}

Json JsonCodec<QDateTime>::write(const QDateTime &v)
{
    return v.toString(Qt::ISODateWithMs).toStdString();
}

} // namespace ovra
