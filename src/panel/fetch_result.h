#pragma once

#include <exception>
#include <variant>

#include <QString>

namespace ovra {

// The outcome of a fetch whose value lands in the caller's state.
struct FetchResultOk
{
    bool operator==(const FetchResultOk &) const = default;
};
// The panel rejected the token (401 or 403), or no token is stored (401).
struct FetchResultAuthInvalid
{
    int statusCode = 401;
    bool operator==(const FetchResultAuthInvalid &) const = default;
};
// Worth retrying: network, time-out, server error, unexpected answer.
struct FetchResultTransient
{
    bool operator==(const FetchResultTransient &) const = default;
};
// The answer could not be parsed.
struct FetchResultMalformed
{
    bool operator==(const FetchResultMalformed &) const = default;
};

using FetchResult =
    std::variant<FetchResultOk, FetchResultAuthInvalid, FetchResultTransient, FetchResultMalformed>;

// "ok", "authInvalid(403)", "transient" or "malformed", for logs and test output.
QString fetchResultText(const FetchResult &result);

// The kind of a failed fetch: a 401/403 ApiException is an invalid session, any other
// ApiException, network error or time-out is transient, a JSON format error is malformed, and
// anything else (an answer of unexpected shape, a service's own error) is transient.
FetchResult classifyFetchException(const std::exception_ptr &error);

// The text shown for a failed panel call: the panel's own message of an ApiException, as
// received, when it is not blank; otherwise the fallback.
QString errorToMessage(const std::exception_ptr &error, const QString &fallback);
QString errorToMessage(const std::exception &error, const QString &fallback);

// The e-mail check of the account forms: the trimmed text has one "@", no white space, and after
// the "@" a dot and a top-level label of at least two characters starting with a letter.
bool isValidEmail(const QString &text);

} // namespace ovra
