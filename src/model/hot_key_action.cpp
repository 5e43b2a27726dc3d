#include "model/hot_key_action.h"

namespace ovra {

OVRA_RECORD_DEFINE(HotKeyAction)

} // namespace ovra
