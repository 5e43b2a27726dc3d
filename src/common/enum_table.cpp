/*
 * Splits the stringised member list of OVRA_ENUM into names, and writes JSON values as text for
 * enumFromJson's error messages.
 */
#include "common/enum_table.h"

namespace ovra::detail {

std::vector<std::string> splitEnumNames(std::string_view list)
{
    std::vector<std::string> names;
    std::string current;
    auto flush = [&] {
        if (!current.empty())
            names.push_back(current);
        current.clear();
    };
    // Spaces, tabs and newlines are dropped and empty pieces skipped, so "a, b,," gives a and b.
    for (const char c : list) {
        if (c == ',')
            flush();
        else if (c != ' ' && c != '\n' && c != '\t')
            current.push_back(c);
    }
    flush();
    return names;
}

std::string jsonTextForMessage(const nlohmann::ordered_json &value)
{
    // Strings appear without quotes; other values appear as their JSON text.
    return value.is_string() ? value.get<std::string>() : value.dump();
}

std::string joinJsonTexts(const std::vector<nlohmann::ordered_json> &values)
{
    std::string out;
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i)
            out += ", ";
        out += jsonTextForMessage(values[i]);
    }
    return out;
}

} // namespace ovra::detail
