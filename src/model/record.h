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

#include <nlohmann/json.hpp>

#include "common/enum_table.h"

// Records: plain structs whose JSON form, hash and text form all come from one field table.
//
//   struct TextScale
//   {
//       bool enable = false;
//       double scale = 1.0;
//
//       OVRA_RECORD(TextScale)
//       static auto fields()
//       {
//           return std::tuple{field("enable", &TextScale::enable),
//                             field("scale", &TextScale::scale)};
//       }
//   };
//
// A field's default is the member's initialiser: reading starts from `R{}` and only assigns the
// keys present and not null. A copy with changes is a copy with members assigned.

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

// ---- Field tables ----

enum FieldFlag : unsigned {
    kFieldRequired = 1u << 0,  // missing or null fails the read
    kFieldLenient = 1u << 1,   // a value that fails to read leaves the default
    kFieldReadOnly = 1u << 2,  // read from JSON but never written
    kFieldHidden = 1u << 3,    // left out of the text form (secrets)
    kFieldTransient = 1u << 4, // not part of the JSON form at all
};

template <class R, class T>
struct FieldDef
{
    using Record = R;
    using Type = T;

    std::string_view key;  // JSON key
    T R::*member;
    std::string_view name; // shown in the text form
    T (*customRead)(const Json &) = nullptr;
    Json (*customWrite)(const T &) = nullptr;
    unsigned flags = 0;
    QString (*customText)(const T &) = nullptr;

    constexpr FieldDef named(std::string_view n) const
    {
        return with([&](auto &f) { f.name = n; });
    }
    constexpr FieldDef required() const { return flag(kFieldRequired); }
    constexpr FieldDef lenient() const { return flag(kFieldLenient); }
    constexpr FieldDef readOnly() const { return flag(kFieldReadOnly); }
    constexpr FieldDef hidden() const { return flag(kFieldHidden); }
    constexpr FieldDef transient() const { return flag(kFieldTransient); }
    // A reader for present, non-null values; it throws to fail the read.
    constexpr FieldDef readWith(T (*fn)(const Json &)) const
    {
        return with([&](auto &f) { f.customRead = fn; });
    }
    constexpr FieldDef writeWith(Json (*fn)(const T &)) const
    {
        return with([&](auto &f) { f.customWrite = fn; });
    }
    // The value as the text form shows it (to keep part of a value out of logs).
    constexpr FieldDef textWith(QString (*fn)(const T &)) const
    {
        return with([&](auto &f) { f.customText = fn; });
    }

    constexpr bool has(unsigned f) const { return (flags & f) != 0; }

private:
    template <class Fn>
    constexpr FieldDef with(Fn fn) const
    {
        FieldDef copy = *this;
        fn(copy);
        return copy;
    }
    constexpr FieldDef flag(unsigned f) const
    {
        return with([&](auto &d) { d.flags |= f; });
    }
};

// A field stored under `key`, shown under the same name.
template <class R, class T>
constexpr FieldDef<R, T> field(std::string_view key, T R::*member)
{
    return FieldDef<R, T>{key, member, key};
}

// A field that takes part in equality, hash and text form but not in JSON.
template <class R, class T>
constexpr FieldDef<R, T> transientField(std::string_view name, T R::*member)
{
    return FieldDef<R, T>{{}, member, name}.transient();
}

// Only the name is checked: `fields()` has a deduced type that is not known yet inside the
// record's own member functions.
template <class T>
concept Record = requires {
    { T::recordName } -> std::convertible_to<std::string_view>;
};

template <class T>
concept TabledEnum = std::is_enum_v<T> && requires { EnumTraits<T>::names(); };

// ---- Codecs: JSON, hash and text of one value type ----

template <class T, class = void>
struct JsonCodec; // no codec for this type: give the field readWith/writeWith or add one

template <Record R>
R readRecord(const Json &json);
template <Record R>
Json writeRecord(const R &record);
template <Record R>
std::size_t hashRecord(const R &record);
template <Record R>
QString recordText(const R &record);

template <>
struct JsonCodec<bool>
{
    static bool read(const Json &j)
    {
        if (!j.is_boolean())
            throwJsonKind("boolean", j);
        return j.get<bool>();
    }
    static Json write(bool v) { return v; }
    static std::size_t hash(bool v) { return v ? 1231 : 1237; }
    static QString text(bool v) { return v ? QStringLiteral("true") : QStringLiteral("false"); }
};

// Any JSON number; a real keeps its integer part. Values beyond the type's range saturate.
template <class T>
struct JsonCodec<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>>
{
    static T read(const Json &j)
    {
        using L = std::numeric_limits<T>;
        if (j.is_number_unsigned()) {
            const auto v = j.get<std::uint64_t>();
            return v > static_cast<std::uint64_t>(L::max()) ? L::max() : static_cast<T>(v);
        }
        if (j.is_number_integer()) {
            const auto v = j.get<std::int64_t>();
            if constexpr (std::is_signed_v<T>) {
                if (v < static_cast<std::int64_t>(L::min()))
                    return L::min();
                if (v > static_cast<std::int64_t>(L::max()))
                    return L::max();
            } else {
                if (v < 0)
                    return 0;
                if (static_cast<std::uint64_t>(v) > static_cast<std::uint64_t>(L::max()))
                    return L::max();
            }
            return static_cast<T>(v);
        }
        if (j.is_number_float()) {
            const double v = std::trunc(j.get<double>());
            if (std::isnan(v))
                return 0;
            if (v <= static_cast<double>(L::min()))
                return L::min();
            if (v >= static_cast<double>(L::max()))
                return L::max();
            return static_cast<T>(v);
        }
        throwJsonKind("number", j);
    }
    static Json write(T v) { return v; }
    static std::size_t hash(T v) { return std::hash<T>{}(v); }
    static QString text(T v) { return QString::number(v); }
};

template <class T>
struct JsonCodec<T, std::enable_if_t<std::is_floating_point_v<T>>>
{
    static T read(const Json &j)
    {
        if (!j.is_number())
            throwJsonKind("number", j);
        return static_cast<T>(j.get<double>());
    }
    static Json write(T v) { return static_cast<double>(v); }
    // 0.0 and -0.0 are equal, so they hash alike.
    static std::size_t hash(T v) { return std::hash<double>{}(v == 0 ? 0.0 : double(v)); }
    static QString text(T v) { return doubleText(double(v)); }
};

template <>
struct JsonCodec<QString>
{
    static QString read(const Json &j)
    {
        if (!j.is_string())
            throwJsonKind("string", j);
        return QString::fromStdString(j.get_ref<const std::string &>());
    }
    static Json write(const QString &v) { return v.toStdString(); }
    static std::size_t hash(const QString &v) { return qHash(v); }
    static QString text(const QString &v) { return v; }
};

template <>
struct JsonCodec<std::string>
{
    static std::string read(const Json &j)
    {
        if (!j.is_string())
            throwJsonKind("string", j);
        return j.get<std::string>();
    }
    static Json write(const std::string &v) { return v; }
    static std::size_t hash(const std::string &v) { return std::hash<std::string>{}(v); }
    static QString text(const std::string &v) { return QString::fromStdString(v); }
};

// Enumerations through their text tables; unknown texts throw the table's ArgumentError.
template <TabledEnum E>
struct JsonCodec<E>
{
    static E read(const Json &j) { return enumFromJson<E>(j); }
    static Json write(E v) { return enumToJson(v); }
    static std::size_t hash(E v) { return enumIndex(v) * 31 + 7; }
    static QString text(E v) { return QString::fromStdString(enumText(v)); }
};

// Raw JSON, held as read.
template <>
struct JsonCodec<Json>
{
    static Json read(const Json &j) { return j; }
    static Json write(const Json &v) { return v; }
    static std::size_t hash(const Json &v) { return std::hash<Json>{}(v); }
    static QString text(const Json &v) { return QString::fromStdString(v.dump()); }
};

// A duration as its whole count of ticks (Rep must be integral).
template <class Rep, class Period>
struct JsonCodec<std::chrono::duration<Rep, Period>>
{
    using D = std::chrono::duration<Rep, Period>;
    static D read(const Json &j) { return D(JsonCodec<Rep>::read(j)); }
    static Json write(const D &v) { return v.count(); }
    static std::size_t hash(const D &v) { return JsonCodec<Rep>::hash(v.count()); }
    static QString text(const D &v) { return JsonCodec<Rep>::text(v.count()); }
};

template <class T>
struct JsonCodec<std::optional<T>>
{
    static std::optional<T> read(const Json &j)
    {
        if (j.is_null())
            return std::nullopt;
        return JsonCodec<T>::read(j);
    }
    static Json write(const std::optional<T> &v) { return v ? JsonCodec<T>::write(*v) : Json(); }
    static std::size_t hash(const std::optional<T> &v)
    {
        return v ? hashCombine(1, JsonCodec<T>::hash(*v)) : 0x6e6f6e65;
    }
    static QString text(const std::optional<T> &v)
    {
        return v ? JsonCodec<T>::text(*v) : QStringLiteral("null");
    }
};

namespace detail {
template <class Container, class T>
Container readList(const Json &j)
{
    if (!j.is_array())
        throwJsonKind("array", j);
    Container out;
    out.reserve(j.size());
    std::size_t index = 0;
    for (const auto &element : j) {
        try {
            out.push_back(JsonCodec<T>::read(element));
        } catch (const JsonTypeError &e) {
            throw e.atIndex(index);
        }
        ++index;
    }
    return out;
}

template <class Container, class T>
Json writeList(const Container &values)
{
    Json out = Json::array();
    for (const auto &value : values)
        out.push_back(JsonCodec<T>::write(value));
    return out;
}

template <class Container, class T>
std::size_t hashList(const Container &values)
{
    std::size_t seed = std::size_t(values.size());
    for (const auto &value : values)
        seed = hashCombine(seed, JsonCodec<T>::hash(value));
    return seed;
}

template <class Container, class T>
QString listText(const Container &values)
{
    QString out = QStringLiteral("[");
    bool first = true;
    for (const auto &value : values) {
        if (!first)
            out += QStringLiteral(", ");
        first = false;
        out += JsonCodec<T>::text(value);
    }
    return out + u']';
}
} // namespace detail

template <class T>
struct JsonCodec<std::vector<T>>
{
    using C = std::vector<T>;
    static C read(const Json &j) { return detail::readList<C, T>(j); }
    static Json write(const C &v) { return detail::writeList<C, T>(v); }
    static std::size_t hash(const C &v) { return detail::hashList<C, T>(v); }
    static QString text(const C &v) { return detail::listText<C, T>(v); }
};

template <class T>
struct JsonCodec<QList<T>>
{
    using C = QList<T>;
    static C read(const Json &j) { return detail::readList<C, T>(j); }
    static Json write(const C &v) { return detail::writeList<C, T>(v); }
    static std::size_t hash(const C &v) { return detail::hashList<C, T>(v); }
    static QString text(const C &v) { return detail::listText<C, T>(v); }
};

template <class T>
struct JsonCodec<OrderedSet<T>>
{
    static OrderedSet<T> read(const Json &j)
    {
        OrderedSet<T> out;
        for (auto &value : detail::readList<std::vector<T>, T>(j))
            out.insert(std::move(value));
        return out;
    }
    static Json write(const OrderedSet<T> &v)
    {
        return detail::writeList<std::vector<T>, T>(v.values());
    }
    // Order-free, like equality.
    static std::size_t hash(const OrderedSet<T> &v)
    {
        std::size_t sum = v.size();
        for (const auto &value : v)
            sum += hashCombine(0x5e7, JsonCodec<T>::hash(value));
        return sum;
    }
    static QString text(const OrderedSet<T> &v)
    {
        QString out = detail::listText<std::vector<T>, T>(v.values());
        out[0] = u'{';
        out[out.size() - 1] = u'}';
        return out;
    }
};

template <class V>
struct JsonCodec<OrderedMap<V>>
{
    static OrderedMap<V> read(const Json &j)
    {
        if (!j.is_object())
            throwJsonKind("object", j);
        OrderedMap<V> out;
        for (auto it = j.begin(); it != j.end(); ++it) {
            try {
                out.insert(QString::fromStdString(it.key()), JsonCodec<V>::read(it.value()));
            } catch (const JsonTypeError &e) {
                throw e.atKey(it.key());
            }
        }
        return out;
    }
    static Json write(const OrderedMap<V> &v)
    {
        Json out = Json::object();
        for (const auto &[key, value] : v)
            out[key.toStdString()] = JsonCodec<V>::write(value);
        return out;
    }
    // Order-free: maps equal in order hash alike, which is all a hash needs.
    static std::size_t hash(const OrderedMap<V> &v)
    {
        std::size_t sum = v.size();
        for (const auto &[key, value] : v)
            sum += hashCombine(qHash(key), JsonCodec<V>::hash(value));
        return sum;
    }
    static QString text(const OrderedMap<V> &v)
    {
        QString out = QStringLiteral("{");
        bool first = true;
        for (const auto &[key, value] : v) {
            if (!first)
                out += QStringLiteral(", ");
            first = false;
            out += key + QStringLiteral(": ") + JsonCodec<V>::text(value);
        }
        return out + u'}';
    }
};

// Nested records go through the record's own members where it has them, so a record's table
// code is compiled once (in its .cpp, see OVRA_RECORD_DEFINE) rather than in every user.
template <Record R>
struct JsonCodec<R>
{
    static R read(const Json &j)
    {
        if constexpr (requires { R::readJson(j); })
            return R::readJson(j);
        else
            return readRecord<R>(j);
    }
    static Json write(const R &v)
    {
        if constexpr (requires { v.toJson(); })
            return v.toJson();
        else
            return writeRecord(v);
    }
    static std::size_t hash(const R &v)
    {
        if constexpr (requires { v.hashValue(); })
            return v.hashValue();
        else
            return hashRecord(v);
    }
    static QString text(const R &v)
    {
        if constexpr (requires { v.toString(); })
            return v.toString();
        else
            return recordText(v);
    }
};

// ---- Record operations ----

namespace detail {
template <Record R>
const auto &fieldTable()
{
    static const auto table = R::fields();
    return table;
}

template <class R, class T>
void readField(R &out, const Json &json, const FieldDef<R, T> &f)
{
    if (f.has(kFieldTransient) || f.key.empty())
        return;
    const auto it = json.find(std::string(f.key));
    if (it == json.end() || it->is_null()) {
        if (f.has(kFieldRequired))
            throw JsonTypeError(std::string(f.key), "a value is required");
        return;
    }
    try {
        out.*f.member = f.customRead ? f.customRead(*it) : JsonCodec<T>::read(*it);
    } catch (const JsonTypeError &e) {
        if (f.has(kFieldLenient))
            return;
        throw e.atKey(f.key);
    } catch (const std::exception &) {
        if (f.has(kFieldLenient))
            return;
        throw;
    }
}
} // namespace detail

// Reads a record from a JSON object: missing or null keys keep the member's default, unknown keys
// are ignored. Throws JsonTypeError on a wrong kind and ArgumentError on an unknown enum text.
template <Record R>
R readRecord(const Json &json)
{
    if (!json.is_object())
        throwJsonKind("object", json);
    R out{};
    std::apply([&](const auto &...f) { (detail::readField(out, json, f), ...); },
               detail::fieldTable<R>());
    return out;
}

// Writes every JSON field in table order; absent optionals as null.
template <Record R>
Json writeRecord(const R &record)
{
    Json out = Json::object();
    std::apply(
        [&](const auto &...f) {
            (
                [&](const auto &fd) {
                    using T = typename std::decay_t<decltype(fd)>::Type;
                    if (fd.has(kFieldTransient) || fd.has(kFieldReadOnly) || fd.key.empty())
                        return;
                    const T &value = record.*fd.member;
                    out[std::string(fd.key)] =
                        fd.customWrite ? fd.customWrite(value) : JsonCodec<T>::write(value);
                }(f),
                ...);
        },
        detail::fieldTable<R>());
    return out;
}

template <Record R>
std::size_t hashRecord(const R &record)
{
    std::size_t seed = qHash(QByteArrayView(R::recordName.data(), R::recordName.size()));
    std::apply(
        [&](const auto &...f) {
            ((seed = hashCombine(seed, JsonCodec<typename std::decay_t<decltype(f)>::Type>::hash(
                                           record.*f.member))),
             ...);
        },
        detail::fieldTable<R>());
    return seed;
}

// "Name(field: value, ...)", for logs and test output.
template <Record R>
QString recordText(const R &record)
{
    QString out = QString::fromUtf8(R::recordName.data(), qsizetype(R::recordName.size())) + u'(';
    bool first = true;
    std::apply(
        [&](const auto &...f) {
            (
                [&](const auto &fd) {
                    using T = typename std::decay_t<decltype(fd)>::Type;
                    if (fd.has(kFieldHidden))
                        return;
                    if (!first)
                        out += QStringLiteral(", ");
                    first = false;
                    out += QString::fromUtf8(fd.name.data(), qsizetype(fd.name.size()))
                           + QStringLiteral(": ")
                           + (fd.customText ? fd.customText(record.*fd.member)
                                            : JsonCodec<T>::text(record.*fd.member));
                }(f),
                ...);
        },
        detail::fieldTable<R>());
    return out + u')';
}

template <Record R>
size_t qHash(const R &record, size_t seed = 0)
{
    return hashCombine(seed, JsonCodec<R>::hash(record));
}

template <Record R>
QDebug operator<<(QDebug debug, const R &record)
{
    QDebugStateSaver saver(debug);
    debug.noquote().nospace() << JsonCodec<R>::text(record);
    return debug;
}

// Lets QCOMPARE print records on failure.
template <Record R>
char *toString(const R &record)
{
    return qstrdup(JsonCodec<R>::text(record).toUtf8().constData());
}

} // namespace ovra

template <ovra::Record R>
struct std::hash<R>
{
    std::size_t operator()(const R &record) const { return ovra::JsonCodec<R>::hash(record); }
};

// Declares the record's name, value equality, `toJson`, `toString`, `hashValue` and `readJson`
// (the plain table reader), defined inline. Records whose reader is not the plain table reader
// use this and define their own `fromJson`.
#define OVRA_RECORD_BASE(Name)                                                                     \
    static constexpr std::string_view recordName = #Name;                                          \
    bool operator==(const Name &) const = default;                                                 \
    ::ovra::Json toJson() const { return ::ovra::writeRecord(*this); }                             \
    QString toString() const { return ::ovra::recordText(*this); }                                 \
    std::size_t hashValue() const { return ::ovra::hashRecord(*this); }                            \
    static Name readJson(const ::ovra::Json &json) { return ::ovra::readRecord<Name>(json); }

// The above plus `fromJson` by the field table.
#define OVRA_RECORD(Name)                                                                          \
    OVRA_RECORD_BASE(Name)                                                                         \
    static Name fromJson(const ::ovra::Json &json) { return ::ovra::readRecord<Name>(json); }

// The same members, only declared: the record's .cpp defines them once with OVRA_RECORD_DEFINE
// (or OVRA_RECORD_DEFINE_BASE), which keeps the table code out of every file that uses it.
#define OVRA_RECORD_DECLARE_BASE(Name)                                                             \
    static constexpr std::string_view recordName = #Name;                                          \
    bool operator==(const Name &) const = default;                                                 \
    ::ovra::Json toJson() const;                                                                   \
    QString toString() const;                                                                      \
    std::size_t hashValue() const;                                                                 \
    static Name readJson(const ::ovra::Json &json);

#define OVRA_RECORD_DECLARE(Name)                                                                  \
    OVRA_RECORD_DECLARE_BASE(Name)                                                                 \
    static Name fromJson(const ::ovra::Json &json);

#define OVRA_RECORD_DEFINE_BASE(Name)                                                              \
    ::ovra::Json Name::toJson() const { return ::ovra::writeRecord(*this); }                       \
    QString Name::toString() const { return ::ovra::recordText(*this); }                           \
    std::size_t Name::hashValue() const { return ::ovra::hashRecord(*this); }                      \
    Name Name::readJson(const ::ovra::Json &json) { return ::ovra::readRecord<Name>(json); }

#define OVRA_RECORD_DEFINE(Name)                                                                   \
    OVRA_RECORD_DEFINE_BASE(Name)                                                                  \
    Name Name::fromJson(const ::ovra::Json &json) { return readJson(json); }
