/*
 * Parses one JSON document by recursive descent over a byte view. A Reader holds the start,
 * current and end pointers. readDocument reads one value and then demands nothing but white space.
 * readValue dispatches on the first byte; objects and arrays recurse back into it, carrying a
 * depth counter that caps nesting. Every error goes through fail, which throws JsonReadError
 * naming the byte offset of the current position.
 */
#include "core/json_reader.h"

#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace ovra {

namespace {

// Deeper nesting than any core message has; it keeps hostile input off the stack's end.
constexpr int kMaxDepth = 512;

class Reader
{
public:
    explicit Reader(QByteArrayView text)
        : m_begin(text.data())
        , m_p(text.data())
        , m_end(text.data() + text.size())
    {}

    Json readDocument()
    {
        skipSpace();
        Json value = readValue(0);
        skipSpace();
        if (m_p != m_end)
            fail("unexpected text after the value");
        return value;
    }

private:
    [[noreturn]] void fail(const char *what) const
    {
        throw JsonReadError("JSON syntax error at byte " + std::to_string(m_p - m_begin) + ": " +
                            what);
    }

    void skipSpace()
    {
        // Only the four JSON white-space bytes are skipped; a vertical tab or form feed between
        // tokens is a syntax error.
        while (m_p != m_end && (*m_p == ' ' || *m_p == '\t' || *m_p == '\n' || *m_p == '\r'))
            ++m_p;
    }

    bool literal(std::string_view word)
    {
        // Compares only when enough bytes remain, so a truncated `tru` at the end returns false
        // and readValue fails with "invalid value".
        if (std::size_t(m_end - m_p) < word.size() || std::string_view(m_p, word.size()) != word)
            return false;
        m_p += word.size();
        return true;
    }

    Json readValue(int depth)
    {
        if (m_p == m_end)
            fail("unexpected end of input");
        switch (*m_p) {
        case '{':
            return readObject(depth + 1);
        case '[':
            return readArray(depth + 1);
        case '"':
            return Json(readString());
        case 't':
            if (literal("true"))
                return Json(true);
            break;
        case 'f':
            if (literal("false"))
                return Json(false);
            break;
        case 'n':
            if (literal("null"))
                return Json(nullptr);
            break;
        default:
            // A number must start with '-' or a digit; a leading '+' or '.' falls through to the
            // failure below.
            if (*m_p == '-' || (*m_p >= '0' && *m_p <= '9'))
                return readNumber();
        }
        // Also reached when t, f or n starts a word other than the three literals, such as `nul`.
        fail("invalid value");
    }

    Json readObject(int depth)
    {
        // readValue(0) at the top makes the outermost container depth 1, so the 513th nested
        // container fails.
        if (depth > kMaxDepth)
            fail("nesting too deep");
        ++m_p; // {
        Json out = Json::object();
        // Members are appended straight into the underlying object in the order they appear, so
        // the parsed object keeps the text's key order.
        auto &members = out.get_ref<Json::object_t &>();
        members.reserve(4);
        skipSpace();
        if (m_p != m_end && *m_p == '}') {
            ++m_p;
            return out;
        }
        // A repeated key keeps its first place and takes the last value, as Json::parse does.
        // Small objects are searched directly; large ones (a proxies map) through an index.
        std::unordered_map<std::string, std::size_t> index;
        for (;;) {
            skipSpace();
            // Also rejects a trailing comma: after ',' the loop demands another key, so `{"a":1,}`
            // fails with "expected a key".
            if (m_p == m_end || *m_p != '"')
                fail("expected a key");
            std::string key = readString();
            skipSpace();
            if (m_p == m_end || *m_p != ':')
                fail("expected ':'");
            ++m_p;
            skipSpace();
            // Children are read at the current depth; readObject and readArray add one only when
            // they open.
            Json value = readValue(depth);
            place(members, index, std::move(key), std::move(value));
            skipSpace();
            if (m_p == m_end)
                fail("unexpected end of input in an object");
            if (*m_p == ',') {
                ++m_p;
                continue;
            }
            if (*m_p == '}') {
                ++m_p;
                return out;
            }
            fail("expected ',' or '}'");
        }
    }

    // Up to 15 members are searched linearly. Adding the 16th builds an index from key to position
    // over all of them, and from then on lookups and inserts use it. A duplicate key overwrites
    // the value at its first position.
    static void place(Json::object_t &members, std::unordered_map<std::string, std::size_t> &index,
                      std::string key, Json value)
    {
        constexpr std::size_t kIndexFrom = 16;
        if (members.size() < kIndexFrom) {
            for (auto &member : members) {
                if (member.first == key) {
                    member.second = std::move(value);
                    return;
                }
            }
            members.emplace_back(std::move(key), std::move(value));
            // The index is built exactly once, at the moment the count reaches 16; every later
            // member is added to it below.
            if (members.size() == kIndexFrom) {
                for (std::size_t i = 0; i < members.size(); ++i)
                    index.emplace((members.begin() + i)->first, i);
            }
            return;
        }
        if (const auto it = index.find(key); it != index.end()) {
            (members.begin() + it->second)->second = std::move(value);
            return;
        }
        // The key is copied into the index before it is moved into members.
        index.emplace(key, members.size());
        members.emplace_back(std::move(key), std::move(value));
    }

    Json readArray(int depth)
    {
        if (depth > kMaxDepth)
            fail("nesting too deep");
        ++m_p; // [
        Json out = Json::array();
        auto &items = out.get_ref<Json::array_t &>();
        skipSpace();
        if (m_p != m_end && *m_p == ']') {
            ++m_p;
            return out;
        }
        for (;;) {
            skipSpace();
            // After a comma readValue meets ']' and fails, so `[1,]` is rejected as an invalid
            // value at byte 3.
            items.push_back(readValue(depth));
            skipSpace();
            if (m_p == m_end)
                fail("unexpected end of input in an array");
            if (*m_p == ',') {
                ++m_p;
                continue;
            }
            if (*m_p == ']') {
                ++m_p;
                return out;
            }
            fail("expected ',' or ']'");
        }
    }

    // Reads exactly four hex digits, shifting in four bits each; `00e9` gives 0xE9.
    unsigned hex4()
    {
        if (m_end - m_p < 4)
            fail("short \\u escape");
        unsigned value = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = *m_p++;
            value <<= 4;
            if (c >= '0' && c <= '9')
                value |= unsigned(c - '0');
            else if (c >= 'a' && c <= 'f')
                value |= unsigned(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                value |= unsigned(c - 'A' + 10);
            else
                fail("invalid \\u escape");
        }
        return value;
    }

    // Encodes a code point in one to four bytes. 0xE9 is below 0x800, so it gives 0xC3 (0xC0 | 3)
    // and then 0xA9 (0x80 | 0x29).
    static void appendUtf8(std::string &out, unsigned cp)
    {
        if (cp < 0x80) {
            out += char(cp);
        } else if (cp < 0x800) {
            out += char(0xC0 | (cp >> 6));
            out += char(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += char(0xE0 | (cp >> 12));
            out += char(0x80 | ((cp >> 6) & 0x3F));
            out += char(0x80 | (cp & 0x3F));
        } else {
            out += char(0xF0 | (cp >> 18));
            out += char(0x80 | ((cp >> 12) & 0x3F));
            out += char(0x80 | ((cp >> 6) & 0x3F));
            out += char(0x80 | (cp & 0x3F));
        }
    }

    std::string readString()
    {
        ++m_p; // "
        std::string out;
        // run marks where the bytes not yet copied begin. Plain stretches are appended in one
        // piece, either at the closing quote or just before an escape.
        const char *run = m_p;
        for (;;) {
            if (m_p == m_end)
                fail("unterminated string");
            const char c = *m_p;
            if (c == '"') {
                out.append(run, m_p);
                ++m_p;
                return out;
            }
            // Bytes at or above 0x80 pass through unchecked here; only bytes below 0x20 must be
            // escaped.
            if (static_cast<unsigned char>(c) < 0x20)
                fail("control character in a string");
            if (c != '\\') {
                ++m_p;
                continue;
            }
            out.append(run, m_p);
            ++m_p;
            if (m_p == m_end)
                fail("unterminated escape");
            switch (*m_p++) {
            case '"':
                out += '"';
                break;
            case '\\':
                out += '\\';
                break;
            case '/':
                out += '/';
                break;
            case 'b':
                out += '\b';
                break;
            case 'f':
                out += '\f';
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 't':
                out += '\t';
                break;
            case 'u': {
                unsigned cp = hex4();
                if (cp >= 0xD800 && cp <= 0xDBFF) {
                    if (m_end - m_p < 2 || m_p[0] != '\\' || m_p[1] != 'u')
                        fail("lone high surrogate");
                    m_p += 2;
                    const unsigned low = hex4();
                    if (low < 0xDC00 || low > 0xDFFF)
                        fail("invalid low surrogate");
                    cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
                    fail("lone low surrogate");
                }
                appendUtf8(out, cp);
                break;
            }
            default:
                fail("invalid escape");
            }
            // Unescaped copying resumes just after the escape.
            run = m_p;
        }
    }

    // Checks the number grammar while scanning, then converts the whole span from start, sign
    // included.
    Json readNumber()
    {
        const char *start = m_p;
        const bool negative = *m_p == '-';
        if (negative)
            ++m_p;
        if (m_p == m_end || *m_p < '0' || *m_p > '9')
            fail("invalid number");
        // A lone 0 (or -0) is allowed, but `01` fails as a leading zero.
        if (*m_p == '0') {
            ++m_p;
            if (m_p != m_end && *m_p >= '0' && *m_p <= '9')
                fail("leading zero");
        } else {
            while (m_p != m_end && *m_p >= '0' && *m_p <= '9')
                ++m_p;
        }
        bool integral = true;
        if (m_p != m_end && *m_p == '.') {
            integral = false;
            ++m_p;
            if (m_p == m_end || *m_p < '0' || *m_p > '9')
                fail("invalid fraction");
            while (m_p != m_end && *m_p >= '0' && *m_p <= '9')
                ++m_p;
        }
        if (m_p != m_end && (*m_p == 'e' || *m_p == 'E')) {
            integral = false;
            ++m_p;
            if (m_p != m_end && (*m_p == '+' || *m_p == '-'))
                ++m_p;
            if (m_p == m_end || *m_p < '0' || *m_p > '9')
                fail("invalid exponent");
            while (m_p != m_end && *m_p >= '0' && *m_p <= '9')
                ++m_p;
        }
        // Integers become int64 when negative and uint64 otherwise. One past the uint64 maximum,
        // 18446744073709551616, makes from_chars fail, and the text falls through to a double.
        if (integral) {
            if (negative) {
                std::int64_t value = 0;
                const auto r = std::from_chars(start, m_p, value);
                if (r.ec == std::errc() && r.ptr == m_p)
                    return Json(value);
            } else {
                std::uint64_t value = 0;
                const auto r = std::from_chars(start, m_p, value);
                if (r.ec == std::errc() && r.ptr == m_p)
                    return Json(value);
            }
        }
        // Reals, and integers too large for 64 bits, as Json::parse reads them.
        double value = 0;
        const auto r = std::from_chars(start, m_p, value);
        // from_chars must consume exactly the scanned span; a range error is dealt with next
        // instead of failing here.
        if (r.ptr != m_p || (r.ec != std::errc() && r.ec != std::errc::result_out_of_range))
            fail("invalid number");
        // 1e400 has magnitude 400 and fails. 1e-400 has magnitude -400 and reads as 0.0, or -0.0
        // when the text was negative.
        if (r.ec == std::errc::result_out_of_range) {
            // Too small for a double reads as zero; too large is an error, as with Json::parse.
            if (decimalMagnitude(start, m_p) > 0)
                fail("number out of range");
            value = negative ? -0.0 : 0.0;
        }
        return Json(value);
    }

    // The power of ten of the first significant digit of a well-formed number.
    static long long decimalMagnitude(const char *p, const char *end)
    {
        if (*p == '-')
            ++p;
        long long integerDigits = 0;
        long long leadingFractionZeros = 0;
        bool significant = false;
        while (p != end && *p >= '0' && *p <= '9') {
            if (*p != '0' || significant) {
                significant = true;
                ++integerDigits;
            }
            ++p;
        }
        if (p != end && *p == '.') {
            ++p;
            while (p != end && *p >= '0' && *p <= '9') {
                if (!significant && *p == '0')
                    ++leadingFractionZeros;
                else
                    significant = true;
                ++p;
            }
        }
        long long exponent = 0;
        if (p != end && (*p == 'e' || *p == 'E')) {
            ++p;
            const bool minus = *p == '-';
            if (*p == '+' || *p == '-')
                ++p;
            // Exponent digits stop accumulating once the value reaches 100000, which keeps the
            // long long from overflowing; that is already far past any double's range.
            for (; p != end && exponent < 100000; ++p)
                exponent = exponent * 10 + (*p - '0');
            if (minus)
                exponent = -exponent;
        }
        // Digits before the point count from the first non-zero one; otherwise leading zeros after
        // the point count. For 0.001e5: base -(2+1) = -3, plus 5 gives 2, and 1234 gives 3.
        const long long base = integerDigits > 0 ? integerDigits - 1 : -(leadingFractionZeros + 1);
        return base + exponent;
    }

    // m_begin never moves, so fail can report an offset; m_p is the read position, and m_end lies
    // one past the last byte.
    const char *m_begin;
    const char *m_p;
    const char *m_end;
};

} // namespace

Json readJson(QByteArrayView text)
{
    return Reader(text).readDocument();
}

} // namespace ovra
