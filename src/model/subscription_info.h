#pragma once

#include <cstdint>
#include <optional>

#include <QString>

#include "model/record.h"

namespace ovra {

// Usage of a subscription as the provider reports it: bytes used and allowed, and the expiry
// value exactly as given.
struct SubscriptionInfo
{
    std::int64_t upload = 0;
    std::int64_t download = 0;
    std::int64_t total = 0;
    std::int64_t expire = 0;

    OVRA_RECORD_DECLARE(SubscriptionInfo)
    static auto fields()
    {
        return std::tuple{field("upload", &SubscriptionInfo::upload),
                          field("download", &SubscriptionInfo::download),
                          field("total", &SubscriptionInfo::total),
                          field("expire", &SubscriptionInfo::expire)};
    }

    // Reads a "subscription-userinfo" header value ("upload=1; download=2; total=3; expire=4").
    // Never fails: missing or malformed items give 0.
    static SubscriptionInfo formHString(const std::optional<QString> &header);
};

// The integer a header item holds: decimal with an optional sign, or hexadecimal after "0x",
// blanks around it allowed; nothing when it is not such a number or does not fit in 64 bits.
std::optional<std::int64_t> parseHeaderInteger(QStringView text);

} // namespace ovra
