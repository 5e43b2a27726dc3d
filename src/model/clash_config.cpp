#include "model/clash_config.h"

namespace ovra {

namespace {

void requireObject(const Json &json)
{
    if (!json.is_object())
        throwJsonKind("object", json);
}

} // namespace

Tun Tun::safeFormJson(const std::optional<Json> &json)
{
    if (!json)
        return Tun{};
    try {
        return fromJson(*json);
    } catch (const std::exception &) {
        return Tun{};
    }
}

Tun Tun::getRealTun(RouteMode) const
{
    Tun real = *this;
    real.autoRoute = true;
    real.routeAddress.clear();
    return real;
}

GeoXUrl GeoXUrl::safeFormJson(const std::optional<Json> &json)
{
    if (!json)
        return GeoXUrl{};
    try {
        return fromJson(*json);
    } catch (const std::exception &) {
        return GeoXUrl{};
    }
}

GroupType ProxyGroup::readWord(const Json &json)
{
    return parseProfileType(JsonCodec<QString>::read(json));
}

Json ProxyGroup::writeWord(const GroupType &type)
{
    return profileTypeWord(type).toStdString();
}

FindProcessMode ClashConfig::readFindProcessMode(const Json &json)
{
    // Unlike the other enumerations, an unknown value does not fail the read.
    if (json.is_string()) {
        if (const auto mode = enumByName<FindProcessMode>(json.get_ref<const std::string &>()))
            return *mode;
    }
    return FindProcessMode::always;
}

// The three sections below must be objects when present; what they hold is read leniently, a
// bad value anywhere in one returning that whole section to its defaults.
Tun ClashConfig::readTun(const Json &json)
{
    requireObject(json);
    return Tun::safeFormJson(json);
}

Dns ClashConfig::readDns(const Json &json)
{
    requireObject(json);
    return Dns::safeDnsFromJson(json);
}

GeoXUrl ClashConfig::readGeoXUrl(const Json &json)
{
    requireObject(json);
    return GeoXUrl::safeFormJson(json);
}

OVRA_RECORD_DEFINE(Tun)
OVRA_RECORD_DEFINE(GeoXUrl)
OVRA_RECORD_DEFINE(ProxyGroup)
OVRA_RECORD_DEFINE(ClashConfig)

} // namespace ovra
