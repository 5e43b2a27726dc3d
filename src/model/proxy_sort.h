#pragma once

#include <optional>

#include <QHash>
#include <QList>
#include <QString>

#include "model/delay_state.h"
#include "model/enums.h"
#include "model/group.h"
#include "model/record.h"

namespace ovra {

// Test URL → proxy name → delay in ms (positive measured, 0 or none pending, negative failed).
using DelayMap = QHash<QString, QHash<QString, std::optional<int>>>;
// Group name → the proxy name the user chose in that group (a profile's `selectedMap`).
using SelectedMap = OrderedMap<QString>;

// The proxy really in use behind a name, and the test URL of the last group passed on the way.
struct SelectedProxyState
{
    QString proxyName;
    // True when the walk ended on a group: one with no selection, or one already passed.
    bool group = false;
    std::optional<QString> testUrl;

    OVRA_RECORD_DECLARE_BASE(SelectedProxyState)
    static auto fields()
    {
        return std::tuple{field("proxyName", &SelectedProxyState::proxyName),
                          field("group", &SelectedProxyState::group),
                          field("testUrl", &SelectedProxyState::testUrl)};
    }
};

// The first group with that name.
std::optional<Group> getGroup(const QList<Group> &groups, const QString &name);

// The name the group selects now, given the name stored for it (empty when none): the core's
// choice wins for URL-test and fallback groups, the user's for the others.
QString getCurrentSelectedName(const Group &group, const QString &storedName);

// Follows selections from group to group until a real proxy is reached. A chain that leads back
// to a group already passed ends there.
SelectedProxyState computeRealSelectedProxyState(const QString &proxyName,
                                                 const QList<Group> &groups,
                                                 const SelectedMap &selectedMap);

DelayState computeProxyDelayState(const DelayMap &delayMap, const QList<Group> &groups,
                                  const QString &proxyName, const SelectedMap &selectedMap,
                                  const QString &defaultTestUrl);

// Measured delays first (fastest first), then those without a result, then the failed ones.
int compareDelayState(const DelayState &a, const DelayState &b);

// Each group with its proxies in display order; everything else unchanged.
QList<Group> computeSort(const QString &defaultTestUrl, const DelayMap &delayMap,
                         const QList<Group> &groups, const SelectedMap &selectedMap,
                         ProxiesSortType sortType);

} // namespace ovra
