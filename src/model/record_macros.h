#pragma once

// The macros a record uses to declare and define its members; see model/record.h.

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
