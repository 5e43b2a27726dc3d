/*
 * Pure functions that gather, from config and run-time fields, the values the derived notifiers
 * compare. Each returns one struct or tuple, so a listener fires only when one of those fields
 * changes. Several share isStartOf, and the tray reuses currentGroupsState and selectedMapOf from
 * the group derivations.
 */
#include "state/derived_setup.h"

#include <algorithm>

#include "app/app_controller.h"
#include "state/derived_groups.h"

namespace ovra {

bool isStartOf(const std::optional<qint64> &runTime)
{
    // A stored run time means the proxy is running; an empty one means it is stopped.
    return runTime.has_value();
}

UpdateParams updateParamsOf(const ClashConfig &patch, RouteMode routeMode)
{
    return runtimeUpdateParams(patch, routeMode);
}

ProxyState proxyStateOf(bool isStart, const NetworkProps &network, qint64 mixedPort)
{
    return ProxyState{isStart, network.systemProxy, network.bypassDomain, mixedPort};
}

ProxyState proxyStateOf(const Config &config, const std::optional<qint64> &runTime)
{
    return proxyStateOf(isStartOf(runTime), config.networkProps, config.patchClashConfig.mixedPort);
}

TrayState trayStateOf(const Config &config, const std::optional<qint64> &runTime,
                      PlatformBrightness brightness, const QList<Group> &groups)
{
    const ClashConfig &patch = config.patchClashConfig;
    TrayState state;
    state.mode = patch.mode;
    state.port = patch.mixedPort;
    state.autoLaunch = config.appSetting.autoLaunch;
    state.systemProxy = config.networkProps.systemProxy;
    state.tunEnable = patch.tun.enable;
    state.isStart = isStartOf(runTime);
    state.locale = config.appSetting.locale;
    state.brightness = brightness;
    // Filters by the patch's mode, so the tray shows the groups of the mode in effect.
    state.groups = currentGroupsState(patch.mode, groups).value;
    state.selectedMap = selectedMapOf(config);
    state.showTrayTitle = config.appSetting.showTrayTitle;
    return state;
}

NeedSetupState needSetupStateOf(const Config &config)
{
    return NeedSetupState{config.currentProfileId, QString(QLatin1String("")),
                          config.overrideDns ? std::optional<Dns>(config.patchClashConfig.dns)
                                             : std::nullopt,
                          config.networkProps.appendSystemDns};
}

SetupStateInputs setupStateInputsOf(const Config &config, const QString &profileId)
{
    SetupStateInputs inputs;
    // When the id matches no profile, the id, last update and override stay empty, so the inputs
    // of a removed profile differ from those it had before.
    if (const std::optional<Profile> profile = getProfile(config.profiles, profileId)) {
        inputs.profileId = profile->id;
        inputs.lastUpdateDate = profile->lastUpdateDate;
        inputs.overwrite = profile->overwrite;
    }
    inputs.dns = config.patchClashConfig.dns;
    inputs.overrideDns = config.overrideDns;
    inputs.scripts = config.scripts;
    inputs.rules = config.rules;
    return inputs;
}

CheckIpState checkIpStateOf(qint64 checkIpNum, const QList<DashboardWidget> &dashboardWidgets)
{
    // Only the presence of the network-detection widget matters, so reordering or adding other
    // widgets leaves the value equal.
    return CheckIpState{checkIpNum, dashboardWidgets.contains(DashboardWidget::networkDetection)};
}

LayoutChangeState layoutChangeOf(double viewWidth, const TextScale &textScale)
{
    return LayoutChangeState{finiteWidth(viewWidth), textScale};
}

NeedUpdateGroupsState needUpdateGroupsOf(PageLabel pageLabel, qint64 sortNum,
                                         ProxiesSortType sortType)
{
    return NeedUpdateGroupsState{pageLabel == PageLabel::proxies, sortNum, sortType};
}

AutoSetSystemDnsState autoSetSystemDnsStateOf(bool isStart, bool realTunEnable,
                                              bool autoSetSystemDns)
{
    // Example: running with realTunEnable false gives {false, autoSetSystemDns}. Stopping makes
    // the first field false whatever the TUN state.
    return AutoSetSystemDnsState{isStart && realTunEnable, autoSetSystemDns};
}

} // namespace ovra
