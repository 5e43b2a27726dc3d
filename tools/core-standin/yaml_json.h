#pragma once

#include <string>

#include <QString>

#ifndef Q_MOC_RUN // moc needs nothing from this large header
#include <nlohmann/json.hpp>
#endif

// Reads Clash configuration YAML into JSON the way the core hands it over: plain scalars are
// resolved to null, booleans, integers and reals by the YAML 1.2 core schema, quoted ones stay
// texts, map keys become texts, and merge keys ("<<") are applied.

namespace ovra::standin {

using json = nlohmann::ordered_json;

struct YamlResult
{
    json value;        // valid when error is empty
    std::string error; // the parser's message
    bool ok() const { return error.empty(); }
};

YamlResult parseYamlText(const std::string &text);
YamlResult parseYamlFile(const QString &path);

} // namespace ovra::standin
