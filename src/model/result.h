/*
 * Carries an operation's outcome as a record: optional data, a ResultType and a message, with
 * equality and the text form built from the field table. `success` and `error` build the two
 * shapes. `isSuccess` and `isError` look only at `type`, so a success may hold no data.
 */
#pragma once

#include <optional>

#include <QString>

#include "model/enums.h"
#include "model/record.h"

namespace ovra {

// A success with optional data, or an error with a message.
template <class T>
struct Result
{
    std::optional<T> data;
    ResultType type = ResultType::success;
    QString message;

    static constexpr std::string_view recordName = "Result";
    bool operator==(const Result &) const = default;
    QString toString() const { return recordText(*this); }
    static auto fields()
    {
        return std::tuple{field("data", &Result::data), field("type", &Result::type),
                          field("message", &Result::message)};
    }

    static Result success(std::optional<T> data = std::nullopt)
    {
        return Result{std::move(data), ResultType::success, QString()};
    }
    static Result error(const QString &message)
    {
        return Result{std::nullopt, ResultType::error, message};
    }

    bool isSuccess() const { return type == ResultType::success; }
    bool isError() const { return type == ResultType::error; }
};

} // namespace ovra
