/*
 * Turns the stored configuration and the core's reported groups into the values the proxies page
 * draws. The ProxiesInputs overloads at the end compose the rest: the mode picks the shown groups,
 * the query filters their proxies, the current profile gives the unfold set and current group, and
 * the view and side widths give the column count.
 */
#include "state/derived_groups.h"

#include <QSet>

#include <cmath>
#include <limits>

namespace ovra {

double finiteWidth(double width)
{
    return std::isfinite(width) ? width : 0.0;
}

SelectedMap selectedMapOf(const Config &config)
{
    const std::optional<Profile> profile = currentProfile(config);
    return profile ? profile->selectedMap : SelectedMap{};
}

OrderedSet<QString> unfoldSetOf(const Config &config)
{
    const std::optional<Profile> profile = currentProfile(config);
    return profile ? profile->unfoldSet : OrderedSet<QString>{};
}

std::optional<QString> currentGroupNameOf(const Config &config)
{
    const std::optional<Profile> profile = currentProfile(config);
    return profile ? profile->currentGroupName : std::nullopt;
}

GroupsState currentGroupsState(Mode mode, const QList<Group> &groups)
{
    GroupsState state;
    if (mode == Mode::direct)
        return state;
    static const QString global = QStringLiteral("GLOBAL");
    for (const Group &group : groups) {
        if (mode == Mode::rule && (group.hidden.value_or(false) || group.name == global))
            continue;
        // Each group is copied, so the caller's list keeps its current selections.
        Group shown = group;
        shown.now = QString();
        for (Proxy &proxy : shown.all)
            proxy.now = QString();
        state.value.push_back(std::move(shown));
    }
    return state;
}

GroupsState filterGroupsState(const GroupsState &current, const QString &query)
{
    if (query.isEmpty())
        return current;
    // The query is lowered once and each proxy name before the search, so "HK" matches "hk-01"; a
    // group keeps its other fields and its proxies keep their order.
    const QString needle = query.toLower();
    GroupsState state;
    for (const Group &group : current.value) {
        Group filtered = group;
        filtered.all.clear();
        for (const Proxy &proxy : group.all) {
            if (proxy.name.toLower().contains(needle))
                filtered.all.push_back(proxy);
        }
        if (!filtered.all.isEmpty())
            state.value.push_back(std::move(filtered));
    }
    return state;
}

std::optional<QString> getProxyName(const SelectedMap &selectedMap, const QString &groupName)
{
    // A stored empty name still counts as stored and is returned rather than none.
    if (const QString *stored = selectedMap.find(groupName))
        return *stored;
    return std::nullopt;
}

std::optional<QString> getSelectedProxyName(const QList<Group> &groups,
                                            const SelectedMap &selectedMap,
                                            const QString &groupName)
{
    const std::optional<Group> group = getGroup(groups, groupName);
    if (!group)
        return std::nullopt;
    // Without a stored name an empty string is passed on as the stored choice.
    return getCurrentSelectedName(*group, getProxyName(selectedMap, groupName).value_or(QString()));
}

QString getRealTestUrl(const std::optional<QString> &testUrl, const QString &appTestUrl)
{
    return testUrl && !testUrl->isEmpty() ? *testUrl : appTestUrl;
}

std::optional<int> getDelay(const DelayMap &delayMap, const QList<Group> &groups,
                            const SelectedMap &selectedMap, const QString &proxyName,
                            const std::optional<QString> &testUrl, const QString &appTestUrl)
{
    const SelectedProxyState real = computeRealSelectedProxyState(proxyName, groups, selectedMap);
    // The URL falls through three levels: the test URL from the real selection state, then the
    // card's own, then the application's, an empty string counting as missing at each.
    const QString url = getRealTestUrl(real.testUrl, getRealTestUrl(testUrl, appTestUrl));
    const auto byUrl = delayMap.constFind(url);
    if (byUrl == delayMap.constEnd())
        return std::nullopt;
    // The map is keyed first by URL, then by the real proxy's name; a miss at either level gives
    // none.
    const auto byName = byUrl->constFind(real.proxyName);
    if (byName == byUrl->constEnd())
        return std::nullopt;
    return *byName;
}

bool isGroupTypeName(const QString &type)
{
    // Asked for every card painted: the names are made once.
    static const QSet<QString> names = [] {
        QSet<QString> made;
        // The names are the enumName texts of every GroupType, so matching is exact and
        // case-sensitive.
        for (const GroupType groupType : enumValues<GroupType>())
            made.insert(QString::fromStdString(enumName(groupType)));
        return made;
    }();
    return names.contains(type);
}

QString getProxyDesc(const Proxy &proxy, const QList<Group> &groups, const SelectedMap &selectedMap)
{
    // A proxy whose type names a group type but that is not itself a reported group shows only its
    // type.
    if (!isGroupTypeName(proxy.type) || !getGroup(groups, proxy.name))
        return proxy.type;
    const SelectedProxyState real = computeRealSelectedProxyState(proxy.name, groups, selectedMap);
    const QString shown = real.proxyName.isEmpty() ? QStringLiteral("*") : real.proxyName;
    return proxy.type + u'(' + shown + u')';
}

double contentWidth(double viewWidth, double sideWidth)
{
    return finiteWidth(viewWidth) - finiteWidth(sideWidth);
}

qint64 proxiesColumns(double contentWidth, ProxiesLayout layout)
{
    // Bounded before the conversion: a width beyond any screen must not overflow the count.
    constexpr double kMostColumns = 1 << 20;
    // Example: width 1100 gives ceil(4.4) = 5 columns, 6 for tight and 4 for loose; a zero,
    // negative or non-finite width gives the floor of 2, so loose gives 1.
    const double columns = std::ceil(finiteWidth(contentWidth) / kProxiesColumnWidth);
    const qint64 n = std::max<qint64>(qint64(std::min(columns, kMostColumns)), 2);
    switch (layout) {
    case ProxiesLayout::tight:
        return n + 1;
    case ProxiesLayout::loose:
        return n - 1;
    case ProxiesLayout::standard:
        break;
    }
    return n;
}

ProxiesListState proxiesListState(const GroupsState &filtered, const OrderedSet<QString> &unfoldSet,
                                  ProxyCardType cardType, qint64 columns)
{
    return ProxiesListState{filtered.value, unfoldSet, cardType, columns};
}

ProxiesTabState proxiesTabState(const GroupsState &filtered,
                                const std::optional<QString> &currentGroupName,
                                ProxyCardType cardType, qint64 columns)
{
    return ProxiesTabState{filtered.value, currentGroupName, cardType, columns};
}

ProxiesTabControllerState proxiesTabControllerState(const ProxiesTabState &tabState)
{
    ProxiesTabControllerState state;
    for (const Group &group : tabState.groups)
        state.a.push_back(group.name);
    state.b = tabState.currentGroupName;
    return state;
}

GroupsState currentGroupsState(const Config &config, const QList<Group> &groups)
{
    return currentGroupsState(config.patchClashConfig.mode, groups);
}

qint64 proxiesColumns(const ProxiesInputs &inputs)
{
    return proxiesColumns(contentWidth(inputs.viewWidth, inputs.sideWidth),
                          inputs.config.proxiesStyle.layout);
}

ProxiesListState proxiesListState(const ProxiesInputs &inputs)
{
    // The list and tab states each rebuild the shown and filtered groups and the column count on
    // every call.
    return proxiesListState(
        filterGroupsState(currentGroupsState(inputs.config, inputs.groups), inputs.query),
        unfoldSetOf(inputs.config), inputs.config.proxiesStyle.cardType, proxiesColumns(inputs));
}

ProxiesTabState proxiesTabState(const ProxiesInputs &inputs)
{
    // As the list state, but with the current group name in place of the unfold set.
    return proxiesTabState(
        filterGroupsState(currentGroupsState(inputs.config, inputs.groups), inputs.query),
        currentGroupNameOf(inputs.config), inputs.config.proxiesStyle.cardType,
        proxiesColumns(inputs));
}

} // namespace ovra
