#pragma once

#include <optional>

#include <QString>
#include <QStringList>

#include "model/record.h"

// The reading rules of the panel's records. "Absent" is a missing key or JSON null; strict
// readers throw JsonTypeError on a value of another kind.

namespace ovra::panel_json {

// A JSON integer (1.0 is not one).
qint64 strictInt(const Json &value);
// Any JSON number.
double strictNumber(const Json &value);
QString strictText(const Json &value);
bool strictBool(const Json &value);

// JSON true or the integer 1; anything else is false.
bool lenientFlag(const Json &value);
// The value when it is an integer, else 0.
qint64 intOrZero(const Json &value);
// An integer as it is, another number truncated toward zero, a text parsed as a decimal integer;
// anything else (and a text that does not parse) the fallback.
qint64 lenientInt(const Json &value, qint64 fallback = 0);
// true/false as 1/0, a number truncated, a text "true"/"yes" 1, "false"/"no" 0 (any letter
// case) or a decimal integer; anything else 0.
qint64 tolerantInt(const Json &value);
// A number truncated toward zero, saturating at the 64-bit range.
qint64 truncated(double value);
// The text form of any JSON value: a text as it is, numbers and booleans as written.
QString textForm(const Json &value);

// The value under `key`, or null when absent.
const Json &at(const Json &object, const char *key);
bool isAbsent(const Json &object, const char *key);

// Reads the key with `read` unless absent; a type error names the key.
template <class T, class Fn>
std::optional<T> optionalAt(const Json &object, const char *key, Fn read)
{
    const Json &value = at(object, key);
    if (value.is_null())
        return std::nullopt;
    try {
        return read(value);
    } catch (const JsonTypeError &error) {
        throw error.atKey(key);
    }
}

template <class T, class Fn> T requiredAt(const Json &object, const char *key, Fn read)
{
    const Json &value = at(object, key);
    if (value.is_null())
        throw JsonTypeError(key, "a value is required");
    try {
        return read(value);
    } catch (const JsonTypeError &error) {
        throw error.atKey(key);
    }
}

// For field tables: an integer or none, the lenient amount of a price (a number, a text holding
// one, anything else and a value that is not finite 0), and a list held as the text forms of its
// entries.
std::optional<qint64> optionalInt(const Json &value);
double lenientAmount(const Json &value);
QStringList textFormList(const Json &value);

// Writers of optional values: null when none.
Json optionalJson(const std::optional<qint64> &value);
Json optionalJson(const std::optional<double> &value);
Json optionalJson(const std::optional<QString> &value);

} // namespace ovra::panel_json
