#pragma once

#include <optional>

#include <QString>

#include "model/enums.h"
#include "model/record.h"
#include "model/result.h"

// The messages of the core link: requests the program writes, results and events it reads. Each
// travels as one JSON object on one line.

namespace ovra {

// A request, program to core.
struct Action
{
    ActionMethod method = ActionMethod::message;
    // Null when the method takes no data; the key is always written.
    Json data;
    QString id;

    OVRA_RECORD_BASE(Action)
    static auto fields()
    {
        return std::tuple{field("method", &Action::method), field("data", &Action::data),
                          field("id", &Action::id)};
    }

    // The request line without its line feed.
    QByteArray toLine() const;
};

// A result, core to program. An empty id marks an event; no id answers nothing.
struct ActionResult
{
    ActionMethod method = ActionMethod::message;
    Json data;
    std::optional<QString> id;
    ResultType code = ResultType::success;

    OVRA_RECORD_BASE(ActionResult)
    static auto fields()
    {
        return std::tuple{field("method", &ActionResult::method),
                          field("data", &ActionResult::data), field("id", &ActionResult::id),
                          field("code", &ActionResult::code)};
    }

    // Rejects the whole object (JsonTypeError or ArgumentError) when "method" is missing or not
    // a wire name, "id" is neither a text nor null, or "code" is neither 0, -1 nor null. The
    // data is moved out of the object.
    static ActionResult fromJson(Json json);

    bool isEvent() const { return id && id->isEmpty(); }
};

// A success carrying the answer data, or an error whose message is the data as text.
Result<Json> toResult(const ActionResult &result);

// An event, carried as the data of a result whose id is empty.
struct CoreEvent
{
    CoreEventType type = CoreEventType::log;
    Json data;

    OVRA_RECORD_BASE(CoreEvent)
    static auto fields()
    {
        return std::tuple{field("type", &CoreEvent::type), field("data", &CoreEvent::data)};
    }

    // Fails when the object is not an object or its "type" is not one of the five names.
    static CoreEvent fromJson(Json json);
};

// The kind of data a call waits for; an answer of another kind completes nothing.
enum class AnswerKind
{
    any,
    boolean,
    text,
    object,
    // "getConfig": an object on success, anything on error.
    configResult,
};

AnswerKind answerKind(ActionMethod method);
// Whether the result is of the kind a call of `method` waits for.
bool acceptsAnswer(ActionMethod method, const ActionResult &result);

// The method's wire name, "#", then a fresh identifier (`Utils::id`).
QString makeRequestId(ActionMethod method);

// The wire method of a name; nothing for an unknown name.
std::optional<ActionMethod> actionMethodForName(std::string_view name);

} // namespace ovra
