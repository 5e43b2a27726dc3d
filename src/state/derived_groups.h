#pragma once

#include <optional>

#include <QList>
#include <QString>

#include "model/config.h"
#include "model/group.h"
#include "model/proxy_sort.h"
#include "state/view_state.h"

// The proxies page, the proxy cards, the tray and the controller see the core's groups through
// these pure functions of the stored configuration and the runtime state.

namespace ovra {

// Width of one proxy card column.
inline constexpr double kProxiesColumnWidth = 250;

// A width that is not finite counts as 0, so no arithmetic runs on NaN or infinity.
double finiteWidth(double width);

// The current profile's stored choices; empty without a current profile.
SelectedMap selectedMapOf(const Config &config);
OrderedSet<QString> unfoldSetOf(const Config &config);
std::optional<QString> currentGroupNameOf(const Config &config);

// The groups shown in the outbound mode, in reported order, with every current selection
// cleared (a report that only moves selections gives an equal value): none for direct, all for
// global, and for rule those not hidden and not named "GLOBAL". A group reported without the
// hidden flag counts as not hidden.
GroupsState currentGroupsState(Mode mode, const QList<Group> &groups);

// The groups keeping only proxies whose name contains `query` (case-insensitive), groups left
// empty dropped. An empty query gives `current` unchanged.
GroupsState filterGroupsState(const GroupsState &current, const QString &query);

// The proxy name stored for the group; none when nothing is stored.
std::optional<QString> getProxyName(const SelectedMap &selectedMap, const QString &groupName);

// The selection of a reported group: the core's choice first for URL-test and fallback groups,
// the stored one first for the others. None when no group has that name.
std::optional<QString> getSelectedProxyName(const QList<Group> &groups,
                                            const SelectedMap &selectedMap,
                                            const QString &groupName);

// `testUrl` when present and not empty, else the application's test URL.
QString getRealTestUrl(const std::optional<QString> &testUrl, const QString &appTestUrl);

// The delay to show for a proxy: looked up under the real proxy behind the name, and under the
// test URL of the last group on the way there, else the card's URL, else the application's.
// None when nothing is stored there.
std::optional<int> getDelay(const DelayMap &delayMap, const QList<Group> &groups,
                            const SelectedMap &selectedMap, const QString &proxyName,
                            const std::optional<QString> &testUrl, const QString &appTestUrl);

// The second line of a proxy card: "URLTest(HK-01)" for an entry that is a reported group
// ("*" when the chain ends on an empty selection), the type text otherwise.
QString getProxyDesc(const Proxy &proxy, const QList<Group> &groups,
                     const SelectedMap &selectedMap);

// Whether a type text names a group type.
bool isGroupTypeName(const QString &type);

// The view width less the side bar, unbounded.
double contentWidth(double viewWidth, double sideWidth);

// ceil(width / 250), at least 2, then one more for tight and one fewer for loose.
qint64 proxiesColumns(double contentWidth, ProxiesLayout layout);

ProxiesListState proxiesListState(const GroupsState &filtered, const OrderedSet<QString> &unfoldSet,
                                  ProxyCardType cardType, qint64 columns);
ProxiesTabState proxiesTabState(const GroupsState &filtered,
                                const std::optional<QString> &currentGroupName,
                                ProxyCardType cardType, qint64 columns);

// The tab controller's input: the group names in order and the current group.
using ProxiesTabControllerState = VM2<QList<QString>, std::optional<QString>>;
ProxiesTabControllerState proxiesTabControllerState(const ProxiesTabState &tabState);

// The same values straight from the stores' contents.
struct ProxiesInputs
{
    const Config &config;
    const QList<Group> &groups;
    QString query;
    double viewWidth = 0;
    double sideWidth = 0;
};
GroupsState currentGroupsState(const Config &config, const QList<Group> &groups);
qint64 proxiesColumns(const ProxiesInputs &inputs);
ProxiesListState proxiesListState(const ProxiesInputs &inputs);
ProxiesTabState proxiesTabState(const ProxiesInputs &inputs);

} // namespace ovra
