#pragma once

#include <cstdint>
#include <optional>

#include <QDateTime>
#include <QString>

#include "model/record.h"

namespace ovra {

// A point in time kept to the microsecond and shown as local wall-clock time. Stored profiles
// carry such times as ISO 8601 text without a zone ("2024-05-01T12:34:56.123456").
struct LocalDateTime
{
    std::int64_t microsecondsSinceEpoch = 0;

    bool operator==(const LocalDateTime &) const = default;
    auto operator<=>(const LocalDateTime &) const = default;

    static LocalDateTime now();
    static LocalDateTime fromQDateTime(const QDateTime &time);
    // Milliseconds precision, in local time.
    QDateTime toQDateTime() const;
    std::int64_t millisecondsSinceEpoch() const;

    // Local wall-clock time: milliseconds always, microseconds only when there are any.
    QString toIsoString() const;
    // A text without zone is local time; one ending in "Z" or an offset is that instant.
    static std::optional<LocalDateTime> parse(const QString &text);
};

// An ISO 8601 date-time as a QDateTime: UTC when the text carries "Z" or an offset, else local.
// Fractions beyond milliseconds are dropped.
std::optional<QDateTime> parseIsoDateTime(const QString &text);

template <> struct JsonCodec<LocalDateTime>
{
    static LocalDateTime read(const Json &j);
    static Json write(const LocalDateTime &v) { return v.toIsoString().toStdString(); }
    static std::size_t hash(const LocalDateTime &v)
    {
        return std::hash<std::int64_t>{}(v.microsecondsSinceEpoch);
    }
    static QString text(const LocalDateTime &v) { return v.toIsoString(); }
};

// A date the text pattern allows but this type cannot hold (years past about 292,000) reads as
// no date rather than failing the record around it.
template <> struct JsonCodec<std::optional<LocalDateTime>>
{
    using Codec = JsonCodec<LocalDateTime>;
    static std::optional<LocalDateTime> read(const Json &j);
    static Json write(const std::optional<LocalDateTime> &v)
    {
        return v ? Codec::write(*v) : Json();
    }
    static std::size_t hash(const std::optional<LocalDateTime> &v)
    {
        return v ? hashCombine(1, Codec::hash(*v)) : 0x6e6f6e65;
    }
    static QString text(const std::optional<LocalDateTime> &v)
    {
        return v ? Codec::text(*v) : QStringLiteral("null");
    }
};

template <> struct JsonCodec<QDateTime>
{
    static QDateTime read(const Json &j);
    static Json write(const QDateTime &v);
    static std::size_t hash(const QDateTime &v)
    {
        return std::hash<qint64>{}(v.toMSecsSinceEpoch());
    }
    static QString text(const QDateTime &v) { return v.toString(Qt::ISODateWithMs); }
};

} // namespace ovra
