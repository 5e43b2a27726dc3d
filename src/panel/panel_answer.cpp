/*
 * Reads the panel's answer envelope, which is an object with a "status" text and an optional
 * "message" text. requireSuccess turns any answer that is not a success into a PanelRefusal that
 * carries the message. refusalToMessage turns such a refusal back into text for the user and hands
 * any other exception to errorToMessage.
 */
#include "panel/panel_answer.h"

#include "panel/fetch_result.h"

namespace ovra {

bool isSuccessAnswer(const Json &answer)
{
    if (!answer.is_object())
        return false;
    const auto status = answer.find("status");
    return status != answer.end() && status->is_string() && status->get<std::string>() == "success";
}

std::optional<QString> answerMessage(const Json &answer)
{
    if (!answer.is_object())
        return std::nullopt;
    const auto message = answer.find("message");
    if (message == answer.end() || !message->is_string())
        return std::nullopt;
    return QString::fromStdString(message->get<std::string>());
}

std::optional<QString> decodeJsonStringBody(const QString &text)
{
    // Wraps the text in quotes and parses it with exceptions off. Bad input then yields a
    // discarded value rather than a string, and the function returns none. For example, the text
    // a\nb becomes a, a newline and b.
    const std::string literal = '"' + text.toStdString() + '"';
    const Json decoded = Json::parse(literal, nullptr, false);
    if (!decoded.is_string())
        return std::nullopt;
    return QString::fromStdString(decoded.get<std::string>());
}

// When the panel sent no message, the exception text ends in "-".
PanelRefusal::PanelRefusal(std::optional<QString> message)
    : PanelError(QStringLiteral("the panel refused: ") + message.value_or(QStringLiteral("-")))
    , m_message(std::move(message))
{}

void requireSuccess(const Json &answer)
{
    if (!isSuccessAnswer(answer))
        throw PanelRefusal(answerMessage(answer));
}

QString refusalToMessage(const std::exception &error, const QString &fallback)
{
    if (const auto *refusal = dynamic_cast<const PanelRefusal *>(&error)) {
        const std::optional<QString> &message = refusal->panelMessage();
        // A message that is only whitespace counts as absent and yields the fallback.
        return message && !message->trimmed().isEmpty() ? *message : fallback;
    }
    return errorToMessage(error, fallback);
}

} // namespace ovra
