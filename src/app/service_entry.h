#pragma once

#include <qcoro/qcorotask.h>

namespace ovra {

class CoreRun;

// The headless entry: loads the stored settings into the run's store, starts the core and has it
// run the current profile with TUN off, without any window. Needs a running Qt application
// object; the run must outlive the configuration request it starts.
QCoro::Task<> runHeadlessService(CoreRun &run, int version);

} // namespace ovra
