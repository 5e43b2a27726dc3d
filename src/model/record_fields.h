#pragma once

#include "model/ordered_collections.h"

namespace ovra {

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

} // namespace ovra
