#pragma once

#include <optional>

#include <QString>

#include "model/record.h"
#include "panel/api_exception.h"

// How the account forms read the panel's envelope.

namespace ovra {

// True only for an object whose "status" is the text "success".
bool isSuccessAnswer(const Json &answer);
// The answer's "message" when it is a text; none otherwise.
std::optional<QString> answerMessage(const Json &answer);
// The text read as the body of a JSON string literal (so "\u4f60" becomes the character);
// none when it does not read that way (a bare double quote, a lone backslash).
std::optional<QString> decodeJsonStringBody(const QString &text);

// An answer that arrived but is not a "success": the panel's message, when it sent a text.
class PanelRefusal : public PanelError
{
public:
    explicit PanelRefusal(std::optional<QString> message);
    const std::optional<QString> &panelMessage() const { return m_message; }

private:
    std::optional<QString> m_message;
};

// Throws PanelRefusal unless the answer is a "success".
void requireSuccess(const Json &answer);

// The text shown for a failed signed-out call: the panel's own non-blank message (of a refusal
// or of an error answer), else the fallback.
QString refusalToMessage(const std::exception &error, const QString &fallback);

} // namespace ovra
