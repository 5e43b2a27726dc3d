#include "model/delay_state.h"

namespace ovra {

OVRA_RECORD_DEFINE_BASE(DelayState)

} // namespace ovra
