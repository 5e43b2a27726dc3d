#pragma once

#include <QWidget>

#include "model/enums.h"
#include "viewmodel/dashboard/status_cards_view_model.h"

namespace ovra::ui {

// What the cards are built over besides the shared state.
struct DashboardCardServices
{
    ViewModelContext state;
    // The public-IP check the detection card shows.
    DetectionState *detection = nullptr;
    // The program's own memory (none: the platform's figure).
    MemoryViewModel::ClientMemory clientMemory;
};

// The card's name for people: its header's title (the mode bar, which has none, by the mode
// card's).
QString dashboardWidgetTitle(DashboardWidget widget);

// A new card of the member, at its own height.
QWidget *buildDashboardCard(DashboardWidget widget, const DashboardCardServices &services);

} // namespace ovra::ui
