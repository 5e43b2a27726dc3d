#pragma once

#include <optional>
#include <string>
#include <vector>

#include <QByteArray>

#ifndef Q_MOC_RUN // moc needs nothing from this large header
#include <nlohmann/json.hpp>
#endif

// The newline-delimited JSON protocol spoken with the client: requests come in as
// {"method", "data", "id"}, results go out as {"method", "data", "id", "code"}, and events are
// results whose id is empty and whose data is {"type", "data"}.

namespace ovra::standin {

using json = nlohmann::ordered_json;

struct Request
{
    std::string method;
    json data;
    std::string id;
};

// Splits a byte stream into lines at LF, CRLF or a lone CR, across chunk boundaries.
class LineSplitter
{
public:
    std::vector<QByteArray> feed(const QByteArray &bytes);
    // The unterminated rest, when the stream ends.
    std::optional<QByteArray> finish();

private:
    QByteArray m_buffer;
    bool m_afterCr = false;
};

// Reads one request line; on failure answers nothing and sets the reason.
std::optional<Request> parseRequest(const QByteArray &line, std::string &error);

json makeResult(const std::string &method, const json &data, const std::string &id, int code);
json makeEvent(const std::string &type, const json &data);

// The encoding of a message without its line end; invalid UTF-8 inside texts is replaced so
// that only a deliberate fault ever puts bad bytes on the wire.
QByteArray encode(const json &message);

} // namespace ovra::standin
