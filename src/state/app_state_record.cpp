#include "state/app_state_record.h"

namespace ovra {

ViewMode viewModeForWidth(double width)
{
    if (width <= 600)
        return ViewMode::mobile;
    if (width <= 840)
        return ViewMode::laptop;
    return ViewMode::desktop;
}

ViewMode appStateViewMode(const AppState &state)
{
    return viewModeForWidth(state.viewSize.width());
}

} // namespace ovra
