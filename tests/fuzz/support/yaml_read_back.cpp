/*
 * Reads YAML text back into JSON twice: once through yaml-cpp's node tree and once through
 * libyaml's event stream, so two parsers judge the same output. Both paths share the scalar rules.
 * A plain scalar goes through resolvePlain, and a quoted one stays text. A plain map key must
 * resolve to text, or ReadError is thrown. Parser errors from either library are rethrown as
 * ReadError naming the library. The libyaml path accepts exactly one document, or an empty stream
 * read as null, and refuses aliases.
 */
#include "yaml_read_back.h"

#include <yaml.h>
#include <yaml-cpp/yaml.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <regex>
#include <string_view>
#include <utility>

namespace ovra::yaml_check {

namespace {

bool isOneOf(std::string_view text, std::initializer_list<std::string_view> words)
{
    for (auto word : words)
        if (text == word)
            return true;
    return false;
}

// A plain scalar's value under the core schema.
Json resolvePlain(const std::string &text)
{
    // The empty text counts as null, so an empty plain scalar reads as null, and keyText refuses
    // it as a plain key.
    if (isOneOf(text, {"", "~", "null", "Null", "NULL"}))
        return nullptr;
    if (isOneOf(text, {"true", "True", "TRUE"}))
        return true;
    if (isOneOf(text, {"false", "False", "FALSE"}))
        return false;
    // The patterns are static, so they are compiled once and reused by every call.
    static const std::regex integer("[-+]?[0-9]+");
    static const std::regex real(R"([-+]?(\.[0-9]+|[0-9]+(\.[0-9]*)?)([eE][-+]?[0-9]+)?)");
    // A non-negative integer is read as unsigned 64-bit and a negative one as signed; "+7" skips
    // its sign and reads as unsigned 7. A value too large for either falls through to strtod as a
    // real.
    if (std::regex_match(text, integer)) {
        const char *begin = text.data() + (text[0] == '+' ? 1 : 0);
        const char *end = text.data() + text.size();
        if (text[0] != '-') {
            std::uint64_t u = 0;
            if (std::from_chars(begin, end, u).ec == std::errc())
                return u;
        } else {
            std::int64_t i = 0;
            if (std::from_chars(begin, end, i).ec == std::errc())
                return i;
        }
        return std::strtod(text.c_str(), nullptr);
    }
    // The real pattern takes forms such as ".5", "5." and "1e3". "1e3" fails the integer pattern
    // because of its exponent, so it is read here as a real.
    if (std::regex_match(text, real))
        return std::strtod(text.c_str(), nullptr);
    if (isOneOf(text, {".inf", ".Inf", ".INF", "+.inf", "+.Inf", "+.INF"}))
        return std::numeric_limits<double>::infinity();
    if (isOneOf(text, {"-.inf", "-.Inf", "-.INF"}))
        return -std::numeric_limits<double>::infinity();
    if (isOneOf(text, {".nan", ".NaN", ".NAN"}))
        return std::numeric_limits<double>::quiet_NaN();
    // Everything else stays text, for example "yes" or "0x10", since neither matches any rule
    // above.
    return text;
}

Json scalar(const std::string &text, bool plain)
{
    return plain ? resolvePlain(text) : Json(text);
}

// JSON keys are always text. A plain key that would resolve to anything else, such as true or 1,
// could not stand for the same key when read back, so it is refused.
std::string keyText(const std::string &text, bool plain)
{
    if (plain && !resolvePlain(text).is_string())
        throw ReadError("plain key does not read as text: \"" + text + "\"");
    return text;
}

// The tag "?" is how yaml-cpp marks a plain scalar without an explicit tag; any other tag is
// treated as quoted text.
Json fromYamlCpp(const YAML::Node &node)
{
    switch (node.Type()) {
    case YAML::NodeType::Map: {
        Json out = Json::object();
        for (const auto &entry : node) {
            if (!entry.first.IsScalar())
                throw ReadError("map key is not a scalar");
            // A repeated key is assigned again, so it keeps the value of its last occurrence.
            out[keyText(entry.first.Scalar(), entry.first.Tag() == "?")] =
                fromYamlCpp(entry.second);
        }
        return out;
    }
    case YAML::NodeType::Sequence: {
        Json out = Json::array();
        for (const auto &item : node)
            out.push_back(fromYamlCpp(item));
        return out;
    }
    case YAML::NodeType::Scalar:
        return scalar(node.Scalar(), node.Tag() == "?");
    // Null and undefined nodes, such as the root of empty input, read as null.
    default:
        return nullptr;
    }
}

// Builds JSON from libyaml's event stream.
class EventReader
{
public:
    // libyaml reads straight from the string's buffer, so the text must outlive the reader;
    // readWithLibyaml keeps it alive for the whole read.
    explicit EventReader(const std::string &text)
    {
        yaml_parser_initialize(&m_parser);
        yaml_parser_set_input_string(
            &m_parser, reinterpret_cast<const unsigned char *>(text.data()), text.size());
    }
    ~EventReader() { yaml_parser_delete(&m_parser); }
    EventReader(const EventReader &) = delete;
    EventReader &operator=(const EventReader &) = delete;

    Json document()
    {
        expect(YAML_STREAM_START_EVENT);
        Event event = next();
        // An empty stream reads as null, which matches what the yaml-cpp path gives for empty
        // input.
        if (event.get().type == YAML_STREAM_END_EVENT)
            return nullptr;
        if (event.get().type != YAML_DOCUMENT_START_EVENT)
            throw ReadError("libyaml: expected a document");
        Json value = node(next());
        expect(YAML_DOCUMENT_END_EVENT);
        // Anything after the first document, even a second empty one, is refused.
        if (next().get().type != YAML_STREAM_END_EVENT)
            throw ReadError("libyaml: more than one document");
        return value;
    }

private:
    // Owns one libyaml event. m_held is set only after a successful parse, so the destructor frees
    // only events libyaml filled in. Moving clears the source's flag, so an event passed by value
    // into node() is freed exactly once.
    class Event
    {
    public:
        Event() = default;
        ~Event()
        {
            if (m_held)
                yaml_event_delete(&m_event);
        }
        Event(Event &&other) noexcept
            : m_event(other.m_event)
            , m_held(std::exchange(other.m_held, false))
        {}
        Event(const Event &) = delete;
        Event &operator=(const Event &) = delete;
        yaml_event_t &get() { return m_event; }
        void hold() { m_held = true; }

    private:
        yaml_event_t m_event{};
        bool m_held = false;
    };

    Event next()
    {
        Event event;
        if (!yaml_parser_parse(&m_parser, &event.get())) {
            std::string problem = m_parser.problem ? m_parser.problem : "unknown error";
            throw ReadError("libyaml: " + problem + " at line " +
                            std::to_string(m_parser.problem_mark.line + 1) + ", column " +
                            std::to_string(m_parser.problem_mark.column + 1));
        }
        event.hold();
        return event;
    }

    void expect(yaml_event_type_t type)
    {
        if (next().get().type != type)
            throw ReadError("libyaml: unexpected event");
    }

    static std::string scalarText(yaml_event_t &e)
    {
        return std::string(reinterpret_cast<const char *>(e.data.scalar.value),
                           e.data.scalar.length);
    }

    Json node(Event event)
    {
        yaml_event_t &e = event.get();
        switch (e.type) {
        case YAML_SCALAR_EVENT:
            // plain_implicit is nonzero only for a plain scalar without a tag, the same case the
            // yaml-cpp path marks with "?".
            return scalar(scalarText(e), e.data.scalar.plain_implicit != 0);
        case YAML_SEQUENCE_START_EVENT: {
            Json out = Json::array();
            while (true) {
                Event item = next();
                if (item.get().type == YAML_SEQUENCE_END_EVENT)
                    return out;
                // Each nesting level adds one level of recursion, as in the yaml-cpp path.
                out.push_back(node(std::move(item)));
            }
        }
        case YAML_MAPPING_START_EVENT: {
            Json out = Json::object();
            while (true) {
                Event key = next();
                yaml_event_t &k = key.get();
                if (k.type == YAML_MAPPING_END_EVENT)
                    return out;
                if (k.type != YAML_SCALAR_EVENT)
                    throw ReadError("libyaml: map key is not a scalar");
                const std::string name = keyText(scalarText(k), k.data.scalar.plain_implicit != 0);
                // The value's events follow its key's, so the value is read only after the key has
                // been checked.
                out[name] = node(next());
            }
        }
        // The writer's output is expected to have no anchors, so an alias is refused rather than
        // resolved.
        case YAML_ALIAS_EVENT:
            throw ReadError("libyaml: alias in the writer's output");
        default:
            throw ReadError("libyaml: unexpected event");
        }
    }

    yaml_parser_t m_parser{};
};

} // namespace

Json readWithYamlCpp(const std::string &text)
{
    try {
        return fromYamlCpp(YAML::Load(text));
    } catch (const YAML::Exception &e) {
        throw ReadError(std::string("yaml-cpp: ") + e.what());
    }
}

Json readWithLibyaml(const std::string &text)
{
    EventReader reader(text);
    return reader.document();
}

} // namespace ovra::yaml_check
