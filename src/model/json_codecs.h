/*
 * Gives each value type a record can hold a codec of four static functions: read from JSON, write
 * to JSON, hash, and show as text. Scalar codecs check the JSON kind and report a mismatch through
 * throwJsonKind. Optionals, durations, lists, sets and maps build their codec from the element
 * type's codec. Records use their own members when they declare them and the table-driven
 * functions declared here otherwise. List and map readers catch an element's JsonTypeError and
 * rethrow it tagged with the index or key, so a nested failure carries its location.
 */
#pragma once

#include "model/record_fields.h"

namespace ovra {

// ---- Codecs: JSON, hash and text of one value type ----

template <class T, class = void>
struct JsonCodec; // no codec for this type: give the field readWith/writeWith or add one

// Declared ahead because JsonCodec<R> below falls back to them.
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
        // nlohmann counts unsigned numbers as integers too, so this test comes first; values above
        // the int64 range then saturate here instead of passing through int64.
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
                // v is non-negative here, so the cast to uint64 keeps its value.
                if (static_cast<std::uint64_t>(v) > static_cast<std::uint64_t>(L::max()))
                    return L::max();
            }
            return static_cast<T>(v);
        }
        // std::trunc rounds toward zero: for int, 3.9 reads 3 and -2.7 reads -2; for std::uint8_t,
        // 300 reads 255 and -5 reads 0.
        if (j.is_number_float()) {
            const double v = std::trunc(j.get<double>());
            if (std::isnan(v))
                return 0;
            // <= and >= are needed: for 64-bit T, double(L::max()) rounds up to
            // 9223372036854775808, one past the maximum, so a double equal to it must saturate
            // instead of being cast.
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
    // Integer JSON is accepted too and read as double; for float T the value then rounds to the
    // nearest float.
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
        // Reads the stored std::string by reference and decodes it as UTF-8.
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
    // Built from the declaration index, so members of one enumeration hash differently.
    static std::size_t hash(E v) { return enumIndex(v) * 31 + 7; }
    static QString text(E v) { return QString::fromStdString(enumText(v)); }
};

// Raw JSON, held as read.
template <>
struct JsonCodec<Json>
{
    static Json read(const Json &j) { return j; }
    static Json write(const Json &v) { return v; }
    // nlohmann's std::hash specialization, which covers the whole tree.
    static std::size_t hash(const Json &v) { return std::hash<Json>{}(v); }
    static QString text(const Json &v) { return QString::fromStdString(v.dump()); }
};

// A duration as its whole count of ticks (Rep must be integral).
template <class Rep, class Period>
struct JsonCodec<std::chrono::duration<Rep, Period>>
{
    using D = std::chrono::duration<Rep, Period>;
    // The tick count goes through Rep's codec and keeps its checks: with an integral Rep, 1.9
    // reads as 1 tick and a string throws.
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
        // Only JSON null reads as empty; any other value must satisfy T's codec.
        if (j.is_null())
            return std::nullopt;
        return JsonCodec<T>::read(j);
    }
    static Json write(const std::optional<T> &v) { return v ? JsonCodec<T>::write(*v) : Json(); }
    static std::size_t hash(const std::optional<T> &v)
    {
        // A present value mixes its hash with 1; an empty optional gives one fixed constant.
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
    // Each element either becomes one entry or throws, so the array's length is the final size.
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
    // Seeded with the size, so an empty list hashes to 0.
    std::size_t seed = std::size_t(values.size());
    for (const auto &value : values)
        seed = hashCombine(seed, JsonCodec<T>::hash(value));
    return seed;
}

template <class Container, class T>
QString listText(const Container &values)
{
    // Produces "[1, 2, 3]", and "[]" for an empty list.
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
        // Read as a list first, so a non-array throws and a bad element is tagged with its index;
        // the elements then go into the set in array order.
        for (auto &value : detail::readList<std::vector<T>, T>(j))
            out.insert(std::move(value));
        return out;
    }
    static Json write(const OrderedSet<T> &v)
    {
        return detail::writeList<std::vector<T>, T>(v.values());
    }
    // Order-free: maps equal in order hash alike, which is all a hash needs.
    static std::size_t hash(const OrderedSet<T> &v)
    {
        // A sum of per-element hashes, started from the size, so iteration order does not change
        // the result.
        std::size_t sum = v.size();
        for (const auto &value : v)
            sum += hashCombine(0x5e7, JsonCodec<T>::hash(value));
        return sum;
    }
    static QString text(const OrderedSet<T> &v)
    {
        QString out = detail::listText<std::vector<T>, T>(v.values());
        // Swaps the brackets for braces: "[a, b]" becomes "{a, b}" and "[]" becomes "{}". The list
        // text has at least two characters, so both indices exist.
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
                // Rethrows the value's JsonTypeError tagged with the key it came from.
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
            // Keys appear unquoted: {"a": 1} shows as "{a: 1}".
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
        // The requires expressions test at compile time whether R declares its own member.
        // readJson here, and toJson, hashValue and toString below, are used when present; the
        // table-driven functions are used otherwise.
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

} // namespace ovra
