#pragma once

#include <QString>

namespace ovra {

// Appends "<local time> <text>" to the start-up log, a plain-text file that survives a failed
// start. The file is emptied first when it has grown past kBootLogLimit bytes. Never raises.
void bootLog(const QString &text);

inline constexpr qint64 kBootLogLimit = 262144;

// The start-up log "ovra_startup.log" in a per-user folder: the user's temporary folder on
// Windows, the user's state folder ($XDG_STATE_HOME/ovra) elsewhere, because the shared /tmp
// would let another user plant a link there.
QString bootLogPath();

// The line's time stamp: local ISO 8601 time with milliseconds, and microseconds only when they
// are not zero ("2025-01-31T09:05:07.120" or "2025-01-31T09:05:07.120450").
QString bootLogTime(qint64 microsecondsSinceEpoch);

namespace test {
// Points the start-up log at another file (empty: back to the default).
void setBootLogPath(const QString &path);
} // namespace test

} // namespace ovra
