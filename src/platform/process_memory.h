#pragma once

#include <QtGlobal>

namespace ovra {

// The resident memory of the program's own process in bytes (the dashboard's memory card);
// 0 when the system does not say. Implemented per platform.
qint64 residentMemoryBytes();

} // namespace ovra
