#pragma once

#include <array>
#include <optional>

#include <QString>

// The checks of the settings dialogs. Each answers the message to show, none when the text is
// accepted.

namespace ovra {

// A whole number with optional blanks around it; none for anything else, including a number
// too large for 64 bits (it is refused, never wrapped).
std::optional<qint64> parseWholeNumber(const QString &text);

// Empty: "<label> cannot be empty".
std::optional<QString> validateNotEmpty(const QString &text, const QString &label);
// The keep-alive interval: not empty, a whole number; no range.
std::optional<QString> validateKeepAliveInterval(const QString &text);
// The delay-test URL: not empty, an http, https or ftp address.
std::optional<QString> validateTestUrl(const QString &text);

// The five listener ports in the port dialog's order.
enum class PortField
{
    mixedPort,
    port,
    socksPort,
    redirPort,
    tproxyPort,
};
inline constexpr int kPortFieldCount = 5;
using PortTexts = std::array<QString, kPortFieldCount>;

inline constexpr qint64 kMinPort = 1024;
inline constexpr qint64 kMaxPort = 49151;

// The field's label in the current language.
QString portFieldLabel(PortField field);
// One field checked against all five texts: empty, not a whole number, out of range (0 is
// allowed except for the mixed port), or the same port number as another field (0 never
// conflicts). Numbers are compared, so "07890" and "7890" are the same port.
std::optional<QString> validatePort(PortField field, const PortTexts &texts);

} // namespace ovra
