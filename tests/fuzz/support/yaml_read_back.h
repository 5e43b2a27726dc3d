#pragma once

#include <stdexcept>
#include <string>

#ifndef Q_MOC_RUN // moc needs nothing from this large header
#include <nlohmann/json.hpp>
#endif

// Reads the YAML writer's output back into JSON with two independent readers, so that a test
// can check the text means what was written. Scalars resolve as the core schema does: a quoted
// scalar is text, a plain one null, a boolean, an integer or a real when it reads as one.

namespace ovra::yaml_check {

using Json = nlohmann::ordered_json;

// Thrown when a reader refuses the text, or when a plain map key would not read as text.
class ReadError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

Json readWithYamlCpp(const std::string &text);
Json readWithLibyaml(const std::string &text);

} // namespace ovra::yaml_check
