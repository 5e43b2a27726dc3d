#pragma once

#include <optional>

#include <QString>

#include "model/record.h"

namespace ovra {

// The result of one delay test: the proxy, the test URL and the delay in ms (-1 when the core
// gave no answer, none when the core reported none).
struct Delay
{
    QString name;
    QString url;
    std::optional<int> value;

    OVRA_RECORD(Delay)
    static auto fields()
    {
        return std::tuple{field("name", &Delay::name).required(),
                          field("url", &Delay::url).required(), field("value", &Delay::value)};
    }
};

} // namespace ovra
