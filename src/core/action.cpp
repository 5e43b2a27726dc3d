/*
 * Turns the core's JSON lines into typed results and events, and checks that an answer's data fits
 * the method it answers. The fromJson functions take the JSON by value, move "data" out of it, and
 * throw on missing or mistyped fields. actionMethodForName backs the "method" lookup. answerKind
 * sorts methods by the data they expect, and acceptsAnswer applies that to a parsed result.
 * toResult turns a parsed result into a success or an error.
 */
#include "core/action.h"

#include <unordered_map>

#include "common/utils.h"

namespace ovra {

QByteArray Action::toLine() const
{
    return QByteArray::fromStdString(toJson().dump());
}

std::optional<ActionMethod> actionMethodForName(std::string_view name)
{
    // Looked up once per line from the core, so a hash rather than the table's linear search.
    static const auto table = [] {
        std::unordered_map<std::string_view, ActionMethod> map;
        for (const ActionMethod method : enumValues<ActionMethod>())
            map.emplace(enumName(method), method);
        return map;
    }();
    const auto it = table.find(name);
    if (it == table.end())
        return std::nullopt;
    return it->second;
}

ActionResult ActionResult::fromJson(Json json)
{
    if (!json.is_object())
        throwJsonKind("object", json);
    ActionResult result;

    const auto method = json.find("method");
    // A null "method" counts as missing, so both give the same "a value is required" error.
    if (method == json.end() || method->is_null())
        throw JsonTypeError("method", "a value is required");
    if (!method->is_string())
        throw JsonTypeError("method", std::string("expected string, got ") + jsonKindName(*method));
    const auto known = actionMethodForName(method->get_ref<const std::string &>());
    // A well-typed name that names no ActionMethod gets an ArgumentError, not a JsonTypeError.
    if (!known)
        throw ArgumentError("`" + method->get<std::string>() + "` is not a core method");
    result.method = *known;

    // Any kind of "data" is taken unchecked; acceptsAnswer does the per-method check later.
    if (const auto data = json.find("data"); data != json.end())
        result.data = std::move(*data);

    // A null "id" is treated like an absent one and leaves the id unset.
    if (const auto id = json.find("id"); id != json.end() && !id->is_null()) {
        if (!id->is_string())
            throw JsonTypeError("id", std::string("expected string, got ") + jsonKindName(*id));
        result.id = QString::fromStdString(id->get_ref<const std::string &>());
    }

    // Without a non-null "code", the result keeps ActionResult's default code.
    if (const auto code = json.find("code"); code != json.end() && !code->is_null())
        result.code = enumFromJson<ResultType>(*code);
    return result;
}

Result<Json> toResult(const ActionResult &result)
{
    if (result.code == ResultType::success)
        return Result<Json>::success(result.data);
    // Only the success code carries data through. Any other code gives an error whose message is a
    // string as it is, or else the JSON text, so data {"a":1} gives the message {"a":1}.
    const QString message = result.data.is_string()
                                ? QString::fromStdString(result.data.get<std::string>())
                                : QString::fromStdString(result.data.dump());
    return Result<Json>::error(message);
}

CoreEvent CoreEvent::fromJson(Json json)
{
    if (!json.is_object())
        throwJsonKind("object", json);
    const auto type = json.find("type");
    if (type == json.end() || type->is_null())
        throw JsonTypeError("type", "a value is required");
    CoreEvent event;
    event.type = enumFromJson<CoreEventType>(*type);
    if (const auto data = json.find("data"); data != json.end())
        event.data = std::move(*data);
    return event;
}

AnswerKind answerKind(ActionMethod method)
{
    switch (method) {
    case ActionMethod::initClash:
    case ActionMethod::getIsInit:
    case ActionMethod::forceGc:
    case ActionMethod::closeConnections:
    case ActionMethod::startListener:
    case ActionMethod::stopListener:
        return AnswerKind::boolean;
    case ActionMethod::validateConfig:
    case ActionMethod::updateConfig:
    case ActionMethod::changeProxy:
    case ActionMethod::getTraffic:
    case ActionMethod::getTotalTraffic:
    case ActionMethod::asyncTestDelay:
    case ActionMethod::getExternalProviders:
    case ActionMethod::getExternalProvider:
    case ActionMethod::updateExternalProvider:
    case ActionMethod::sideLoadExternalProvider:
    case ActionMethod::getMemory:
    case ActionMethod::setupConfig:
    case ActionMethod::deleteFile:
        return AnswerKind::text;
    case ActionMethod::getProxies:
        return AnswerKind::object;
    case ActionMethod::getConfig:
        return AnswerKind::configResult;
    // Methods not listed accept any answer.
    default:
        return AnswerKind::any;
    }
}

bool acceptsAnswer(ActionMethod method, const ActionResult &result)
{
    switch (answerKind(method)) {
    case AnswerKind::any:
        return true;
    case AnswerKind::boolean:
        return result.data.is_boolean();
    case AnswerKind::text:
        return result.data.is_string();
    case AnswerKind::object:
        return result.data.is_object();
    case AnswerKind::configResult:
        // An error code passes with data of any kind; otherwise the data must be an object.
        return result.code == ResultType::error || result.data.is_object();
    }
    // Reached only for a value outside AnswerKind's cases.
    return false;
}

QString makeRequestId(ActionMethod method)
{
    // The method's name, '#', then a fresh id, so ids of different methods never collide.
    return QString::fromStdString(enumName(method)) + u'#' + utils().id();
}

} // namespace ovra
