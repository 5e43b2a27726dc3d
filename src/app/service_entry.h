#pragma once

#include <qcoro/qcorotask.h>

namespace ovra {

class GlobalState;

// The headless entry: loads the stored settings, starts the core and has it run the current
// profile with TUN off, without any window. A host process may call it by name; the program's
// own start-up never does. Needs a running Qt application object.
QCoro::Task<> runHeadlessService(GlobalState &state, int version);
// The same over the process-wide global state and the system's version number.
QCoro::Task<> _service();

} // namespace ovra
