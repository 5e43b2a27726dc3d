#pragma once

#include <optional>

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>

// The line protocol between the program and its web view helper (ovra-webview), over a local
// socket whose name the program passes as the helper's only argument. Each message is one
// compact JSON object and a line feed; "type" names it.
//
// Helper → program: "hello" {"token"} first (the token comes in the helper's environment, so
// only the child we started is heard); then "navigated" {"url"}, "title" {"title"},
// "loaded" {"ok"}, "external" {"url"} (a link for the browser), "result" {"url"},
// "refused" {"scheme"}, "closed" (the user closed the window).
// Program → helper: "open" {"url", "title", "resultUrls": [...]}, "raise", "close".

namespace ovra::webview {

inline constexpr char kTokenEnv[] = "OVRA_WEBVIEW_TOKEN";
// The helper's executable, beside the program's.
inline constexpr char kHelperName[] = "ovra-webview";

inline QByteArray encodeMessage(const QJsonObject &message)
{
    return QJsonDocument(message).toJson(QJsonDocument::Compact) + '\n';
}

inline std::optional<QJsonObject> decodeMessage(const QByteArray &line)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(line, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

} // namespace ovra::webview
