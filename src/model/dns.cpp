#include "model/dns.h"

namespace ovra {

Dns Dns::safeDnsFromJson(const Json &json)
{
    // All or nothing: one bad key returns the whole section to its defaults.
    try {
        return fromJson(json);
    } catch (const std::exception &) {
        return Dns{};
    }
}

OVRA_RECORD_DEFINE(FallbackFilter)
OVRA_RECORD_DEFINE(Dns)

} // namespace ovra
