#include "model/dav.h"

namespace ovra {

OVRA_RECORD_DEFINE(DAV)

} // namespace ovra
