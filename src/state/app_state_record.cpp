/*
 * Builds a readable text and a hash for the whole AppState from per-type helpers. Plain values go
 * through JsonCodec, while sizes, sets, capped lists and the nested delay map have overloads of
 * their own. Text output sorts set and map entries so that it does not depend on iteration order.
 * Hashes of sets and maps add up per-entry hashes, so order does not affect them either.
 * appStateText and appStateHash list the same 25 fields in the same order.
 */
#include "state/app_state_record.h"

#include <algorithm>

#include <QStringList>

#include "model/record.h"

namespace ovra {

namespace {

template <class T> QString text(const T &value)
{
    // The fallback for every type without a more specific overload below.
    return JsonCodec<T>::text(value);
}

template <class T> std::size_t hashOf(const T &value)
{
    return JsonCodec<T>::hash(value);
}

QString text(const QSizeF &size)
{
    return QStringLiteral("Size(%1, %2)").arg(doubleText(size.width()), doubleText(size.height()));
}

template <class T> QString text(const FixedList<T> &list)
{
    // Shows only the cap and the length, never the items, to match how capped lists are hashed.
    return QStringLiteral("FixedList(maxLength: %1, length: %2)")
        .arg(list.maxLength())
        .arg(list.size());
}

QString text(const QSet<QString> &set)
{
    QStringList items(set.cbegin(), set.cend());
    // Sorting makes the text independent of hash order, so {"b", "a"} prints as "{a, b}".
    items.sort();
    return u'{' + items.join(QStringLiteral(", ")) + u'}';
}

// Entries sorted by their key's text.
template <class Map, class ValueText> QString mapText(const Map &map, ValueText valueText)
{
    QList<std::pair<QString, QString>> entries;
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        entries.append({text(it.key()), valueText(it.value())});
    // Pairs sort by key text and then by value text, so entries whose keys print alike still come
    // out in a fixed order.
    std::sort(entries.begin(), entries.end());
    QStringList parts;
    for (const auto &[key, value] : entries)
        parts << key + QStringLiteral(": ") + value;
    return u'{' + parts.join(QStringLiteral(", ")) + u'}';
}

QString text(const DelayMap &map)
{
    return mapText(map, [](const QHash<QString, std::optional<int>> &inner) {
        return mapText(inner, [](const std::optional<int> &delay) { return text(delay); });
    });
}

std::size_t hashOf(const QSet<QString> &set)
{
    // The size is added along with the items, and addition is commutative, so {"a", "b"} hashes to
    // 2 + qHash("a") + qHash("b") in either order.
    std::size_t sum = std::size_t(set.size());
    for (const QString &item : set)
        sum += qHash(item);
    return sum;
}

// Order-insensitive: equal maps give equal hashes whatever their iteration order.
template <class Map, class ValueHash> std::size_t mapHash(const Map &map, ValueHash valueHash)
{
    std::size_t sum = std::size_t(map.size());
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        sum += hashCombine(hashOf(it.key()), valueHash(it.value()));
    return sum;
}

std::size_t hashOf(const DelayMap &map)
{
    return mapHash(map, [](const QHash<QString, std::optional<int>> &inner) {
        return mapHash(inner, [](const std::optional<int> &delay) { return hashOf(delay); });
    });
}

std::size_t hashOf(const QSizeF &size)
{
    return hashCombine(hashOf(size.width()), hashOf(size.height()));
}

template <class T> std::size_t hashOf(const FixedList<T> &list)
{
    // The items are left out, so two lists with the same cap and length hash alike whatever they
    // hold.
    return hashCombine(std::size_t(list.maxLength()), std::size_t(list.size()));
}

} // namespace

ViewMode viewModeForWidth(double width)
{
    // Bounds are inclusive: 600 gives mobile, 601 gives laptop, 840 gives laptop and 841 gives
    // desktop. A NaN fails both tests and gives desktop.
    if (width <= 600)
        return ViewMode::mobile;
    if (width <= 840)
        return ViewMode::laptop;
    return ViewMode::desktop;
}

ViewMode appStateViewMode(const AppState &state)
{
    return viewModeForWidth(state.viewSize.width());
}

QString appStateText(const AppState &s)
{
    const auto plainMap = [](const auto &map) {
        return mapText(map, [](const auto &value) { return text(value); });
    };
    const QList<std::pair<const char *, QString>> fields{
        {"isInit", text(s.isInit)},
        {"backBlock", text(s.backBlock)},
        {"pageLabel", text(s.pageLabel)},
        {"packages", text(s.packages)},
        {"sortNum", text(s.sortNum)},
        {"viewSize", text(s.viewSize)},
        {"sideWidth", text(s.sideWidth)},
        {"delayMap", text(s.delayMap)},
        {"groups", text(s.groups)},
        {"checkIpNum", text(s.checkIpNum)},
        {"brightness", text(s.brightness)},
        {"runTime", text(s.runTime)},
        {"providers", text(s.providers)},
        {"localIp", text(s.localIp)},
        {"requests", text(s.requests)},
        {"version", text(s.version)},
        {"logs", text(s.logs)},
        {"traffics", text(s.traffics)},
        {"totalTraffic", text(s.totalTraffic)},
        {"realTunEnable", text(s.realTunEnable)},
        {"loading", text(s.loading)},
        {"queryMap", plainMap(s.queryMap)},
        {"selectedItemMap", plainMap(s.selectedItemMap)},
        {"selectedItemsMap", plainMap(s.selectedItemsMap)},
        {"coreStatus", text(s.coreStatus)},
    };
    QStringList parts;
    for (const auto &[name, value] : fields)
        parts << QString::fromLatin1(name) + QStringLiteral(": ") + value;
    return QStringLiteral("AppState(") + parts.join(QStringLiteral(", ")) + u')';
}

std::size_t appStateHash(const AppState &s, std::size_t seed)
{
    const auto plainMap = [](const auto &map) {
        return mapHash(map, [](const auto &value) { return hashOf(value); });
    };
    const std::size_t parts[] = {
        hashOf(s.isInit),
        hashOf(s.backBlock),
        hashOf(s.pageLabel),
        hashOf(s.packages),
        hashOf(s.sortNum),
        hashOf(s.viewSize),
        hashOf(s.sideWidth),
        hashOf(s.delayMap),
        hashOf(s.groups),
        hashOf(s.checkIpNum),
        hashOf(s.brightness),
        hashOf(s.runTime),
        hashOf(s.providers),
        hashOf(s.localIp),
        hashOf(s.requests),
        hashOf(s.version),
        hashOf(s.logs),
        hashOf(s.traffics),
        hashOf(s.totalTraffic),
        hashOf(s.realTunEnable),
        hashOf(s.loading),
        plainMap(s.queryMap),
        plainMap(s.selectedItemMap),
        plainMap(s.selectedItemsMap),
        hashOf(s.coreStatus),
    };
    // The type name is mixed into the seed first; the parts then follow in the order listed, and a
    // field left out of the list has no effect on the hash.
    std::size_t out = hashCombine(seed, qHash(QStringLiteral("AppState")));
    for (std::size_t part : parts)
        out = hashCombine(out, part);
    return out;
}

} // namespace ovra
