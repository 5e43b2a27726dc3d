#include "common/yaml.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string_view>

namespace ovra {

namespace {

using Json = nlohmann::ordered_json;

constexpr char32_t kReplacement = 0xFFFD;

// Decodes one UTF-8 sequence at `i`. Returns its length, or 0 for a malformed sequence (overlong
// forms, surrogates and values past U+10FFFF count as malformed).
std::size_t decodeUtf8(std::string_view s, std::size_t i, char32_t &cp)
{
    const auto b0 = static_cast<unsigned char>(s[i]);
    if (b0 < 0x80) {
        cp = b0;
        return 1;
    }
    std::size_t len;
    char32_t min;
    if ((b0 & 0xE0) == 0xC0) {
        len = 2;
        cp = b0 & 0x1F;
        min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        len = 3;
        cp = b0 & 0x0F;
        min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        len = 4;
        cp = b0 & 0x07;
        min = 0x10000;
    } else {
        return 0;
    }
    if (i + len > s.size())
        return 0;
    for (std::size_t k = 1; k < len; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (b & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return len;
}

// Characters that YAML cannot carry as they are inside a quoted or block text, or that some
// readers take as line breaks (NEL, LS, PS) or strip (BOM). Tab and line feed are handled by the
// callers.
bool mustEscape(char32_t cp)
{
    if (cp < 0x20)
        return cp != '\t' && cp != '\n';
    if (cp < 0x7F)
        return false;
    if (cp <= 0x9F)
        return true; // DEL and the C1 controls, NEL among them
    return cp == 0x2028 || cp == 0x2029 || cp == 0xFEFF || cp == 0xFFFE || cp == 0xFFFF;
}

// White space as the key pattern understands it (Unicode white space, BOM included).
bool isSpace(char32_t cp)
{
    return (cp >= 0x09 && cp <= 0x0D) || cp == 0x20 || cp == 0xA0 || cp == 0x1680 ||
           (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 || cp == 0x2029 || cp == 0x202F ||
           cp == 0x205F || cp == 0x3000 || cp == 0xFEFF;
}

struct TextScan
{
    bool newline = false;   // holds a line feed
    bool escapes = false;   // holds a character that must be escaped (or malformed UTF-8)
    bool malformed = false; // holds malformed UTF-8
};

TextScan scanText(std::string_view s)
{
    TextScan scan;
    for (std::size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        if (b >= 0x20 && b < 0x7F) {
            ++i;
            continue;
        }
        char32_t cp;
        const std::size_t len = decodeUtf8(s, i, cp);
        if (len == 0) {
            scan.malformed = true;
            scan.escapes = true;
            ++i;
            continue;
        }
        if (cp == '\n')
            scan.newline = true;
        else if (mustEscape(cp))
            scan.escapes = true;
        i += len;
    }
    return scan;
}

void appendUtf8(std::string &out, char32_t cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

void appendHex(std::string &out, char32_t cp, int digits)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4)
        out += kHex[(cp >> shift) & 0xF];
}

void appendEscape(std::string &out, char32_t cp)
{
    switch (cp) {
    case 0x00:
        out += "\\0";
        return;
    case 0x07:
        out += "\\a";
        return;
    case 0x08:
        out += "\\b";
        return;
    case 0x0A:
        out += "\\n";
        return;
    case 0x0B:
        out += "\\v";
        return;
    case 0x0C:
        out += "\\f";
        return;
    case 0x0D:
        out += "\\r";
        return;
    case 0x1B:
        out += "\\e";
        return;
    case 0x2028:
        out += "\\L";
        return;
    case 0x2029:
        out += "\\P";
        return;
    default:
        break;
    }
    if (cp <= 0xFF) {
        out += "\\x";
        appendHex(out, cp, 2);
    } else {
        out += "\\u";
        appendHex(out, cp, 4);
    }
}

// A double-quoted text. Besides the backslash and the double quote, line breaks and characters
// YAML cannot hold as they are get escape sequences, so the text reads back unchanged; malformed
// UTF-8 is written as U+FFFD.
void writeQuoted(std::string &out, std::string_view s, bool escapes)
{
    out += '"';
    if (!escapes) {
        std::size_t start = 0;
        for (std::size_t i = 0; i < s.size(); ++i) {
            const char c = s[i];
            if (c == '"' || c == '\\' || c == '\n') {
                out.append(s.data() + start, i - start);
                out += c == '\n' ? "\\n" : (c == '"' ? "\\\"" : "\\\\");
                start = i + 1;
            }
        }
        out.append(s.data() + start, s.size() - start);
    } else {
        for (std::size_t i = 0; i < s.size();) {
            const auto b = static_cast<unsigned char>(s[i]);
            if (b >= 0x20 && b < 0x7F) {
                if (b == '"' || b == '\\')
                    out += '\\';
                out += static_cast<char>(b);
                ++i;
                continue;
            }
            char32_t cp;
            const std::size_t len = decodeUtf8(s, i, cp);
            if (len == 0) {
                appendUtf8(out, kReplacement);
                ++i;
                continue;
            }
            if (cp == '\t')
                out += '\t';
            else if (cp == '\n' || mustEscape(cp))
                appendEscape(out, cp);
            else
                out.append(s.data() + i, len);
            i += len;
        }
    }
    out += '"';
}

// Whether a text with line breaks reads back unchanged from a literal block: the block's
// indentation is taken from its first non-empty line, so that line must not start with a blank;
// the "|" form keeps exactly one final line break and "|-" none, so at most one may end the
// text; and a text of line breaks only reads back empty.
bool fitsLiteralBlock(std::string_view s)
{
    std::size_t i = 0;
    while (i < s.size() && s[i] == '\n')
        ++i;
    if (i == s.size())
        return false;
    // The first line sets the block's indentation: one starting with a blank (a tab counts,
    // which strict readers refuse as indentation) would need an indentation indicator.
    if (s[i] == ' ' || s[i] == '\t')
        return false;
    if (s.size() >= 2 && s[s.size() - 1] == '\n' && s[s.size() - 2] == '\n')
        return false;
    return true;
}

void writeIndent(std::string &out, int indent)
{
    out.append(static_cast<std::size_t>(indent), ' ');
}

// "|" or "|-", a line break, then every line of the text at `indent`.
void writeLiteralBlock(std::string &out, std::string_view s, int indent)
{
    const bool trailingBreak = s.back() == '\n';
    if (trailingBreak)
        s.remove_suffix(1);
    out += trailingBreak ? "|\n" : "|-\n";
    std::size_t start = 0;
    while (true) {
        const std::size_t end = s.find('\n', start);
        writeIndent(out, indent);
        if (end == std::string_view::npos) {
            out.append(s.data() + start, s.size() - start);
            out += '\n';
            break;
        }
        out.append(s.data() + start, end - start);
        out += '\n';
        start = end + 1;
    }
}

// Writes a text value. A literal block ends with its own line break; the return value tells
// whether one was written.
bool writeText(std::string &out, std::string_view s, int blockIndent)
{
    if (s.empty()) {
        out += "\"\"";
        return false;
    }
    // Most texts hold nothing that needs care: write them in quotes in one pass, and fall back
    // to the full treatment at the first line break or special character.
    const std::size_t mark = out.size();
    out += '"';
    std::size_t start = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const auto b = static_cast<unsigned char>(s[i]);
        if (b >= 0x20 && b < 0x7F) {
            if (b == '"' || b == '\\') {
                out.append(s.data() + start, i - start);
                out += '\\';
                start = i;
            }
            continue;
        }
        if (b == '\t')
            continue;
        if (b >= 0x80) {
            char32_t cp;
            const std::size_t len = decodeUtf8(s, i, cp);
            if (len != 0 && !mustEscape(cp)) {
                i += len - 1;
                continue;
            }
        }
        out.resize(mark);
        const TextScan scan = scanText(s);
        if (scan.newline && !scan.escapes && fitsLiteralBlock(s)) {
            writeLiteralBlock(out, s, blockIndent);
            return true;
        }
        writeQuoted(out, s, true);
        return false;
    }
    out.append(s.data() + start, s.size() - start);
    out += '"';
    return false;
}

// Shortest round-trip digits of a real number, laid out as Dart and JavaScript print numbers
// (exponent form below 1e-6 and from 1e21 on), with ".0" on integral values.
void writeDouble(std::string &out, double v)
{
    if (std::isnan(v)) {
        out += ".nan";
        return;
    }
    if (std::isinf(v)) {
        out += v < 0 ? "-.inf" : ".inf";
        return;
    }
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
    std::string_view sci(buf, static_cast<std::size_t>(res.ptr - buf));
    if (sci.front() == '-') {
        out += '-';
        sci.remove_prefix(1);
    }
    const std::size_t ePos = sci.find('e');
    std::string digits;
    for (char c : sci.substr(0, ePos))
        if (c != '.')
            digits += c;
    int exponent = 0;
    std::from_chars(sci.data() + ePos + 1 + (sci[ePos + 1] == '+' ? 1 : 0), sci.data() + sci.size(),
                    exponent);
    const int k = static_cast<int>(digits.size());
    const int n = exponent + 1;
    if (k <= n && n <= 21) {
        out += digits;
        out.append(static_cast<std::size_t>(n - k), '0');
        out += ".0";
    } else if (0 < n && n <= 21) {
        out.append(digits, 0, static_cast<std::size_t>(n));
        out += '.';
        out.append(digits, static_cast<std::size_t>(n));
    } else if (-6 < n && n <= 0) {
        out += "0.";
        out.append(static_cast<std::size_t>(-n), '0');
        out += digits;
    } else {
        out += digits[0];
        if (k > 1) {
            out += '.';
            out.append(digits, 1);
        }
        out += 'e';
        out += n - 1 >= 0 ? '+' : '-';
        out += std::to_string(std::abs(n - 1));
    }
}

template <class Int> void writeInteger(std::string &out, Int v)
{
    char buf[32];
    const auto res = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, res.ptr);
}

bool isAsciiDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The key pattern's number: an optional minus, then digits with an optional fraction, or a
// point followed by digits.
bool isPlainNumber(std::string_view s)
{
    if (!s.empty() && s.front() == '-')
        s.remove_prefix(1);
    if (s.empty())
        return false;
    std::size_t i = 0;
    while (i < s.size() && isAsciiDigit(s[i]))
        ++i;
    if (i == s.size())
        return true;
    const bool intPart = i > 0;
    if (s[i] != '.')
        return false;
    ++i;
    const std::size_t fracStart = i;
    while (i < s.size() && isAsciiDigit(s[i]))
        ++i;
    return i == s.size() && (intPart || i > fracStart);
}

bool allOf(std::string_view s, bool (*pred)(char))
{
    for (char c : s)
        if (!pred(c))
            return false;
    return true;
}

// Plain texts that common YAML readers (the core's among them) resolve to numbers: signed
// decimal, hexadecimal, octal and binary integers, underscores as digit separators, and floats
// with exponents.
bool readsAsNumber(std::string_view key)
{
    if (key.empty())
        return false;
    const char first = key.front();
    if (!(isAsciiDigit(first) || first == '-' || first == '+' || first == '.'))
        return false;
    std::string s;
    s.reserve(key.size());
    for (char c : key)
        if (c != '_')
            s += c;
    std::string_view v(s);
    if (!v.empty() && (v.front() == '-' || v.front() == '+'))
        v.remove_prefix(1);
    if (v.empty())
        return false;
    if (v.size() > 2 && v[0] == '0') {
        const std::string_view body = v.substr(2);
        switch (v[1]) {
        case 'x':
        case 'X':
            return allOf(body,
                         [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; });
        case 'o':
        case 'O':
            return allOf(body, [](char c) { return c >= '0' && c <= '7'; });
        case 'b':
        case 'B':
            return allOf(body, [](char c) { return c == '0' || c == '1'; });
        default:
            break;
        }
    }
    // [0-9]+(\.[0-9]*)?|\.[0-9]+, then an optional exponent.
    std::size_t i = 0;
    while (i < v.size() && isAsciiDigit(v[i]))
        ++i;
    bool digits = i > 0;
    if (i < v.size() && v[i] == '.') {
        ++i;
        const std::size_t fracStart = i;
        while (i < v.size() && isAsciiDigit(v[i]))
            ++i;
        digits = digits || i > fracStart;
    }
    if (!digits)
        return false;
    if (i < v.size() && (v[i] == 'e' || v[i] == 'E')) {
        ++i;
        if (i < v.size() && (v[i] == '+' || v[i] == '-'))
            ++i;
        const std::size_t expStart = i;
        while (i < v.size() && isAsciiDigit(v[i]))
            ++i;
        if (i == expStart)
            return false;
    }
    return i == v.size();
}

bool startsWithMarker(std::string_view key, std::string_view marker)
{
    if (key.substr(0, 3) != marker)
        return false;
    return key.size() == 3 || key[3] == ' ' || key[3] == '\t';
}

void writeKey(std::string &out, std::string_view key)
{
    if (key.empty()) {
        out += "\"\"";
        return;
    }
    if (!yaml_detail::keyNeedsQuotes(key)) {
        out.append(key);
        return;
    }
    writeQuoted(out, key, true);
}

// Keys longer than this (in bytes, so never more than 1024 characters with their quotes) are
// written as explicit keys.
constexpr std::size_t kMaxImplicitKey = 1000;

class Writer
{
public:
    explicit Writer(std::string &out)
        : m_out(out)
    {}

    void writeDocument(const Json &value)
    {
        if (value.is_object() && !value.empty()) {
            writeMap(value, 0, false);
        } else if (value.is_array() && !value.empty()) {
            writeList(value, 0, false);
        } else if (!writeScalar(value, 2)) {
            m_out += '\n';
        }
    }

private:
    // A non-empty map at `indent`; with `inlineFirst` its first entry continues the current
    // line (after a list item's "- ").
    void writeMap(const Json &map, int indent, bool inlineFirst)
    {
        bool first = true;
        for (auto it = map.begin(); it != map.end(); ++it) {
            if (!(first && inlineFirst))
                writeIndent(m_out, indent);
            first = false;
            const std::size_t keyStart = m_out.size();
            writeKey(m_out, it.key());
            if (m_out.size() - keyStart > kMaxImplicitKey) {
                // Readers take a key of more than 1024 characters only in the explicit form.
                m_out.insert(keyStart, "? ");
                m_out += '\n';
                writeIndent(m_out, indent);
            }
            m_out += ':';
            writeValue(it.value(), indent);
        }
    }

    void writeList(const Json &list, int indent, bool inlineFirst)
    {
        bool first = true;
        for (const auto &item : list) {
            if (!(first && inlineFirst))
                writeIndent(m_out, indent);
            first = false;
            m_out += "- ";
            if (item.is_object() && !item.empty())
                writeMap(item, indent + 2, true);
            else if (item.is_array() && !item.empty())
                writeList(item, indent + 2, true);
            else if (!writeScalar(item, indent + 2))
                m_out += '\n';
        }
    }

    // The value of a map entry whose key sits at `indent`; the key and ':' are written.
    void writeValue(const Json &value, int indent)
    {
        if (value.is_object() && !value.empty()) {
            m_out += '\n';
            writeMap(value, indent + 2, false);
        } else if (value.is_array() && !value.empty()) {
            m_out += '\n';
            writeList(value, indent + 2, false);
        } else {
            m_out += ' ';
            if (!writeScalar(value, indent + 2))
                m_out += '\n';
        }
    }

    // Scalars and empty containers. Returns true when the line break was written too (literal
    // blocks, binary lists).
    bool writeScalar(const Json &value, int blockIndent)
    {
        switch (value.type()) {
        case Json::value_t::object:
            m_out += "{}";
            return false;
        case Json::value_t::array:
            m_out += "[]";
            return false;
        case Json::value_t::string:
            return writeText(m_out, value.get_ref<const std::string &>(), blockIndent);
        case Json::value_t::boolean:
            m_out += value.get<bool>() ? "true" : "false";
            return false;
        case Json::value_t::number_integer:
            writeInteger(m_out, value.get<std::int64_t>());
            return false;
        case Json::value_t::number_unsigned:
            writeInteger(m_out, value.get<std::uint64_t>());
            return false;
        case Json::value_t::number_float:
            writeDouble(m_out, value.get<double>());
            return false;
        case Json::value_t::binary: {
            // Bytes are written in their JSON form, a list of numbers.
            const auto &bytes = value.get_binary();
            if (bytes.empty()) {
                m_out += "[]";
                return false;
            }
            Json list = Json::array();
            for (auto b : bytes)
                list.push_back(static_cast<int>(b));
            m_out += '\n';
            writeList(list, blockIndent, false);
            return true;
        }
        case Json::value_t::null:
        case Json::value_t::discarded:
        default:
            m_out += "null";
            return false;
        }
    }

    std::string &m_out;
};

} // namespace

namespace yaml_detail {

bool keyNeedsQuotes(std::string_view key)
{
    if (key.empty())
        return true;
    static constexpr std::string_view kWords[] = {
        "true", "false", "null", "~", "?", ":", "-",
        // further words YAML readers resolve
        "True", "TRUE", "False", "FALSE", "Null", "NULL", ".nan", ".NaN", ".NAN", ".inf", ".Inf",
        ".INF", "+.inf", "+.Inf", "+.INF", "-.inf", "-.Inf", "-.INF", "<<"};
    if (key.size() <= 5)
        for (auto word : kWords)
            if (key == word)
                return true;
    static constexpr std::string_view kLeading = "{}[]>,&*#|@%"
                                                 "!'\"`"; // tags, quotes, reserved
    if (kLeading.find(key.front()) != std::string_view::npos)
        return true;
    if (isPlainNumber(key) || readsAsNumber(key))
        return true;
    if ((key.front() == '-' && startsWithMarker(key, "---")) ||
        (key.front() == '.' && startsWithMarker(key, "...")))
        return true;

    const TextScan scan = scanText(key);
    if (scan.escapes || scan.newline)
        return true;
    // The key is well-formed UTF-8 from here on; walk its code points once.
    std::size_t i = 0;
    char32_t prev2 = 0, prev = 0, cp = 0;
    char32_t lastNonSpace = 0;
    std::size_t count = 0;
    while (i < key.size()) {
        i += decodeUtf8(key, i, cp);
        if (count == 0 && isSpace(cp))
            return true;
        // A leading '-' or '?' followed by white space.
        if (count == 1 && (prev == '-' || prev == '?') && isSpace(cp))
            return true;
        // ':' and white space followed by a further character.
        if (count >= 2 && prev2 == ':' && isSpace(prev))
            return true;
        // White space followed by '#'.
        if (count >= 1 && cp == '#' && isSpace(prev))
            return true;
        if (!isSpace(cp))
            lastNonSpace = cp;
        prev2 = prev;
        prev = cp;
        ++count;
    }
    // Ends with white space, or with ':' and optional white space.
    if (isSpace(cp) || lastNonSpace == ':')
        return true;
    return false;
}

} // namespace yaml_detail

std::string Yaml::encode(const nlohmann::ordered_json &value) const
{
    std::string out;
    encodeTo(value, out);
    return out;
}

void Yaml::encodeTo(const nlohmann::ordered_json &value, std::string &out) const
{
    Writer(out).writeDocument(value);
}

const Yaml &yaml()
{
    static const Yaml instance;
    return instance;
}

} // namespace ovra
