/*
 * Sorts failed panel calls into the FetchResult kinds, picks the text shown for a failure, and
 * checks e-mail text. Both exception_ptr functions rethrow the stored exception and let the catch
 * handlers pick the answer. The exception_ptr form of errorToMessage forwards any std::exception
 * to the reference form, and only a non-blank ApiException message gets past it.
 */
#include "panel/fetch_result.h"

#include <QRegularExpression>

#include <nlohmann/json.hpp>

#include "panel/api_exception.h"
#include "services/http_client.h"

namespace ovra {

QString fetchResultText(const FetchResult &result)
{
    struct Visitor
    {
        QString operator()(const FetchResultOk &) const { return QStringLiteral("ok"); }
        QString operator()(const FetchResultAuthInvalid &r) const
        {
            return QStringLiteral("authInvalid(%1)").arg(r.statusCode);
        }
        QString operator()(const FetchResultTransient &) const
        {
            return QStringLiteral("transient");
        }
        QString operator()(const FetchResultMalformed &) const
        {
            return QStringLiteral("malformed");
        }
    };
    return std::visit(Visitor{}, result);
}

FetchResult classifyFetchException(const std::exception_ptr &error)
{
    try {
        // The first matching handler wins, so the order of the handlers decides the kind of an
        // exception that matches more than one of them.
        std::rethrow_exception(error);
    } catch (const ApiException &e) {
        // Only an auth rejection keeps its status code; any other ApiException, such as a server
        // error, is transient.
        if (e.isAuthRejection())
            return FetchResultAuthInvalid{e.statusCode()};
        return FetchResultTransient{};
    } catch (const HttpError &) {
        return FetchResultTransient{};
    } catch (const FormatException &) {
        return FetchResultMalformed{};
    } catch (const nlohmann::ordered_json::parse_error &) {
        return FetchResultMalformed{};
    } catch (...) {
        // Any remaining exception type, standard or not, counts as transient rather than
        // malformed.
        return FetchResultTransient{};
    }
}

QString errorToMessage(const std::exception &error, const QString &fallback)
{
    // Any other exception type, or a message that is missing or only white space, gives the
    // fallback. A kept message is returned untrimmed.
    if (const auto *api = dynamic_cast<const ApiException *>(&error)) {
        if (api->message() && !api->message()->trimmed().isEmpty())
            return *api->message();
    }
    return fallback;
}

QString errorToMessage(const std::exception_ptr &error, const QString &fallback)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return errorToMessage(e, fallback);
    } catch (...) {
        return fallback;
    }
}

bool isValidEmail(const QString &text)
{
    static const QRegularExpression pattern(
        QStringLiteral("^[^@\\s]+@[^@\\s]+\\.[A-Za-z][A-Za-z0-9-]+$"),
        QRegularExpression::UseUnicodePropertiesOption);
    return pattern.match(text.trimmed()).hasMatch();
}

} // namespace ovra
