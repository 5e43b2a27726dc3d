#pragma once

#include <algorithm>
#include <cstddef>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include <QList>

#include <qcoro/qcorogenerator.h>

#include "common/enum_table.h"

// Helpers on lists, maps, sets and iterables. The iterable ones are lazy generators over the
// given range, which must outlive the iteration (long proxy lists are not copied).

namespace ovra {

struct IterableExt
{
    // The items with the separator between each two.
    template <class Range, class T = std::decay_t<decltype(*std::begin(std::declval<Range &>()))>>
    static QCoro::Generator<const T> separated(const Range &items, T separator)
    {
        bool first = true;
        for (const auto &item : items) {
            if (!first)
                co_yield separator;
            first = false;
            co_yield item;
        }
    }

    // Lists of n consecutive items, the last one shorter; nothing for an empty range.
    template <class Range, class T = std::decay_t<decltype(*std::begin(std::declval<Range &>()))>>
    static QCoro::Generator<const QList<T>> chunks(const Range &items, qsizetype n)
    {
        if (n < 1)
            throw ArgumentError("chunk size must be at least 1");
        QList<T> chunk;
        chunk.reserve(n);
        for (const auto &item : items) {
            chunk.push_back(item);
            if (chunk.size() == n) {
                co_yield chunk;
                chunk.clear();
            }
        }
        if (!chunk.isEmpty())
            co_yield chunk;
    }

    // The items, stopping after n; when fewer exist, builder(i) for each missing index up to
    // n - 1 (pads the last row of a grid).
    template <class Range, class Builder,
              class T = std::decay_t<decltype(*std::begin(std::declval<Range &>()))>>
    static QCoro::Generator<const T> fill(const Range &items, qsizetype n, Builder builder)
    {
        qsizetype i = 0;
        for (const auto &item : items) {
            if (i >= n)
                break;
            co_yield item;
            ++i;
        }
        for (; i < n; ++i)
            co_yield builder(i);
    }
};

struct ListExt
{
    // When n is not 0 and the list holds more than n items, drops items from the front until n
    // remain, in one range removal.
    template <class List> static void truncate(List &list, qsizetype n)
    {
        const auto size = static_cast<qsizetype>(list.size());
        if (n != 0 && size > n)
            list.erase(list.begin(), list.begin() + (size - n));
    }

    // Consecutive sublists of `size` (100) items, the last one shorter.
    template <class List> static QList<List> batch(const List &list, qsizetype size = 100)
    {
        QList<List> batches;
        const auto total = static_cast<qsizetype>(list.size());
        for (qsizetype start = 0; start < total; start += size)
            batches.push_back(
                List(list.begin() + start, list.begin() + std::min(total, start + size)));
        return batches;
    }

    template <class List, class T> static auto safeLast(const List &list, T fallback)
    {
        using Item = std::decay_t<decltype(*list.begin())>;
        return list.empty() ? Item(std::move(fallback)) : Item(list.back());
    }
};

struct MapExt
{
    // A new map with the key set to the value, or removed when there is no value.
    template <class Map, class Key, class Value>
    static Map copyWitUpdate(const Map &map, const Key &key, const std::optional<Value> &value)
    {
        Map copy = map;
        if (value) {
            copy[key] = *value;
        } else if constexpr (requires { copy.remove(key); }) {
            copy.remove(key);
        } else {
            copy.erase(key);
        }
        return copy;
    }

    // When the key is absent, stores the function's result under it; returns the stored value.
    // A function giving an empty optional fails.
    template <class Map, class Key, class Fn>
    static auto &updateCacheValue(Map &map, const Key &key, Fn fn)
    {
        auto it = map.find(key);
        if (it == map.end()) {
            auto store = [&](auto value) {
                if constexpr (requires { map.insert(key, value).value(); })
                    return map.insert(key, std::move(value));
                else
                    return map.emplace(key, std::move(value)).first;
            };
            auto made = fn();
            if constexpr (requires {
                              made.has_value();
                              *made;
                          }) {
                if (!made.has_value())
                    throw ArgumentError("the cache function gave no value");
                it = store(*std::move(made));
            } else {
                it = store(std::move(made));
            }
        }
        if constexpr (requires { it.value(); })
            return it.value();
        else
            return it->second;
    }
};

struct SetExt
{
    // Removes the value when present, else adds it.
    template <class Set, class T> static void addOrRemove(Set &set, const T &value)
    {
        if constexpr (requires { set.remove(value); }) {
            if (!set.remove(value))
                set.insert(value);
        } else {
            if (set.erase(value) == 0)
                set.insert(value);
        }
    }
};

struct DoubleListExt
{
    // On an ascending list: the index i with list[i] <= x < list[i + 1]; -1 for an empty list or
    // x below the first value; the last index for x at or above the last value.
    template <class List> static qsizetype findInterval(const List &list, double x)
    {
        const auto size = static_cast<qsizetype>(list.size());
        if (size == 0 || x < list[0])
            return -1;
        if (x >= list[size - 1])
            return size - 1;
        qsizetype lo = 0;
        qsizetype hi = size - 1;
        while (lo <= hi) {
            const qsizetype mid = lo + (hi - lo) / 2;
            if (mid == size - 1)
                return mid;
            if (list[mid] <= x && x < list[mid + 1])
                return mid;
            if (x >= list[mid])
                lo = mid + 1;
            else
                hi = mid - 1;
        }
        return -1;
    }
};

} // namespace ovra
