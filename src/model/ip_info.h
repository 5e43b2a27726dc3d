#pragma once

#include <QString>

#include "common/utils.h"
#include "model/record.h"

namespace ovra {

// The public address and its country, as an IP-information service reports them.
struct IpInfo
{
    QString ip;
    QString countryCode;

    OVRA_RECORD_DECLARE_BASE(IpInfo)
    static auto fields()
    {
        return std::tuple{field("ip", &IpInfo::ip), field("countryCode", &IpInfo::countryCode)};
    }

    // Readers of the four answer shapes; each throws FormatError("invalid json") unless both of
    // its keys hold texts.
    static IpInfo fromIpCountryJson(const Json &json);        // "ip", "country"
    static IpInfo fromIpCountryCodeJson(const Json &json);    // "ip", "country_code"
    static IpInfo fromQueryCountryCodeJson(const Json &json); // "query", "countryCode"
    static IpInfo fromIpCcJson(const Json &json);             // "ip", "cc"
};

} // namespace ovra
