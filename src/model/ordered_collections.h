#pragma once

#include <chrono>
#include <cmath>
#include <concepts>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include <QByteArray>
#include <QDebug>
#include <QHash>
#include <QList>
#include <QString>

#ifndef Q_MOC_RUN // moc needs nothing from this large header
#include <nlohmann/json.hpp>
#endif

#include "common/enum_table.h"

// The basic pieces the records' JSON, hash and text forms share, and the ordered collections.

namespace ovra {

using Json = nlohmann::ordered_json;

// A JSON value of the wrong kind (or a missing required key) at a path such as
// "appSetting.dashboardWidgets[2]".
class JsonTypeError : public std::runtime_error
{
public:
    JsonTypeError(std::string path, std::string reason);

    const std::string &path() const { return m_path; }
    const std::string &reason() const { return m_reason; }

    // The same error seen from the enclosing object or array.
    JsonTypeError atKey(std::string_view key) const;
    JsonTypeError atIndex(std::size_t index) const;

private:
    std::string m_path;
    std::string m_reason;
};

// "null", "boolean", "number", "string", "array" or "object".
const char *jsonKindName(const Json &json);

// Throws a JsonTypeError "expected <expected>, got <kind>".
[[noreturn]] void throwJsonKind(const char *expected, const Json &json);

// Text form of a floating-point value as records show it: shortest form, "1.0" for whole numbers.
QString doubleText(double value);

// Hash combination (boost style), so that field order matters.
inline std::size_t hashCombine(std::size_t seed, std::size_t value)
{
    return seed ^ (value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
}

// ---- Collections ----

// A map from text keys that keeps insertion order (JSON objects are written in that order).
// Order is part of its value: the same entries in another order make another map, because
// the order reaches the files written from it (a reordered nameserver policy is a change).
template <class V>
class OrderedMap
{
public:
    using value_type = std::pair<QString, V>;
    using const_iterator = typename std::vector<value_type>::const_iterator;

    OrderedMap() = default;
    OrderedMap(std::initializer_list<value_type> entries)
    {
        for (const auto &entry : entries)
            insert(entry.first, entry.second);
    }

    // Replaces the value of an existing key in place, else appends.
    void insert(const QString &key, V value)
    {
        const auto it = m_index.constFind(key);
        if (it != m_index.constEnd()) {
            m_entries[std::size_t(*it)].second = std::move(value);
            return;
        }
        m_index.insert(key, qsizetype(m_entries.size()));
        m_entries.emplace_back(key, std::move(value));
    }
    bool remove(const QString &key)
    {
        const auto it = m_index.constFind(key);
        if (it == m_index.constEnd())
            return false;
        const qsizetype position = *it;
        m_entries.erase(m_entries.begin() + position);
        m_index.remove(key);
        for (auto &index : m_index)
            if (index > position)
                --index;
        return true;
    }
    const V *find(const QString &key) const
    {
        const auto it = m_index.constFind(key);
        return it == m_index.constEnd() ? nullptr : &m_entries[std::size_t(*it)].second;
    }
    bool contains(const QString &key) const { return m_index.contains(key); }
    V value(const QString &key, const V &fallback = V{}) const
    {
        const V *found = find(key);
        return found ? *found : fallback;
    }
    QList<QString> keys() const
    {
        QList<QString> out;
        for (const auto &entry : m_entries)
            out.push_back(entry.first);
        return out;
    }

    std::size_t size() const { return m_entries.size(); }
    bool empty() const { return m_entries.empty(); }
    const_iterator begin() const { return m_entries.begin(); }
    const_iterator end() const { return m_entries.end(); }

    friend bool operator==(const OrderedMap &a, const OrderedMap &b)
    {
        if (a.size() != b.size())
            return false;
        for (std::size_t i = 0; i < a.m_entries.size(); ++i) {
            const auto &x = a.m_entries[i];
            const auto &y = b.m_entries[i];
            if (x.first != y.first || !(x.second == y.second))
                return false;
        }
        return true;
    }

private:
    std::vector<value_type> m_entries;
    QHash<QString, qsizetype> m_index; // key → position in m_entries
};

// A set that keeps insertion order (written as a JSON array in that order) and compares by
// content.
template <class T>
class OrderedSet
{
public:
    using const_iterator = typename std::vector<T>::const_iterator;

    OrderedSet() = default;
    OrderedSet(std::initializer_list<T> values)
    {
        for (const auto &value : values)
            insert(value);
    }

    // False when the value was already held.
    bool insert(T value)
    {
        if (contains(value))
            return false;
        m_values.push_back(std::move(value));
        return true;
    }
    bool remove(const T &value)
    {
        for (auto it = m_values.begin(); it != m_values.end(); ++it) {
            if (*it == value) {
                m_values.erase(it);
                return true;
            }
        }
        return false;
    }
    bool contains(const T &value) const
    {
        for (const auto &held : m_values)
            if (held == value)
                return true;
        return false;
    }
    const std::vector<T> &values() const { return m_values; }

    std::size_t size() const { return m_values.size(); }
    bool empty() const { return m_values.empty(); }
    const_iterator begin() const { return m_values.begin(); }
    const_iterator end() const { return m_values.end(); }

    friend bool operator==(const OrderedSet &a, const OrderedSet &b)
    {
        if (a.size() != b.size())
            return false;
        for (const auto &value : a.m_values)
            if (!b.contains(value))
                return false;
        return true;
    }

private:
    std::vector<T> m_values;
};

} // namespace ovra
