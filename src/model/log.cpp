/*
 * Builds log lines either from the core's JSON or from the program's own text, and stamps each
 * with the local time, as text, at the moment it is made.
 */
#include "model/log.h"

#include <QDateTime>

namespace ovra {

QString Log::currentDateTime()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

Log Log::fromJson(const Json &json)
{
    Log log = readRecord<Log>(json);
    log.dateTime = currentDateTime();
    return log;
}

Log Log::app(const QString &payload)
{
    return Log{LogLevel::info, payload, currentDateTime()};
}

OVRA_RECORD_DEFINE_BASE(Log)

} // namespace ovra
