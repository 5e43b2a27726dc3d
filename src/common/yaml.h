#pragma once

#include <string>

#ifndef Q_MOC_RUN // moc needs nothing from this large header
#include <nlohmann/json.hpp>
#endif

// The YAML writer for the core's configuration file. Its byte layout is fixed: indent 2, every
// text in double quotes (or as a literal block when it spans lines), keys plain unless they would
// read back as something else. yaml-cpp's emitter cannot produce this layout, hence our own.

namespace ovra {

class Yaml
{
public:
    // The YAML text of the value (normally a map), ending with a line break.
    std::string encode(const nlohmann::ordered_json &value) const;

    // Appends the YAML text of the value to `out`.
    void encodeTo(const nlohmann::ordered_json &value, std::string &out) const;
};

// The process-wide writer.
const Yaml &yaml();

namespace yaml_detail {
// Exposed for tests: whether a key is written in double quotes.
bool keyNeedsQuotes(std::string_view key);
} // namespace yaml_detail

} // namespace ovra
