#pragma once

#include <optional>

#include <QList>
#include <QString>

#include "model/config_props.h"
#include "model/enums.h"
#include "state/view_state.h"

// What the home page, its side rail and bottom bar, the tools page, the dashboard and the
// status-message overlay lay themselves out with, as pure functions of the state.

namespace ovra {

// Widths up to this (inclusive) take the mobile navigation layout, as they take the mobile view
// mode (viewModeForWidth in state/app_state_record.h).
inline constexpr double kMobileNavigationMaxWidth = 600;
// Top margin of overlays, the same in every view mode.
inline constexpr double kOverlayTopOffset = 96;

// The navigation layout: desktop beyond 600 (and for NaN), mobile up to 600.
NavigationItemMode navigationLayoutOf(double viewWidth);

// Every navigation entry in order: dashboard, proxies (shown in no layout without groups),
// purchase, referer (only while signed in), user information, tools.
QList<NavigationItem> navigationItems(bool hasProxies, bool loggedIn);

// The proxies entry is shown, once the core is initialised, while groups are shown for the
// mode, and before that while any profile exists.
bool navigationHasProxies(bool isInit, bool hasProfiles, bool hasShownGroups);

NavigationItemsState navigationItemsState(bool isInit, bool hasProfiles, bool hasShownGroups,
                                          bool loggedIn);

// The entries the layout of that width shows, in order.
NavigationItemsState currentNavigationItemsState(double viewWidth,
                                                 const NavigationItemsState &items);

// The tools page's extra entries: those of the `more` layout that the desktop layout does not
// show, or all of them in the mobile view mode.
MoreToolsSelectorState moreToolsSelectorState(ViewMode viewMode, const NavigationItemsState &items);

// Index of the last entry for the page; 0 when none is.
NavigationState navigationState(PageLabel pageLabel, const NavigationItemsState &currentItems,
                                ViewMode viewMode, const std::optional<QString> &locale);

DashboardState dashboardState(const AppSettingProps &appSetting, double contentWidth);

double overlayTopOffset();

// The page label the runtime state holds as text ("proxies"); dashboard for a text that names
// no page.
PageLabel pageLabelOf(const QString &text);

} // namespace ovra
