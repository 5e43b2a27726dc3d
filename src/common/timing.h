#pragma once

#include <chrono>

// Every time-out, delay and interval of the program, in one place. An `Interval` converts to
// its length multiplied by the process-wide time scale, so tests can run every timer at a
// fraction of its real length (see `setScale`) and never wait real seconds.

namespace ovra::timing {

using Millis = std::chrono::milliseconds;

// The factor applied to every interval (1 in the program). Read once from the environment
// variable OVRA_TIME_SCALE when set, so child processes started by tests follow the same scale.
double scale();
void setScale(double factor);

// The given length multiplied by the time scale, never below 1 ms for a non-zero length.
Millis scaled(Millis length);

struct Interval
{
    Millis length;

    // The scaled length.
    operator Millis() const { return scaled(length); }
    Millis get() const { return scaled(length); }
    int ms() const { return static_cast<int>(scaled(length).count()); }
    // The unscaled length as documented.
    constexpr Millis nominal() const { return length; }
};

using namespace std::chrono_literals;

// Throttling and debouncing.
inline constexpr Interval kDebounceDefault{600ms};
inline constexpr Interval kThrottleDefault{600ms};
inline constexpr Interval kRenderPause{5s};
inline constexpr Interval kCheckIpDebounce{1200ms};
inline constexpr Interval kSavePreferencesDebounce{3s};
inline constexpr Interval kLoadedProviderDebounce{5s};
inline constexpr Interval kUpdateDelayDebounce{5s};
inline constexpr Interval kHandleWillDebounce{300ms};
inline constexpr Interval kUpdateGroupsDebounce{600ms};
inline constexpr Interval kApplyProfileDebounce{600ms};
inline constexpr Interval kChangeProxyDebounce{600ms};
inline constexpr Interval kUpdateClashConfigDebounce{600ms};
inline constexpr Interval kAddCheckIpNumDebounce{600ms};
inline constexpr Interval kAutoLaunchDebounce{600ms};

// Application core: the pause between passes of the update loop while the proxy runs, the
// shortest time the core status shows connecting, and the forced end of an exit that hangs.
inline constexpr Interval kUpdateLoopInterval{1s};
inline constexpr Interval kConnectCoreMinimum{300ms};
inline constexpr Interval kForcedExitDelay{3s};
// How long the intranet address reads as unknown before it is looked up again.
inline constexpr Interval kLocalIpDelay{300ms};

// State layer: the shortest time the busy indicator stays shown.
inline constexpr Interval kLoadingMinimum{1s};

// Asynchronous helpers.
inline constexpr Interval kDefaultTimeout{180s};
inline constexpr Interval kTimeoutCleanupGrace{300ms};

// Core link: the wait for a connected core before a call, the delay test's call time-out, and
// how long a started core has to connect back.
inline constexpr Interval kCoreConnectionWait{10s};
inline constexpr Interval kCoreDelayTestTimeout{6s};
inline constexpr Interval kCoreConnectTimeout{30s};

// Override scripts.
inline constexpr Interval kScriptTimeLimit{10s};

// Desktop services: settings store, HTTP layer, helper service, downloads.
inline constexpr Interval kPreferencesOpenRetry{200ms};
// How long one credential-store job (a secret saved beside the settings) may take before it
// counts as failed.
inline constexpr Interval kSecretStoreTimeout{5s};
inline constexpr Interval kHelperCallTimeout{2s};
inline constexpr Interval kRegisterServiceSettle{300ms};
inline constexpr Interval kIpCheckTimeout{10s};
// How long the network detection keeps loading after no IP service answered.
inline constexpr Interval kIpNoAnswerDelay{300ms};
inline constexpr Interval kUpdateCheckTimeout{30s};
inline constexpr Interval kDownloadTimeout{120s};
// Desktop integration: how long a second instance waits for the running one to take its link,
// and how often the network interfaces are read where no connectivity backend reports changes.
inline constexpr Interval kInstanceHandoverTimeout{3s};
inline constexpr Interval kConnectivityPoll{5s};
// The web view helper: how long a started helper has to connect back (the web engine takes a
// while to load on a busy machine), and how long it has to end after being told to close.
inline constexpr Interval kWebViewHelperConnect{60s};
inline constexpr Interval kWebViewHelperExit{5s};

// Account panel: one API call, the candidate-list fetch and each address probe, and how long a
// session end waits for the proxy to stop before it clears the tokens anyway.
inline constexpr Interval kPanelRequestTimeout{20s};
inline constexpr Interval kPanelDomainTimeout{4s};
inline constexpr Interval kSessionEndStopProxyLimit{3s};

// Shell: how long a status message stays on screen, and the pause before the first automatic
// profile update (then again after each run).
inline constexpr Interval kStatusMessageDuration{3s};
inline constexpr Interval kProfileAutoUpdate{1200s};
// Shell animations: the mobile home page's slide between pages, the status message area's
// resize, and the loading pill's slide in and out.
inline constexpr Interval kHomePageSlide{300ms};
inline constexpr Interval kStatusAreaResize{100ms};
inline constexpr Interval kLoadingPillSwitch{200ms};

// Shared view components: animation lengths, the long-press time, and the icon download limit.
inline constexpr Interval kLoadingRotation{3s};
inline constexpr Interval kLoadingPoints{1s};
inline constexpr Interval kCrossSlideDuration{250ms};
inline constexpr Interval kFadeBoxDuration{300ms};
inline constexpr Interval kEnterBoxDuration{300ms};
inline constexpr Interval kPressEffectDuration{200ms};
inline constexpr Interval kExpandIconDuration{200ms};
inline constexpr Interval kSelectIconDuration{200ms};
inline constexpr Interval kLongPress{500ms};
inline constexpr Interval kIconDownloadTimeout{30s};
inline constexpr Interval kIconCacheValidity{7 * 24h};

// View animations: route transitions of dialogs, sheets, popups and the container transform,
// and the popup menu's slide between its levels.
inline constexpr Interval kDialogEnterDuration{150ms};
inline constexpr Interval kDialogExitDuration{75ms};
inline constexpr Interval kSideSheetEnterDuration{300ms};
inline constexpr Interval kSideSheetExitDuration{200ms};
inline constexpr Interval kBottomSheetEnterDuration{250ms};
inline constexpr Interval kBottomSheetExitDuration{200ms};
// A bottom sheet dragged down but not far or fast enough to close slides back in this long.
inline constexpr Interval kBottomSheetSettleDuration{250ms};
inline constexpr Interval kPopupTransitionDuration{250ms};
inline constexpr Interval kContainerTransitionDuration{300ms};
// A theme change blends the old colours into the new ones; the app bar does the same with its
// own background. Pages pushed on the navigator slide along the horizontal axis.
inline constexpr Interval kThemeChangeDuration{200ms};
inline constexpr Interval kPageTransitionDuration{300ms};

} // namespace ovra::timing
