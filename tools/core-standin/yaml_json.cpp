/*
 * Turns YAML text into JSON values. yaml-cpp parses the text into nodes, and convert walks them:
 * empty nodes become null, sequences arrays, and maps objects, whose non-text keys are written
 * back as flow YAML. Plain scalars resolve to null, boolean, integer or real by the YAML 1.2 core
 * schema spellings, while quoted ones and texts tagged !!str stay texts. Entries under a plain
 * "<<" key are merged in only after the map's own keys are set. Parse and file errors come back as
 * the error text with a null value.
 */
#include "yaml_json.h"

#include <cerrno>
#include <cstdlib>
#include <optional>

#include <QFile>

#include <yaml-cpp/yaml.h>

namespace ovra::standin {
namespace {

// A scalar tagged !!str carries this full tag and stays a text.
const std::string kStrTag = "tag:yaml.org,2002:str";

bool isNullText(const std::string &s)
{
    return s.empty() || s == "~" || s == "null" || s == "Null" || s == "NULL";
}

// False for an empty range, so a lone sign such as "-" is not an integer.
bool allOf(const std::string &s, std::size_t from, bool (*accept)(char))
{
    if (from >= s.size())
        return false;
    for (std::size_t i = from; i < s.size(); ++i) {
        if (!accept(s[i]))
            return false;
    }
    return true;
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}
bool isOctal(char c)
{
    return c >= '0' && c <= '7';
}
bool isHex(char c)
{
    return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

std::optional<json> resolveInteger(const std::string &s)
{
    // s is never empty here, because resolvePlain treats "" as null first.
    const std::size_t sign = (s[0] == '-' || s[0] == '+') ? 1 : 0;
    if (allOf(s, sign, isDigit)) {
        errno = 0;
        // strtoll sets ERANGE on overflow. A positive value too big for long long is retried as
        // unsigned, and anything larger becomes a double: "18446744073709551615" fits unsigned,
        // while "-9223372036854775809" becomes a double.
        const long long value = std::strtoll(s.c_str(), nullptr, 10);
        if (errno != ERANGE)
            return json(value);
        if (s[0] != '-') {
            errno = 0;
            const unsigned long long big = std::strtoull(s.c_str(), nullptr, 10);
            if (errno != ERANGE)
                return json(big);
        }
        return json(std::strtod(s.c_str(), nullptr));
    }
    // The prefixes are lowercase only and take no sign: "0o17" is 15 and "0x1F" is 31.
    if (s.size() > 2 && s[0] == '0' && s[1] == 'o' && allOf(s, 2, isOctal))
        return json(std::strtoll(s.c_str() + 2, nullptr, 8));
    if (s.size() > 2 && s[0] == '0' && s[1] == 'x' && allOf(s, 2, isHex))
        return json(std::strtoll(s.c_str() + 2, nullptr, 16));
    return std::nullopt;
}

// [-+]? ( "." digits | digits ( "." digits? )? ) ( [eE] [-+]? digits )?
bool isReal(const std::string &s)
{
    std::size_t i = (s[0] == '-' || s[0] == '+') ? 1 : 0;
    std::size_t intDigits = 0, fracDigits = 0;
    while (i < s.size() && isDigit(s[i]))
        ++i, ++intDigits;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && isDigit(s[i]))
            ++i, ++fracDigits;
    }
    // At least one digit is needed before or after the point: "." fails, while ".5" and "5." pass.
    if (intDigits == 0 && fracDigits == 0)
        return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '-' || s[i] == '+'))
            ++i;
        std::size_t expDigits = 0;
        while (i < s.size() && isDigit(s[i]))
            ++i, ++expDigits;
        if (expDigits == 0)
            return false;
    }
    // Leftover characters, as in "1.2.3", make it a text; "1e" was already refused for its missing
    // exponent digits.
    return i == s.size();
}

json resolvePlain(const std::string &s)
{
    if (isNullText(s))
        return nullptr;
    if (s == "true" || s == "True" || s == "TRUE")
        return true;
    if (s == "false" || s == "False" || s == "FALSE")
        return false;
    if (auto integer = resolveInteger(s))
        return *integer;
    // Integers are tried first, so "10" stays an integer while "1e3" becomes 1000.0.
    if (isReal(s))
        return std::strtod(s.c_str(), nullptr);
    // .inf and .nan have no JSON form; they stay texts.
    return s;
}

json convert(const YAML::Node &node);

// JSON keys must be texts. A null key becomes "null", and a sequence or map key is emitted in flow
// style.
std::string keyText(const YAML::Node &key)
{
    if (key.IsScalar())
        return key.Scalar();
    if (key.IsNull())
        return "null";
    YAML::Emitter out;
    out << YAML::Flow << key;
    return out.c_str();
}

// Adds only keys the target lacks; a source that is not an object is ignored.
void mergeInto(json &target, const json &source)
{
    if (!source.is_object())
        return;
    for (auto it = source.begin(); it != source.end(); ++it) {
        if (!target.contains(it.key()))
            target[it.key()] = it.value();
    }
}

json convertMap(const YAML::Node &node)
{
    json object = json::object();
    std::vector<json> merges;
    for (const auto &entry : node) {
        const std::string key = keyText(entry.first);
        // A "<<" tagged "!", as a quoted key is, stays an ordinary key. The merge value may be one
        // map or a list of maps.
        if (key == "<<" && entry.first.Tag() != "!") {
            json merged = convert(entry.second);
            if (merged.is_array()) {
                for (const auto &item : merged)
                    merges.push_back(item);
            } else {
                merges.push_back(std::move(merged));
            }
            continue;
        }
        // For a repeated key, the later value overwrites the earlier one.
        object[key] = convert(entry.second);
    }
    // Keys written in the map itself win over merged ones; earlier merge sources win over later.
    for (const auto &source : merges)
        mergeInto(object, source);
    return object;
}

json convert(const YAML::Node &node)
{
    switch (node.Type()) {
    case YAML::NodeType::Null:
    case YAML::NodeType::Undefined:
        return nullptr;
    case YAML::NodeType::Scalar: {
        const std::string &tag = node.Tag();
        // yaml-cpp tags quoted scalars "!" and untagged plain ones "?".
        if (tag == "!" || tag == kStrTag)
            return node.Scalar();
        // Other standard tags such as !!int are resolved by content as if plain, so "!!int abc"
        // still gives a text.
        if (tag == "?" || tag.rfind("tag:yaml.org,2002:", 0) == 0)
            return resolvePlain(node.Scalar());
        // Any other tag keeps the scalar as a text.
        return node.Scalar();
    }
    case YAML::NodeType::Sequence: {
        json array = json::array();
        for (const auto &item : node)
            array.push_back(convert(item));
        return array;
    }
    case YAML::NodeType::Map:
        return convertMap(node);
    }
    return nullptr;
}

} // namespace

YamlResult parseYamlText(const std::string &text)
{
    try {
        const YAML::Node root = YAML::Load(text);
        // An empty document gives null with no error.
        return {convert(root), {}};
    } catch (const YAML::Exception &e) {
        return {nullptr, e.what()};
    } catch (const std::exception &e) {
        return {nullptr, e.what()};
    }
}

YamlResult parseYamlFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {nullptr, "open " + path.toStdString() + ": " + file.errorString().toStdString()};
    // The file's bytes are passed on unchanged.
    return parseYamlText(file.readAll().toStdString());
}

} // namespace ovra::standin
