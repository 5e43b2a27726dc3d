/*
 * Formats JsonTypeError messages and paths, names JSON value kinds and writes doubles in the text
 * form records use. An error starts with an empty path at the failing value. atKey or atIndex then
 * adds a prefix each time the error passes out through an enclosing object or array.
 */
#include "model/record.h"

#include <QLocale>

namespace ovra {

namespace {
std::string errorText(const std::string &path, const std::string &reason)
{
    if (path.empty())
        return "Type error: " + reason;
    return "Type error at \"" + path + "\": " + reason;
}
} // namespace

JsonTypeError::JsonTypeError(std::string path, std::string reason)
    : std::runtime_error(errorText(path, reason))
    , m_path(std::move(path))
    , m_reason(std::move(reason))
{}

JsonTypeError JsonTypeError::atKey(std::string_view key) const
{
    std::string path(key);
    // A dot is added before a key path but not before an index. "w" under key "a" gives "a.w",
    // while "[2]" under "a" gives "a[2]".
    if (!m_path.empty() && m_path.front() != '[')
        path += '.';
    path += m_path;
    return JsonTypeError(std::move(path), m_reason);
}

JsonTypeError JsonTypeError::atIndex(std::size_t index) const
{
    std::string path = "[" + std::to_string(index) + "]";
    if (!m_path.empty() && m_path.front() != '[')
        path += '.';
    path += m_path;
    return JsonTypeError(std::move(path), m_reason);
}

const char *jsonKindName(const Json &json)
{
    switch (json.type()) {
    case Json::value_t::null:
        return "null";
    case Json::value_t::boolean:
        return "boolean";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float:
        return "number";
    case Json::value_t::string:
        return "string";
    case Json::value_t::array:
        return "array";
    case Json::value_t::object:
        return "object";
    default:
        return "binary";
    }
}

void throwJsonKind(const char *expected, const Json &json)
{
    throw JsonTypeError({}, std::string("expected ") + expected + ", got " + jsonKindName(json));
}

QString doubleText(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    // Example: 3.0 prints as "3" and becomes "3.0", while "2.5" and exponent forms are left
    // unchanged.
    if (!text.contains(u'.') && !text.contains(u'e'))
        text += QStringLiteral(".0");
    return text;
}

} // namespace ovra
