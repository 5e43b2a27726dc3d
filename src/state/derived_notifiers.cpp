/*
 * Builds the derived values over one GlobalState: each member gets a lambda that recomputes from
 * the store, plus the notifiers whose signals trigger it. The helpers in the anonymous namespace
 * gather inputs that several lambdas share, so the columns, list, tab and tab-controller values
 * all see the same config, groups, query and widths. The lambdas capture the store by reference,
 * so the store must outlive this object. The per-argument methods at the end read the store on
 * each call and listen to nothing.
 */
#include "state/derived_notifiers.h"

namespace ovra {

namespace {
QString proxiesQuery(const GlobalState &store)
{
    return store.appState.queryMap.value(QueryTag::proxies);
}

// Shared by the columns, list, tab and tab-controller lambdas so that each recomputes from
// identical inputs.
ProxiesInputs proxiesInputs(const GlobalState &store)
{
    return ProxiesInputs{store.config, store.appState.groups, proxiesQuery(store),
                         store.appState.viewSize.width(), store.appState.sideWidth};
}

double storeContentWidth(const GlobalState &store)
{
    return ovra::contentWidth(store.appState.viewSize.width(), store.appState.sideWidth);
}

NavigationItemsState storeNavigationItems(const GlobalState &store)
{
    // True when the current mode has at least one group to show; the navigation depends on it,
    // which is why navigationItemsState listens to currentGroupsState.
    const bool shownGroups =
        !ovra::currentGroupsState(store.config, store.appState.groups).value.isEmpty();
    // isLoggedIn is read here, but no login notifier is among navigationItemsState's triggers, so
    // a login change alone does not recompute it.
    return ovra::navigationItemsState(store.appState.isInit, !store.config.profiles.isEmpty(),
                                      shownGroups, store.isLoggedIn);
}

NavigationItemsState storeCurrentNavigationItems(const GlobalState &store)
{
    // Takes the same items as storeNavigationItems and narrows them for the view width; it
    // recomputes them from the store rather than reading navigationItemsState.
    return ovra::currentNavigationItemsState(store.appState.viewSize.width(),
                                             storeNavigationItems(store));
}
} // namespace

// Members are initialised in their declaration order in the header, and several take an earlier
// member as a trigger (selectedMap takes currentProfile, proxiesColumns takes contentWidth,
// checkIp takes dashboardState). A member moved above its trigger would be handed that trigger
// before it is constructed.
DerivedNotifiers::DerivedNotifiers(GlobalState &store, RuntimeNotifiers &rt, SettingNotifiers &st)
    : currentProfile([&store] { return ovra::currentProfile(store.config); }, st.currentProfileId,
                     st.profiles)
    , selectedMap([&store] { return selectedMapOf(store.config); }, currentProfile)
    , unfoldSet([&store] { return unfoldSetOf(store.config); }, currentProfile)
    , currentGroupsState(
          [&store] { return ovra::currentGroupsState(store.config, store.appState.groups); },
          st.patchClashConfig, rt.groups)
    , contentWidth([&store] { return storeContentWidth(store); }, rt.viewWidth, rt.sideWidth)
    , proxiesColumns([&store] { return ovra::proxiesColumns(proxiesInputs(store)); }, contentWidth,
                     st.proxiesStyleSetting)
    , proxiesListState([&store] { return ovra::proxiesListState(proxiesInputs(store)); },
                       rt.query(QueryTag::proxies), currentGroupsState, unfoldSet,
                       st.proxiesStyleSetting, proxiesColumns)
    , proxiesTabState([&store] { return ovra::proxiesTabState(proxiesInputs(store)); },
                      rt.query(QueryTag::proxies), currentGroupsState, currentProfile,
                      st.proxiesStyleSetting, proxiesColumns)
    // Follows the tab state's inputs rather than the tab state, which would otherwise always
    // have a listener and never stay unread.
    , proxiesTabControllerState(
          [&store] {
              return ovra::proxiesTabControllerState(ovra::proxiesTabState(proxiesInputs(store)));
          },
          rt.query(QueryTag::proxies), currentGroupsState, currentProfile, st.proxiesStyleSetting,
          proxiesColumns)
    , dashboardState(
          [&store] {
              return ovra::dashboardState(store.config.appSetting, storeContentWidth(store));
          },
          st.appSetting, contentWidth)
    , navigationItemsState([&store] { return storeNavigationItems(store); }, st.appSetting,
                           st.profiles, currentGroupsState, rt.init)
    , currentNavigationItemsState([&store] { return storeCurrentNavigationItems(store); },
                                  rt.viewWidth, navigationItemsState)
    , moreToolsSelectorState(
          [&store] {
              // The view mode is worked out from the stored width rather than read from
              // rt.viewMode, which serves only as the trigger.
              return ovra::moreToolsSelectorState(viewModeForWidth(store.appState.viewSize.width()),
                                                  storeNavigationItems(store));
          },
          rt.viewMode, navigationItemsState)
    , navigationState(
          [&store] {
              return ovra::navigationState(pageLabelOf(store.appState.pageLabel),
                                           storeCurrentNavigationItems(store),
                                           viewModeForWidth(store.appState.viewSize.width()),
                                           store.config.appSetting.locale);
          },
          rt.currentPageLabel, currentNavigationItemsState, rt.viewMode, st.appSetting)
    , isStart([&store] { return isStartOf(store.appState.runTime); }, rt.runTime)
    , configState([&store] { return store.config; }, st.appSetting, st.profiles, st.hotKeyActions,
                  st.currentProfileId, st.overrideDns, st.appDAVSetting, st.networkSetting,
                  st.vpnSetting, st.themeSetting, st.proxiesStyleSetting, st.windowSetting,
                  st.patchClashConfig, st.scripts, st.rules)
    , updateParams(
          [&store] {
              return updateParamsOf(store.config.patchClashConfig,
                                    store.config.networkProps.routeMode);
          },
          st.networkSetting, st.patchClashConfig)
    // The run time changes every second; these read only whether the proxy runs.
    , proxyState([&store] { return proxyStateOf(store.config, store.appState.runTime); },
                 isStart, st.networkSetting, st.patchClashConfig)
    , trayState(
          [&store] {
              // Reads the whole run time, but, as with proxyState, its triggers include isStart
              // and not the run time itself.
              return trayStateOf(store.config, store.appState.runTime, store.appState.brightness,
                                 store.appState.groups);
          },
          isStart, st.networkSetting, st.patchClashConfig, st.appSetting, currentGroupsState,
          rt.systemBrightness, selectedMap)
    , needSetup([&store] { return needSetupStateOf(store.config); }, st.currentProfileId,
                st.overrideDns, st.patchClashConfig, st.networkSetting)
    , checkIp(
          [&store] {
              // Listens to dashboardState because the network-detection flag comes from the
              // dashboard widgets in the application settings.
              return checkIpStateOf(store.appState.checkIpNum,
                                    store.config.appSetting.dashboardWidgets);
          },
          rt.checkIpNum, dashboardState)
    , layoutChange(
          [&store] {
              return layoutChangeOf(store.appState.viewSize.width(),
                                    store.config.themeProps.textScale);
          },
          rt.viewWidth, st.themeSetting)
    , needUpdateGroups(
          [&store] {
              return needUpdateGroupsOf(pageLabelOf(store.appState.pageLabel),
                                        store.appState.sortNum, store.config.proxiesStyle.sortType);
          },
          rt.currentPageLabel, rt.sortNum, st.proxiesStyleSetting)
    , autoSetSystemDnsState(
          [&store] {
              // Applies isStartOf to the stored run time again instead of reading the isStart
              // member, so every input still comes from the store.
              return autoSetSystemDnsStateOf(isStartOf(store.appState.runTime),
                                             store.appState.realTunEnable,
                                             store.config.networkProps.autoSetSystemDns);
          },
          isStart, rt.realTunEnable, st.networkSetting)
    , m_store(store)
{}

// Looks only at the configured selection map, while selectedProxyName below also consults the
// reported groups.
std::optional<QString> DerivedNotifiers::proxyName(const QString &groupName) const
{
    return getProxyName(selectedMapOf(m_store.config), groupName);
}

std::optional<QString> DerivedNotifiers::selectedProxyName(const QString &groupName) const
{
    return getSelectedProxyName(m_store.appState.groups, selectedMapOf(m_store.config), groupName);
}

SelectedProxyState DerivedNotifiers::realSelectedProxyState(const QString &name) const
{
    return computeRealSelectedProxyState(name, m_store.appState.groups,
                                         selectedMapOf(m_store.config));
}

QString DerivedNotifiers::realTestUrl(const std::optional<QString> &testUrl) const
{
    return getRealTestUrl(testUrl, m_store.config.appSetting.testUrl);
}

std::optional<int> DerivedNotifiers::delay(const QString &proxyName,
                                           const std::optional<QString> &testUrl) const
{
    return getDelay(m_store.appState.delayMap, m_store.appState.groups,
                    selectedMapOf(m_store.config), proxyName, testUrl,
                    m_store.config.appSetting.testUrl);
}

QString DerivedNotifiers::proxyDesc(const Proxy &proxy) const
{
    return getProxyDesc(proxy, m_store.appState.groups, selectedMapOf(m_store.config));
}

GroupsState DerivedNotifiers::filterGroupsState(const QString &query) const
{
    // Unlike the other calls here, this filters the cached currentGroupsState value rather than
    // recomputing from the store, so it reflects that notifier's last recomputation.
    return ovra::filterGroupsState(currentGroupsState.value(), query);
}

SetupState DerivedNotifiers::setupState(const QString &profileId) const
{
    // Delegates to the store; setupStateInputsOf in derived_setup.cpp gathers the inputs that can
    // change the result.
    return m_store.getSetupState(profileId);
}

} // namespace ovra
