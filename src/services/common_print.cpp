/*
 * Maps the model's LogLevel onto the app log's AppLogLevel and back. CommonPrint::log writes
 * through appLog, and setLogReceiver installs a sink that turns each app log line into a Log entry
 * handed to the caller's function.
 */
#include "services/common_print.h"

#include "common/app_log.h"

namespace ovra {
namespace {

AppLogLevel toAppLevel(LogLevel level)
{
    switch (level) {
    case LogLevel::debug:
        return AppLogLevel::debug;
    case LogLevel::info:
        return AppLogLevel::info;
    case LogLevel::warning:
        return AppLogLevel::warning;
    case LogLevel::error:
        return AppLogLevel::error;
    case LogLevel::silent:
        return AppLogLevel::silent;
    }
    // Reached only for a value outside the enumerators; such a value is logged as info.
    return AppLogLevel::info;
}

LogLevel toLogLevel(AppLogLevel level)
{
    switch (level) {
    case AppLogLevel::debug:
        return LogLevel::debug;
    case AppLogLevel::info:
        return LogLevel::info;
    case AppLogLevel::warning:
        return LogLevel::warning;
    case AppLogLevel::error:
        return LogLevel::error;
    case AppLogLevel::silent:
        return LogLevel::silent;
    }
    // The same fallback in reverse: an unknown app level becomes info.
    return LogLevel::info;
}

} // namespace

void CommonPrint::log(const QString &text, LogLevel logLevel) const
{
    appLog(toAppLevel(logLevel), text);
}

void CommonPrint::setLogReceiver(std::function<void(const Log &)> addLog)
{
    if (!addLog) {
        setAppLogSink({});
        return;
    }
    // The receiver is moved into the sink, which owns it from then on.
    setAppLogSink([addLog = std::move(addLog)](AppLogLevel level, const QString &line) {
        Log entry = Log::app(line);
        entry.logLevel = toLogLevel(level);
        addLog(entry);
    });
}

const CommonPrint &commonPrint()
{
    static const CommonPrint instance;
    return instance;
}

QString logUrl(const QUrl &url)
{
    // Dropping user info, query and fragment keeps any credentials or tokens carried there out of
    // the log.
    return url.adjusted(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment)
        .toString(QUrl::FullyEncoded);
}

} // namespace ovra
