#pragma once

#include <QString>

#include "model/enums.h"
#include "model/record.h"

namespace ovra {

// One log line of the core or of the program itself.
struct Log
{
    LogLevel logLevel = LogLevel::info;
    QString payload;
    // Local time the line arrived, "YYYY-MM-DD HH:MM:SS".
    QString dateTime;

    OVRA_RECORD_DECLARE_BASE(Log)
    static auto fields()
    {
        return std::tuple{field("LogLevel", &Log::logLevel).named("logLevel"),
                          field("Payload", &Log::payload).named("payload"),
                          field("dateTime", &Log::dateTime)};
    }

    // The core's lines carry no time of their own: whatever "dateTime" holds is replaced by the
    // time of reading.
    static Log fromJson(const Json &json);

    // One of the program's own lines, at level info, stamped now.
    static Log app(const QString &payload);

    static QString currentDateTime();
};

} // namespace ovra
