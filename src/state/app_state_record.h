#pragma once

#include <cstddef>

#include <QString>

#include "app/app_state.h"
#include "model/enums.h"

namespace ovra {

// The layout class of a window width: up to 600 mobile, up to 840 laptop, else (also for NaN)
// desktop.
ViewMode viewModeForWidth(double width);

// The layout class of the runtime state's window size, read without watching.
ViewMode appStateViewMode(const AppState &state);

// "AppState(isInit: false, backBlock: false, ...)": every field in order with its value; maps
// and sets sorted by key so equal states print alike.
QString appStateText(const AppState &state);

// A hash that agrees with AppState's equality: collections by content (maps and sets whatever
// their order), capped lists by their cap and size only (they compare by identity).
std::size_t appStateHash(const AppState &state, std::size_t seed = 0);

} // namespace ovra
