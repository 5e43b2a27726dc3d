/*
 * Records for the DNS section handed to the core: `Dns` and its nested `FallbackFilter`, each
 * member paired in `fields()` with the core's hyphenated key. ClashConfig checks that this section
 * is an object and then reads it through Dns::safeDnsFromJson. The initialisers here are therefore
 * both the first-run values and what the user gets back when any key in the section fails to read.
 */
#pragma once

#include <QList>
#include <QString>

#include "model/enums.h"
#include "model/record.h"

namespace ovra {

// Which answers the core's fallback resolvers are used for.
struct FallbackFilter
{
    bool geoip = true;
    QString geoipCode = QStringLiteral("CN");
    QList<QString> geosite{QStringLiteral("gfw")};
    QList<QString> ipcidr{QStringLiteral("240.0.0.0/4")};
    QList<QString> domain{QStringLiteral("+.google.com"), QStringLiteral("+.facebook.com"),
                          QStringLiteral("+.youtube.com")};

    OVRA_RECORD_DECLARE(FallbackFilter)
    static auto fields()
    {
        return std::tuple{field("geoip", &FallbackFilter::geoip),
                          field("geoip-code", &FallbackFilter::geoipCode).named("geoipCode"),
                          field("geosite", &FallbackFilter::geosite),
                          field("ipcidr", &FallbackFilter::ipcidr),
                          field("domain", &FallbackFilter::domain)};
    }
};

// The user's DNS settings for the core, under the core's own keys.
struct Dns
{
    bool enable = true;
    // Listens on every IPv4 interface, at port 1053.
    QString listen = QStringLiteral("0.0.0.0:1053");
    bool preferH3 = false;
    bool useHosts = true;
    bool useSystemHosts = true;
    bool respectRules = false;
    // Also forced to true by applyIpv6EnabledMigration.
    bool ipv6 = true;
    QList<QString> defaultNameserver{QStringLiteral("223.5.5.5")};
    DnsMode enhancedMode = DnsMode::fakeIp;
    QString fakeIpRange = QStringLiteral("198.18.0.1/16");
    QList<QString> fakeIpFilter{QStringLiteral("*.lan"),
                                QStringLiteral("localhost.ptlogin2.qq.com")};
    // Keeps the user's order for writing; equality ignores it.
    OrderedMap<QString> nameserverPolicy{
        {QStringLiteral("www.baidu.com"), QStringLiteral("114.114.114.114")},
        {QStringLiteral("+.internal.crop.com"), QStringLiteral("10.0.0.1")},
        {QStringLiteral("geosite:cn"), QStringLiteral("https://doh.pub/dns-query")}};
    QList<QString> nameserver{QStringLiteral("https://doh.pub/dns-query"),
                              QStringLiteral("https://dns.alidns.com/dns-query")};
    QList<QString> fallback{QStringLiteral("tls://8.8.4.4"), QStringLiteral("tls://1.1.1.1")};
    QList<QString> proxyServerNameserver{QStringLiteral("https://doh.pub/dns-query")};
    // A bad value nested here also resets the whole `Dns`, not only this filter.
    FallbackFilter fallbackFilter;

    OVRA_RECORD_DECLARE(Dns)
    static auto fields()
    {
        return std::tuple{
            field("enable", &Dns::enable),
            field("listen", &Dns::listen),
            field("prefer-h3", &Dns::preferH3).named("preferH3"),
            field("use-hosts", &Dns::useHosts).named("useHosts"),
            field("use-system-hosts", &Dns::useSystemHosts).named("useSystemHosts"),
            field("respect-rules", &Dns::respectRules).named("respectRules"),
            field("ipv6", &Dns::ipv6),
            field("default-nameserver", &Dns::defaultNameserver).named("defaultNameserver"),
            field("enhanced-mode", &Dns::enhancedMode).named("enhancedMode"),
            field("fake-ip-range", &Dns::fakeIpRange).named("fakeIpRange"),
            field("fake-ip-filter", &Dns::fakeIpFilter).named("fakeIpFilter"),
            field("nameserver-policy", &Dns::nameserverPolicy).named("nameserverPolicy"),
            field("nameserver", &Dns::nameserver),
            field("fallback", &Dns::fallback),
            field("proxy-server-nameserver", &Dns::proxyServerNameserver)
                .named("proxyServerNameserver"),
            field("fallback-filter", &Dns::fallbackFilter).named("fallbackFilter")};
    }

    // The record read from `json`, or the default `Dns` when any part of it fails to read.
    static Dns safeDnsFromJson(const Json &json);
};

} // namespace ovra
