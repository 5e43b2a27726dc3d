#pragma once

#include "common/enum_table.h"

namespace ovra {

// The unit of a displayed traffic amount, in steps of 1024. No JSON form.
OVRA_ENUM(TrafficUnit, B, KB, MB, GB, TB)

} // namespace ovra
