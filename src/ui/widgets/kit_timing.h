#pragma once

#include "common/timing.h"

// Lengths of the screen kit's own transient elements; scaled like every other interval.

namespace ovra::timing {

// How long a snack bar stays, and its slide in and out.
inline constexpr Interval kSnackBarDuration{4s};
inline constexpr Interval kSnackBarAnimation{250ms};
// A pull that was not far enough springs back this long.
inline constexpr Interval kPullSettle{200ms};

} // namespace ovra::timing
