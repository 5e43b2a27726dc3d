#pragma once

namespace ovra {

// Version of this build, as given to the build system.
const char *buildVersion();
// Build number of this build: the build system's value, by default the number of commits of
// the checkout it was configured from ("0" without git).
const char *buildNumber();

} // namespace ovra
