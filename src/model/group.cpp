/*
 * Compiles the record code of Proxy and Group in this unit.
 */
#include "model/group.h"

namespace ovra {

OVRA_RECORD_DEFINE(Proxy)
OVRA_RECORD_DEFINE(Group)

} // namespace ovra
