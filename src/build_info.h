#pragma once

namespace ovra {

// Version of this build, as given to the build system.
const char *buildVersion();

} // namespace ovra
