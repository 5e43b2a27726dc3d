#pragma once

#include <optional>

#include <QList>
#include <QString>

#include "core/core_params.h"
#include "model/config.h"
#include "model/group.h"
#include "state/view_state.h"

// The values the shell's managers, the application root and the controller each listen to: one
// value gathering exactly the inputs an action depends on, as pure functions of the state.

namespace ovra {

bool isStartOf(const std::optional<qint64> &runTime);

// What is pushed to the core: the patch's TUN settings as sent (routes automatic, whatever the
// route mode) and its listener options.
UpdateParams updateParamsOf(const ClashConfig &patch, RouteMode routeMode);

ProxyState proxyStateOf(bool isStart, const NetworkProps &network, qint64 mixedPort);
ProxyState proxyStateOf(const Config &config, const std::optional<qint64> &runTime);

// `groups` are the groups as reported; the tray shows those of the mode without selections.
TrayState trayStateOf(const Config &config, const std::optional<qint64> &runTime,
                      PlatformBrightness brightness, const QList<Group> &groups);

// The current profile id, always "", the DNS settings while the DNS override is on (else none),
// and whether the system DNS is appended: a change means the profile must be applied again.
using NeedSetupState = VM4<std::optional<QString>, QString, std::optional<Dns>, bool>;
NeedSetupState needSetupStateOf(const Config &config);

// The inputs whose change recomputes a profile's setup state (its value comes from
// GlobalState::getSetupState): the profile's id, last update and override, the patch's DNS, the
// override switch, the scripts and the added rules.
struct SetupStateInputs
{
    std::optional<QString> profileId;
    std::optional<LocalDateTime> lastUpdateDate;
    std::optional<Overwrite> overwrite;
    Dns dns;
    bool overrideDns = false;
    QList<Script> scripts;
    QList<Rule> rules;

    bool operator==(const SetupStateInputs &) const = default;
};
SetupStateInputs setupStateInputsOf(const Config &config, const QString &profileId);

// The IP-check counter and whether the dashboard shows the network detection.
using CheckIpState = VM2<qint64, bool>;
CheckIpState checkIpStateOf(qint64 checkIpNum, const QList<DashboardWidget> &dashboardWidgets);

// The view width (0 when not finite) and the text scale.
using LayoutChangeState = VM2<double, TextScale>;
LayoutChangeState layoutChangeOf(double viewWidth, const TextScale &textScale);

// Whether the proxies page is shown, the sort counter and the sort order.
using NeedUpdateGroupsState = VM3<bool, qint64, ProxiesSortType>;
NeedUpdateGroupsState needUpdateGroupsOf(PageLabel pageLabel, qint64 sortNum,
                                         ProxiesSortType sortType);

// TUN in effect while the proxy runs (false while stopped), and the automatic system DNS.
using AutoSetSystemDnsState = VM2<bool, bool>;
AutoSetSystemDnsState autoSetSystemDnsStateOf(bool isStart, bool realTunEnable,
                                              bool autoSetSystemDns);

} // namespace ovra
