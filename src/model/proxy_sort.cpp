/*
 * Finds the real proxy behind a proxy or group name by following group selections, looks up its
 * delay and orders each group's proxies by delay or by name. walk does the following step over any
 * index that has find(name). computeRealSelectedProxyState and computeProxyDelayState use
 * GroupScan for a single lookup. computeSort builds one GroupIndex and shares it across the walks
 * of every proxy. delayState turns the end of a walk into a delay, and compareDelayState gives the
 * order the delay sort uses.
 */
#include "model/proxy_sort.h"

#include <algorithm>
#include <utility>
#include <vector>

#include <QHash>
#include <QVarLengthArray>

namespace ovra {

namespace {

// Name → first group of that name, built once for a whole sort.
class GroupIndex
{
public:
    explicit GroupIndex(const QList<Group> &groups)
    {
        m_byName.reserve(groups.size());
        // Only the first group of each name is kept, the same match GroupScan finds. The stored
        // pointers point into groups, so that list must outlive the index and stay unchanged.
        for (const Group &group : groups)
            if (!m_byName.contains(group.name))
                m_byName.insert(group.name, &group);
    }
    const Group *find(const QString &name) const { return m_byName.value(name, nullptr); }

private:
    QHash<QString, const Group *> m_byName;
};

// For a single walk: a scan of the groups costs less than hashing every name first.
class GroupScan
{
public:
    explicit GroupScan(const QList<Group> &groups)
        : m_groups(groups)
    {}
    const Group *find(const QString &name) const
    {
        for (const Group &group : m_groups)
            if (group.name == name)
                return &group;
        return nullptr;
    }

private:
    const QList<Group> &m_groups;
};

template <typename Index>
SelectedProxyState walk(const QString &proxyName, const Index &index,
                        const SelectedMap &selectedMap)
{
    // If the name matches no group, either a real proxy or an unknown name, this state is returned
    // unchanged: group false and no test URL.
    SelectedProxyState state{proxyName, false, std::nullopt};
    // Stored selections may disagree with what the core reports and lead back to a group
    // already passed; the walk ends there.
    QVarLengthArray<const Group *, 8> passed;
    while (!state.proxyName.isEmpty()) {
        const Group *group = index.find(state.proxyName);
        if (group == nullptr)
            return state;
        // Example: A selects B and B selects A. Starting at A, the walk passes A and then B,
        // reaches A again and returns A with group true and B's test URL.
        if (passed.contains(group)) {
            state.group = true;
            return state;
        }
        passed.push_back(group);
        const QString selected = getCurrentSelectedName(*group, selectedMap.value(group->name));
        if (selected.isEmpty()) {
            state.group = true;
            return state;
        }
        // Every step takes the test URL of the group just passed, even an absent one, so the
        // result always carries the URL of the last group.
        state = SelectedProxyState{selected, false, group->testUrl};
    }
    return state;
}

template <typename Index>
DelayState delayState(const DelayMap &delayMap, const Index &index, const QString &proxyName,
                      const SelectedMap &selectedMap, const QString &defaultTestUrl)
{
    const SelectedProxyState state = walk(proxyName, index, selectedMap);
    const QString testUrl =
        state.testUrl && !state.testUrl->isEmpty() ? *state.testUrl : defaultTestUrl;
    int delay = 0;
    // A missing URL, a missing proxy name or a null entry each give a delay of 0, which ranks as
    // pending.
    const auto byUrl = delayMap.constFind(testUrl);
    if (byUrl != delayMap.cend())
        delay = byUrl->value(state.proxyName).value_or(0);
    return DelayState{delay, state.group};
}

QList<Proxy> sortedByDelay(const Group &group, const QString &defaultTestUrl,
                           const DelayMap &delayMap, const GroupIndex &index,
                           const SelectedMap &selectedMap)
{
    // This URL is passed to delayState as the default, so a member that is a plain proxy is
    // measured against this group's URL.
    const QString testUrl =
        group.testUrl && !group.testUrl->isEmpty() ? *group.testUrl : defaultTestUrl;
    // Nothing changes while sorting, so each proxy's key is computed once.
    std::vector<std::pair<DelayState, Proxy>> keyed;
    keyed.reserve(group.all.size());
    for (const Proxy &proxy : group.all)
        keyed.emplace_back(delayState(delayMap, index, proxy.name, selectedMap, testUrl), proxy);
    // stable_sort keeps members with equal delays, for example two pending ones, in the core's
    // order. The group flag plays no part in the order.
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto &a, const auto &b) {
        return compareDelayState(a.first, b.first) < 0;
    });
    QList<Proxy> out;
    out.reserve(static_cast<qsizetype>(keyed.size()));
    for (auto &entry : keyed)
        out.append(std::move(entry.second));
    return out;
}

} // namespace

std::optional<Group> getGroup(const QList<Group> &groups, const QString &name)
{
    for (const Group &group : groups)
        if (group.name == name)
            return group;
    return std::nullopt;
}

QString getCurrentSelectedName(const Group &group, const QString &storedName)
{
    const QString now = group.now.value_or(QString());
    // Example: when now is "X" and the stored name is "Y", a group whose type isComputedSelected
    // accepts gives "X" and any other group gives "Y". Whichever side is preferred, if it is empty
    // the other side is used.
    if (isComputedSelected(group.type))
        return now.isEmpty() ? storedName : now;
    return storedName.isEmpty() ? now : storedName;
}

SelectedProxyState computeRealSelectedProxyState(const QString &proxyName,
                                                 const QList<Group> &groups,
                                                 const SelectedMap &selectedMap)
{
    return walk(proxyName, GroupScan(groups), selectedMap);
}

DelayState computeProxyDelayState(const DelayMap &delayMap, const QList<Group> &groups,
                                  const QString &proxyName, const SelectedMap &selectedMap,
                                  const QString &defaultTestUrl)
{
    return delayState(delayMap, GroupScan(groups), proxyName, selectedMap, defaultTestUrl);
}

int compareDelayState(const DelayState &a, const DelayState &b)
{
    // Example: 80 against -1 gives -1, 0 against -5 gives -1, and -1 against -3 gives 1 because
    // both fail and the lower value comes first.
    const auto rank = [](int delay) { return delay > 0 ? 0 : delay == 0 ? 1 : 2; };
    const int rankA = rank(a.delay);
    const int rankB = rank(b.delay);
    if (rankA != rankB)
        return rankA < rankB ? -1 : 1;
    if (a.delay == b.delay)
        return 0;
    return a.delay < b.delay ? -1 : 1;
}

QList<Group> computeSort(const QString &defaultTestUrl, const DelayMap &delayMap,
                         const QList<Group> &groups, const SelectedMap &selectedMap,
                         ProxiesSortType sortType)
{
    const GroupIndex index(groups);
    QList<Group> out;
    out.reserve(groups.size());
    for (const Group &group : groups) {
        // Only the all member of the copy is replaced. The index still points into the input list,
        // so every walk sees the groups unsorted.
        Group sorted = group;
        switch (sortType) {
        case ProxiesSortType::none:
            break;
        case ProxiesSortType::delay:
            sorted.all = sortedByDelay(group, defaultTestUrl, delayMap, index, selectedMap);
            break;
        case ProxiesSortType::name:
            // QString orders by UTF-16 code units: "B" before "a".
            std::stable_sort(sorted.all.begin(), sorted.all.end(),
                             [](const Proxy &a, const Proxy &b) { return a.name < b.name; });
            break;
        }
        out.append(std::move(sorted));
    }
    return out;
}

OVRA_RECORD_DEFINE_BASE(SelectedProxyState)

} // namespace ovra
