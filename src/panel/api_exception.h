#pragma once

#include <optional>
#include <stdexcept>

#include <QString>

namespace ovra {

// A panel answer whose HTTP status is not 200. The message is the panel's own error text, kept as
// received (it is shown as plain text).
class ApiException : public std::runtime_error
{
public:
    ApiException(int statusCode, std::optional<QString> message);

    int statusCode() const { return m_statusCode; }
    const std::optional<QString> &message() const { return m_message; }
    bool isAuthRejection() const { return m_statusCode == 401 || m_statusCode == 403; }

    // "ApiException(401: text)", or "ApiException(500)" without a message.
    QString toString() const;

private:
    int m_statusCode;
    std::optional<QString> m_message;
};

// An answer body that is not valid JSON text, or not valid in the charset it names.
class FormatException : public std::runtime_error
{
public:
    explicit FormatException(const QString &message);
};

// A panel service's own failure, such as "Failed to retrieve user info"; the callers show their
// own texts instead.
class PanelError : public std::runtime_error
{
public:
    explicit PanelError(const QString &message);
    QString message() const { return QString::fromUtf8(what()); }
};

} // namespace ovra
