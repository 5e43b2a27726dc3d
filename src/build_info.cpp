/*
 * Returns the version string that the build defines as OVRA_VERSION.
 */
#include "build_info.h"

namespace ovra {

const char *buildVersion()
{
    return OVRA_VERSION;
}

} // namespace ovra
