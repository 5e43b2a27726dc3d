#pragma once

#include <functional>

#include <QDateTime>
#include <QString>

// Dates as the views write them. The texts use the time in the zone it is held in, without
// conversion.

namespace ovra {

// How long ago something happened, in the largest unit that fits.
enum class AgeUnit
{
    justNow,
    minutes,
    hours,
    days,
    months,
    years
};

struct Age
{
    AgeUnit unit = AgeUnit::justNow;
    qint64 count = 0;

    bool operator==(const Age &) const = default;
};

// The localised text of an age ("3 days ago", "Just now"); the localisation layer supplies it.
using AgeTexts = std::function<QString(AgeUnit unit, qint64 count)>;

struct DateTimeExtension
{
    // YYYY-MM-DD
    static QString show(const QDateTime &time);
    // YYYY-MM-DD HH:MM:SS
    static QString showFull(const QDateTime &time);
    static bool isBeforeNow(const QDateTime &time,
                            const QDateTime &now = QDateTime::currentDateTime());

    // Years from 365 days, months from 30 days, then days, hours, minutes; under a minute, and
    // any time in the future, is "just now".
    static Age lastUpdateAge(const QDateTime &time,
                             const QDateTime &now = QDateTime::currentDateTime());
    static QString lastUpdateTimeDesc(const QDateTime &time, const AgeTexts &texts,
                                      const QDateTime &now = QDateTime::currentDateTime());
};

} // namespace ovra
