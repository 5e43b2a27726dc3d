/*
 * Reads the values of panel records at three strengths. Strict readers throw when the JSON kind
 * differs. Lenient readers convert numbers, texts and booleans and fall back to a default. Writers
 * emit null for an empty optional. at treats a missing key, a null value and a container that is
 * not an object alike, so callers only test for null.
 */
#include "panel/panel_json.h"

#include <cmath>
#include <limits>

namespace ovra::panel_json {

qint64 strictInt(const Json &value)
{
    // An unsigned value above the qint64 maximum is refused rather than wrapped. For example, 2^63
    // throws "integer out of range".
    if (value.is_number_integer()) {
        if (value.is_number_unsigned() &&
            value.get<std::uint64_t>() >
                static_cast<std::uint64_t>(std::numeric_limits<qint64>::max()))
            throw JsonTypeError("", "integer out of range");
        return value.get<qint64>();
    }
    throwJsonKind("integer", value);
}

double strictNumber(const Json &value)
{
    if (!value.is_number())
        throwJsonKind("number", value);
    return value.get<double>();
}

QString strictText(const Json &value)
{
    if (!value.is_string())
        throwJsonKind("string", value);
    return QString::fromStdString(value.get_ref<const std::string &>());
}

bool strictBool(const Json &value)
{
    if (!value.is_boolean())
        throwJsonKind("boolean", value);
    return value.get<bool>();
}

bool lenientFlag(const Json &value)
{
    if (value.is_boolean())
        return value.get<bool>();
    // Only the integer 1 counts as true. For example, 2, 1.0 and "1" are all false.
    return value.is_number_integer() && value.get<qint64>() == 1;
}

qint64 intOrZero(const Json &value)
{
    try {
        // Catches strictInt's range error, so an unsigned value above the qint64 maximum reads as
        // 0.
        return value.is_number_integer() ? strictInt(value) : 0;
    } catch (const JsonTypeError &) {
        return 0;
    }
}

// Truncates toward zero and clamps at the ends of the range. For example, -2.7 gives -2, NaN gives
// 0 and 1e30 gives the qint64 maximum.
qint64 truncated(double value)
{
    if (std::isnan(value))
        return 0;
    const double whole = std::trunc(value);
    if (whole <= static_cast<double>(std::numeric_limits<qint64>::min()))
        return std::numeric_limits<qint64>::min();
    if (whole >= static_cast<double>(std::numeric_limits<qint64>::max()))
        return std::numeric_limits<qint64>::max();
    return static_cast<qint64>(whole);
}

qint64 lenientInt(const Json &value, qint64 fallback)
{
    if (value.is_number_integer())
        return value.is_number_unsigned() ? truncated(value.get<double>()) : value.get<qint64>();
    if (value.is_number())
        return truncated(value.get<double>());
    if (value.is_string()) {
        bool ok = false;
        // Surrounding spaces are ignored and only base-10 whole numbers parse. For example, " 42 "
        // gives 42, while "4.5" gives the fallback.
        const qint64 parsed = strictText(value).trimmed().toLongLong(&ok, 10);
        return ok ? parsed : fallback;
    }
    return fallback;
}

qint64 tolerantInt(const Json &value)
{
    if (value.is_boolean())
        return value.get<bool>() ? 1 : 0;
    if (value.is_string()) {
        // The comparison ignores letter case, so "Yes" gives 1. Any other text, such as "7", falls
        // through to lenientInt.
        const QString text = strictText(value).toLower();
        if (text == QLatin1String("true") || text == QLatin1String("yes"))
            return 1;
        if (text == QLatin1String("false") || text == QLatin1String("no"))
            return 0;
    }
    return lenientInt(value, 0);
}

QString textForm(const Json &value)
{
    if (value.is_string())
        return strictText(value);
    // Non-float values other than strings use the JSON dump. For example, true gives "true", 12
    // gives "12" and null gives "null".
    if (value.is_number_float()) {
        // Whole reals keep their ".0", as the panel's own clients print them.
        return doubleText(value.get<double>());
    }
    return QString::fromStdString(value.dump());
}

std::optional<qint64> optionalInt(const Json &value)
{
    // Any value that is not an integer throws through strictInt.
    return strictInt(value);
}

double lenientAmount(const Json &value)
{
    double amount = 0;
    if (value.is_number()) {
        amount = value.get<double>();
    } else if (value.is_string()) {
        bool ok = false;
        // The text is trimmed before parsing. For example, " 12.50 " gives 12.5, and "abc" gives
        // 0.
        amount = strictText(value).trimmed().toDouble(&ok);
        if (!ok)
            amount = 0;
    }
    // "nan" and "inf" read as numbers; no price is either.
    return std::isfinite(amount) ? amount : 0;
}

QStringList textFormList(const Json &value)
{
    if (!value.is_array())
        throwJsonKind("array", value);
    QStringList out;
    for (const Json &entry : value)
        out << textForm(entry);
    return out;
}

const Json &at(const Json &object, const char *key)
{
    // The value is static so that the returned reference stays valid after the call.
    static const Json null;
    if (!object.is_object())
        return null;
    const auto it = object.find(key);
    return it == object.end() ? null : *it;
}

bool isAbsent(const Json &object, const char *key)
{
    return at(object, key).is_null();
}

Json optionalJson(const std::optional<qint64> &value)
{
    return value ? Json(*value) : Json();
}

Json optionalJson(const std::optional<double> &value)
{
    return value ? Json(*value) : Json();
}

Json optionalJson(const std::optional<QString> &value)
{
    return value ? Json(value->toStdString()) : Json();
}

} // namespace ovra::panel_json
