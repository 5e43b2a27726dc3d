#pragma once

#include "common/timing.h"

// The purchase pages' intervals, scaled like every other (see common/timing.h). Kept beside the
// pages: a change here rebuilds only the account panel and what sits on it.

namespace ovra::timing {

// Purchase pages: the plan list's refresh while its page is open; the payment watch's pace and
// limit; the post-payment sync's first wait (doubled after each attempt), its budget and the two
// later subscription fetches after a sync that saw no change; the order list's automatic
// retries (the first wait, doubled each time up to the longest).
inline constexpr Interval kPlansRefresh{24h};
inline constexpr Interval kPaymentWatchInterval{5s};
inline constexpr Interval kPaymentWatchLimit{1200s};
inline constexpr Interval kPaymentSyncFirstDelay{400ms};
inline constexpr Interval kPaymentSyncBudget{20s};
inline constexpr Interval kPaymentSyncLateFetch{30s};
inline constexpr Interval kPaymentSyncLastFetch{90s};
inline constexpr Interval kOrdersRetryFirst{200ms};
inline constexpr Interval kOrdersRetryLongest{6400ms};

// Account pages' animations: the user centre's account view fading in when the page opens, and
// a section opening or closing (the account switches, the card rules).
inline constexpr Interval kAccountViewFadeIn{800ms};
inline constexpr Interval kAccountSectionResize{200ms};

} // namespace ovra::timing
