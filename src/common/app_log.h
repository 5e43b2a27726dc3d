#pragma once

#include <functional>

#include <QString>

// The application log. Every line goes to the debug output as "[APP] <text>" and to the sink
// that the services layer installs (the in-app log list); before that, to the debug output only.
// Never pass a token, a password or a URL's query: log scheme, host and path.

namespace ovra {

// Same members, in the same order, as the log level of the core's log lines.
enum class AppLogLevel
{
    debug,
    info,
    warning,
    error,
    silent
};

// Receives the level and the whole line, prefix included.
using AppLogSink = std::function<void(AppLogLevel level, const QString &line)>;

void appLog(AppLogLevel level, const QString &text);
inline void appLog(const QString &text)
{
    appLog(AppLogLevel::info, text);
}

// Installs the sink (an empty function removes it) and returns the one installed before.
AppLogSink setAppLogSink(AppLogSink sink);

} // namespace ovra
