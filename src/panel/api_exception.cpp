/*
 * Builds the messages of the panel exception types. ApiException's what() text and toString share
 * one formatter, so both read the same text.
 */
#include "panel/api_exception.h"

namespace ovra {
namespace {

QString apiText(int statusCode, const std::optional<QString> &message)
{
    QString text = QStringLiteral("ApiException(") + QString::number(statusCode);
    // An empty message still adds ": " and the empty text; only a missing message omits it.
    if (message)
        text += QStringLiteral(": ") + *message;
    return text + u')';
}

} // namespace

ApiException::ApiException(int statusCode, std::optional<QString> message)
    : std::runtime_error(apiText(statusCode, message).toStdString())
    , m_statusCode(statusCode)
    , m_message(std::move(message))
{}

QString ApiException::toString() const
{
    return apiText(m_statusCode, m_message);
}

FormatException::FormatException(const QString &message)
    : std::runtime_error(message.toStdString())
{}

PanelError::PanelError(const QString &message)
    : std::runtime_error(message.toStdString())
{}

} // namespace ovra
