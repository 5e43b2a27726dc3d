/*
 * Writes QDateTime values with fixed patterns and reduces the time from one instant to now to a
 * single unit and count. A text function supplied by the caller turns that unit and count into the
 * displayed text.
 */
#include "common/date_time_ext.h"

namespace ovra {

QString DateTimeExtension::show(const QDateTime &time)
{
    return time.toString(QStringLiteral("yyyy-MM-dd"));
}

QString DateTimeExtension::showFull(const QDateTime &time)
{
    return time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

bool DateTimeExtension::isBeforeNow(const QDateTime &time, const QDateTime &now)
{
    return time < now;
}

Age DateTimeExtension::lastUpdateAge(const QDateTime &time, const QDateTime &now)
{
    // Whole units, truncated toward zero.
    const qint64 ms = time.msecsTo(now);
    const qint64 days = ms / 86'400'000;
    const qint64 hours = ms / 3'600'000;
    const qint64 minutes = ms / 60'000;
    // The checks run from the largest unit down, so 400 days gives 1 year and 364 days gives 12
    // months.
    if (days >= 365)
        return {AgeUnit::years, days / 365};
    if (days >= 30)
        return {AgeUnit::months, days / 30};
    if (days >= 1)
        return {AgeUnit::days, days};
    if (hours >= 1)
        return {AgeUnit::hours, hours};
    // A future time has a negative ms, so no check above matches and this one does.
    if (minutes < 1)
        return {AgeUnit::justNow, 0};
    return {AgeUnit::minutes, minutes};
}

QString DateTimeExtension::lastUpdateTimeDesc(const QDateTime &time, const AgeTexts &texts,
                                              const QDateTime &now)
{
    const Age age = lastUpdateAge(time, now);
    // An empty texts function throws std::bad_function_call.
    return texts(age.unit, age.count);
}

} // namespace ovra
