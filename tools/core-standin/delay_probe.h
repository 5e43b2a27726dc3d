#pragma once

#include <functional>

#include <QObject>
#include <QString>

#include "faults.h"

namespace ovra::standin {

// Whether a host is this machine's loopback (an address in 127.0.0.0/8 or ::1, or localhost).
bool isLoopbackHost(const QString &host);

// Times a TCP connect to host:port, given up after limit. Calls done once with the delay in
// milliseconds (at least 1) or -1 on failure. Hosts other than loopback are dialled only when
// dialAny is set; otherwise they fail at once, so that tests never send traffic off the machine.
void probeDelay(const QString &host, int port, Millis limit, bool dialAny, QObject *context,
                std::function<void(int)> done);

} // namespace ovra::standin
