#pragma once

#include <optional>

#include "state/derived_groups.h"
#include "state/derived_setup.h"
#include "state/navigation.h"
#include "state/runtime_notifiers.h"
#include "state/setting_notifiers.h"
#include "state/view_state.h"

namespace ovra {

// The derived values the views, the shell's managers and the controller listen to. Each one
// recomputes when one of the notifiers it depends on signals and signals itself only when its
// value changed. Every value is computed from the store, not from the other derived values, so
// one store write never shows a mix of old and new inputs; the inputs only say when to look.
//
// Values keyed by an argument (a group's selection, a proxy's delay or description, a profile's
// setup state, a colour scheme) are plain calls: `delay()` and friends below, or the functions
// of derived_groups.h, derived_setup.h and derived_theme.h, re-read on the signals named there.
class DerivedNotifiers
{
public:
    DerivedNotifiers(GlobalState &store, RuntimeNotifiers &runtime, SettingNotifiers &settings);
    DerivedNotifiers(const DerivedNotifiers &) = delete;
    DerivedNotifiers &operator=(const DerivedNotifiers &) = delete;

    // ---- Groups, proxies and delays ----
    Derived<std::optional<Profile>> currentProfile;
    Derived<SelectedMap> selectedMap;
    Derived<OrderedSet<QString>> unfoldSet;
    Derived<GroupsState> currentGroupsState;
    Derived<double> contentWidth;
    Derived<qint64> proxiesColumns;
    // The page builds its own model of the groups; these are worked out only when read or
    // listened to (each is a filtering of every name).
    LazyDerived<ProxiesListState> proxiesListState;
    LazyDerived<ProxiesTabState> proxiesTabState;
    LazyDerived<ProxiesTabControllerState> proxiesTabControllerState;

    // ---- Layout and navigation ----
    Derived<DashboardState> dashboardState;
    // Reads the signed-in flag when it recomputes, without listening to it.
    Derived<NavigationItemsState> navigationItemsState;
    Derived<NavigationItemsState> currentNavigationItemsState;
    Derived<MoreToolsSelectorState> moreToolsSelectorState;
    Derived<NavigationState> navigationState;

    // ---- Managers and setup ----
    Derived<bool> isStart;
    Derived<Config> configState;
    Derived<UpdateParams> updateParams;
    Derived<ProxyState> proxyState;
    Derived<TrayState> trayState;
    Derived<NeedSetupState> needSetup;
    Derived<CheckIpState> checkIp;
    Derived<LayoutChangeState> layoutChange;
    Derived<NeedUpdateGroupsState> needUpdateGroups;
    Derived<AutoSetSystemDnsState> autoSetSystemDnsState;

    // ---- Per argument, read now ----
    // Re-read on the groups and the selected map.
    std::optional<QString> proxyName(const QString &groupName) const;
    std::optional<QString> selectedProxyName(const QString &groupName) const;
    SelectedProxyState realSelectedProxyState(const QString &name) const;
    // Re-read on the application settings.
    QString realTestUrl(const std::optional<QString> &testUrl = std::nullopt) const;
    // Re-read on the delays, the groups, the selected map and the application settings.
    std::optional<int> delay(const QString &proxyName,
                             const std::optional<QString> &testUrl = std::nullopt) const;
    // Re-read on the groups and the selected map.
    QString proxyDesc(const Proxy &proxy) const;
    // The groups of the mode filtered by a search text; re-read on currentGroupsState.
    GroupsState filterGroupsState(const QString &query) const;
    // A profile's setup state, read from the store; re-read on the profiles, the patch, the DNS
    // override, the scripts and the rules (setupStateInputsOf tells when it can differ).
    SetupState setupState(const QString &profileId) const;

private:
    GlobalState &m_store;
};

} // namespace ovra
