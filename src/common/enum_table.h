#pragma once

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#ifndef Q_MOC_RUN // moc needs nothing from this large header
#include <nlohmann/json.hpp>
#endif

// One table per enumeration, from which every conversion is derived.
//
//   OVRA_ENUM(Mode, rule, global, direct)
//
// declares `enum class Mode` and its member names in declaration order. The JSON text of a
// member is its name unless `EnumJsonTexts<E>` is specialised with other JSON values (one per
// member, in declaration order).

namespace ovra {

// An argument outside what a reader or operation accepts; its message is shown as is.
class ArgumentError : public std::invalid_argument
{
public:
    using std::invalid_argument::invalid_argument;
};

template <class E>
struct EnumTraits; // specialised by OVRA_ENUM

// Specialise with `static const std::vector<nlohmann::ordered_json> &values()` to give members
// JSON forms other than their names.
template <class E>
struct EnumJsonTexts;

namespace detail {
std::vector<std::string> splitEnumNames(std::string_view list);
std::string joinJsonTexts(const std::vector<nlohmann::ordered_json> &values);
std::string jsonTextForMessage(const nlohmann::ordered_json &value);

template <class E, class = void>
struct HasJsonTexts : std::false_type
{};
template <class E>
struct HasJsonTexts<E, std::void_t<decltype(EnumJsonTexts<E>::values())>> : std::true_type
{};
} // namespace detail

template <class E>
std::size_t enumCount()
{
    return EnumTraits<E>::names().size();
}

template <class E>
std::size_t enumIndex(E value)
{
    return static_cast<std::size_t>(value);
}

// Every member in declaration order.
template <class E>
std::vector<E> enumValues()
{
    std::vector<E> values;
    values.reserve(enumCount<E>());
    for (std::size_t i = 0; i < enumCount<E>(); ++i)
        values.push_back(static_cast<E>(i));
    return values;
}

// The member's name as declared ("rule").
template <class E>
const std::string &enumName(E value)
{
    return EnumTraits<E>::names().at(enumIndex(value));
}

// The text form: "Mode.rule".
template <class E>
std::string enumText(E value)
{
    return std::string(EnumTraits<E>::typeName) + "." + enumName(value);
}

// The JSON values of all members, in declaration order.
template <class E>
const std::vector<nlohmann::ordered_json> &enumJsonValues()
{
    if constexpr (detail::HasJsonTexts<E>::value) {
        return EnumJsonTexts<E>::values();
    } else {
        static const std::vector<nlohmann::ordered_json> values = [] {
            std::vector<nlohmann::ordered_json> out;
            for (const auto &name : EnumTraits<E>::names())
                out.emplace_back(name);
            return out;
        }();
        return values;
    }
}

template <class E>
nlohmann::ordered_json enumToJson(E value)
{
    return enumJsonValues<E>().at(enumIndex(value));
}

// Reads a member from its JSON value, compared exactly. Unknown values and null fail with an
// `ArgumentError` that lists the accepted texts.
template <class E>
E enumFromJson(const nlohmann::ordered_json &json)
{
    const auto &values = enumJsonValues<E>();
    if (json.is_null())
        throw ArgumentError("A value must be provided. Supported values: "
                            + detail::joinJsonTexts(values));
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (values[i] == json && values[i].type() == json.type())
            return static_cast<E>(i);
        // Integer JSON values compare by value whatever their signedness.
        if (values[i].is_number_integer() && json.is_number_integer() && values[i] == json)
            return static_cast<E>(i);
    }
    throw ArgumentError("`" + detail::jsonTextForMessage(json)
                        + "` is not one of the supported values: "
                        + detail::joinJsonTexts(values));
}

// Looks a member up by its declared name; nothing when no member has that name.
template <class E>
std::optional<E> enumByName(std::string_view name)
{
    const auto &names = EnumTraits<E>::names();
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i] == name)
            return static_cast<E>(i);
    return std::nullopt;
}

} // namespace ovra

#define OVRA_ENUM(Name, ...)                                                                       \
    enum class Name { __VA_ARGS__ };                                                               \
    template <>                                                                                    \
    struct EnumTraits<Name>                                                                        \
    {                                                                                              \
        static constexpr std::string_view typeName = #Name;                                        \
        static const std::vector<std::string> &names()                                             \
        {                                                                                          \
            static const std::vector<std::string> list = detail::splitEnumNames(#__VA_ARGS__);     \
            return list;                                                                           \
        }                                                                                          \
    };
