/*
 * Emits each view record's out-of-line toString and hashValue, which pass the record to the shared
 * recordText and hashRecord helpers that walk its fields() table.
 */
#include "state/view_state.h"

namespace ovra {

OVRA_VIEW_RECORD_DEFINE(NavigationItem)
OVRA_VIEW_RECORD_DEFINE(GroupsState)
OVRA_VIEW_RECORD_DEFINE(NavigationItemsState)
OVRA_VIEW_RECORD_DEFINE(ProxyState)
OVRA_VIEW_RECORD_DEFINE(TrayState)
OVRA_VIEW_RECORD_DEFINE(NavigationState)
OVRA_VIEW_RECORD_DEFINE(DashboardState)
OVRA_VIEW_RECORD_DEFINE(ProxiesListState)
OVRA_VIEW_RECORD_DEFINE(ProxiesTabState)
OVRA_VIEW_RECORD_DEFINE(MoreToolsSelectorState)
OVRA_VIEW_RECORD_DEFINE(ProxiesListHeaderSelectorState)

} // namespace ovra
