/*
 * Converts between the core's subscription-information object and SubscriptionInfo. A single key
 * table drives both directions, so reading and writing always use the same four keys in the same
 * order.
 */
#include "core/external_provider.h"

namespace ovra {

namespace {
// Each capitalised core key is paired with the SubscriptionInfo member it fills; both the reader
// and the writer walk this table.
constexpr std::pair<const char *, std::int64_t SubscriptionInfo::*> kCoreKeys[] = {
    {"Upload", &SubscriptionInfo::upload},
    {"Download", &SubscriptionInfo::download},
    {"Total", &SubscriptionInfo::total},
    {"Expire", &SubscriptionInfo::expire},
};
} // namespace

std::optional<SubscriptionInfo> subscriptionInfoFromCore(const std::optional<Json> &object)
{
    if (!object || object->is_null())
        return std::nullopt;
    if (!object->is_object())
        throwJsonKind("object", *object);
    SubscriptionInfo info;
    for (const auto &[key, member] : kCoreKeys) {
        const auto it = object->find(key);
        // A missing or null key is skipped, so that member keeps the value a default-constructed
        // SubscriptionInfo gives it.
        if (it == object->end() || it->is_null())
            continue;
        try {
            info.*member = JsonCodec<std::int64_t>::read(*it);
        } catch (const JsonTypeError &e) {
            // The type error is rethrown with the key attached, so a string under "Total" is
            // reported at "Total".
            throw e.atKey(key);
        }
    }
    return info;
}

Json ExternalProvider::writeSubscriptionInfo(const std::optional<SubscriptionInfo> &info)
{
    if (!info)
        return nullptr;
    Json out = Json::object();
    for (const auto &[key, member] : kCoreKeys)
        out[key] = (*info).*member;
    return out;
}

} // namespace ovra
