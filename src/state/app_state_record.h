#pragma once

#include <QString>

#include "app/app_state.h"
#include "model/enums.h"

namespace ovra {

// The layout class of a window width: up to 600 mobile, up to 840 laptop, else (also for NaN)
// desktop.
ViewMode viewModeForWidth(double width);

// The layout class of the runtime state's window size, read without watching.
ViewMode appStateViewMode(const AppState &state);

} // namespace ovra
