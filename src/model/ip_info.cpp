/*
 * Reads the public address and its country from the answers of several IP-information services,
 * which name the two keys differently. Each public reader passes its key pair to one shared
 * routine that checks both values and copies them.
 */
#include "model/ip_info.h"

namespace ovra {

namespace {
IpInfo readPair(const Json &json, const char *ipKey, const char *countryKey)
{
    if (!json.is_object())
        throw FormatError("invalid json");
    const auto ip = json.find(ipKey);
    const auto country = json.find(countryKey);
    // A non-object, a missing key and a non-text value all raise the same FormatError, so callers
    // cannot tell which one failed.
    if (ip == json.end() || country == json.end() || !ip->is_string() || !country->is_string())
        throw FormatError("invalid json");
    return IpInfo{QString::fromStdString(ip->get<std::string>()),
                  QString::fromStdString(country->get<std::string>())};
}
} // namespace

IpInfo IpInfo::fromIpCountryJson(const Json &json)
{
    return readPair(json, "ip", "country");
}

IpInfo IpInfo::fromIpCountryCodeJson(const Json &json)
{
    return readPair(json, "ip", "country_code");
}

IpInfo IpInfo::fromQueryCountryCodeJson(const Json &json)
{
    return readPair(json, "query", "countryCode");
}

IpInfo IpInfo::fromIpCcJson(const Json &json)
{
    return readPair(json, "ip", "cc");
}

OVRA_RECORD_DEFINE_BASE(IpInfo)

} // namespace ovra
