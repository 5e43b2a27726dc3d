/*
 * Frames and builds the messages of the line protocol. Between calls to feed, LineSplitter keeps
 * the unfinished line and whether the last byte was a CR, so a CRLF split across two chunks still
 * ends just one line. finish hands back what is left when the stream closes. parseRequest checks
 * one incoming line, makeResult and makeEvent build outgoing messages, and encode serialises them
 * without a line end.
 */
#include "protocol.h"

namespace ovra::standin {

std::vector<QByteArray> LineSplitter::feed(const QByteArray &bytes)
{
    std::vector<QByteArray> lines;
    for (const char c : bytes) {
        // A LF straight after a CR completes a CRLF that already ended the line, so it is skipped.
        // "a\r" followed by "\nb" gives one line "a" and keeps "b" buffered.
        if (m_afterCr) {
            m_afterCr = false;
            if (c == '\n')
                continue;
        }
        if (c == '\n' || c == '\r') {
            // Empty lines are passed on too: "\n\n" yields two empty lines.
            lines.push_back(m_buffer);
            m_buffer.clear();
            m_afterCr = c == '\r';
            continue;
        }
        m_buffer.append(c);
    }
    return lines;
}

std::optional<QByteArray> LineSplitter::finish()
{
    // A stream that ends with a line end leaves nothing, so no extra line is produced.
    if (m_buffer.isEmpty())
        return std::nullopt;
    QByteArray rest = m_buffer;
    m_buffer.clear();
    return rest;
}

std::optional<Request> parseRequest(const QByteArray &line, std::string &error)
{
    const QByteArray text = line.trimmed();
    // With exceptions off, a parse error yields a discarded value instead of throwing.
    json message = json::parse(text.begin(), text.end(), nullptr, false);
    if (message.is_discarded()) {
        error = "not JSON";
        return std::nullopt;
    }
    if (!message.is_object()) {
        error = "not a JSON object";
        return std::nullopt;
    }
    const auto method = message.find("method");
    if (method == message.end() || !method->is_string()) {
        error = "no method";
        return std::nullopt;
    }
    Request request;
    request.method = method->get<std::string>();
    // Missing data stays null, and an id that is not a text leaves the id empty.
    if (const auto data = message.find("data"); data != message.end())
        request.data = *data;
    if (const auto id = message.find("id"); id != message.end() && id->is_string())
        request.id = id->get<std::string>();
    return request;
}

json makeResult(const std::string &method, const json &data, const std::string &id, int code)
{
    json result = json::object();
    result["method"] = method;
    result["data"] = data;
    result["id"] = id;
    result["code"] = code;
    return result;
}

json makeEvent(const std::string &type, const json &data)
{
    json event = json::object();
    event["type"] = type;
    event["data"] = data;
    // Events travel as results with method "message", an empty id and code 0.
    return makeResult("message", event, "", 0);
}

QByteArray encode(const json &message)
{
    // Indent -1 gives a single line, and JSON escapes newlines inside texts. The replace handler
    // substitutes U+FFFD for invalid UTF-8 instead of throwing.
    return QByteArray::fromStdString(message.dump(-1, ' ', false, json::error_handler_t::replace));
}

} // namespace ovra::standin
