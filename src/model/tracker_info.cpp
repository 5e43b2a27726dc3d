/*
 * Defines the declared record members of Metadata and TrackerInfo.
 */
#include "model/tracker_info.h"

namespace ovra {

OVRA_RECORD_DEFINE(Metadata)
OVRA_RECORD_DEFINE(TrackerInfo)

} // namespace ovra
