/*
 * Records for the core configuration laid over every profile: TUN settings, geodata download
 * addresses, proxy-group definitions and the top-level `ClashConfig` that holds them. Each record
 * lists its members in `fields()` under the core's hyphenated key, and `named` adds a camel-case
 * name where the two differ. `ClashConfig` uses its own readers for the find-process mode and for
 * the `tun`, `dns` and `geox-url` sections. Those readers, defined in clash_config.cpp, check the
 * JSON kind first and then read leniently, so one bad value resets a section rather than failing
 * the whole configuration.
 */
#pragma once

#include <cstdint>
#include <optional>

#include <QList>
#include <QString>

#include "model/dns.h"
#include "model/enums.h"
#include "model/record.h"

namespace ovra {

// TUN mode settings.
struct Tun
{
    // The default device name matches the application name that main sets.
    bool enable = false;
    QString device = QStringLiteral("Ovra");
    // Stored as read, but getRealTun sets it to true in what goes to the core, so a stored false
    // never reaches the core through that path.
    bool autoRoute = false;
    TunStack stack = TunStack::mixed;
    QList<QString> dnsHijack{QStringLiteral("any:53")};
    // Cleared by getRealTun, so addresses kept here are saved with the configuration but never
    // sent through it.
    QList<QString> routeAddress;

    OVRA_RECORD_DECLARE(Tun)
    static auto fields()
    {
        return std::tuple{field("enable", &Tun::enable),
                          field("device", &Tun::device),
                          field("auto-route", &Tun::autoRoute).named("autoRoute"),
                          field("stack", &Tun::stack),
                          field("dns-hijack", &Tun::dnsHijack).named("dnsHijack"),
                          field("route-address", &Tun::routeAddress).named("routeAddress")};
    }

    // The default `Tun` for none or for an object that fails to read.
    static Tun safeFormJson(const std::optional<Json> &json);

    // What is sent to the core: routes set automatically, no explicit route addresses, whatever
    // the route mode.
    Tun getRealTun(RouteMode routeMode) const;
};

// Download addresses of the four geodata databases.
struct GeoXUrl
{
    // A failed read of any one of these four keys resets all four addresses, because safeFormJson
    // falls back to a whole default `GeoXUrl`.
    QString mmdb = QStringLiteral(
        "https://github.com/MetaCubeX/meta-rules-dat/releases/download/latest/geoip.metadb");
    QString asn = QStringLiteral(
        "https://github.com/MetaCubeX/meta-rules-dat/releases/download/latest/GeoLite2-ASN.mmdb");
    QString geoip = QStringLiteral(
        "https://github.com/MetaCubeX/meta-rules-dat/releases/download/latest/geoip.dat");
    QString geosite = QStringLiteral(
        "https://github.com/MetaCubeX/meta-rules-dat/releases/download/latest/geosite.dat");

    OVRA_RECORD_DECLARE(GeoXUrl)
    static auto fields()
    {
        return std::tuple{field("mmdb", &GeoXUrl::mmdb), field("asn", &GeoXUrl::asn),
                          field("geoip", &GeoXUrl::geoip), field("geosite", &GeoXUrl::geosite)};
    }

    // The default `GeoXUrl` for none or for an object that fails to read.
    static GeoXUrl safeFormJson(const std::optional<Json> &json);
};

// One proxy-group definition, its type written with the configuration words ("url-test").
struct ProxyGroup
{
    // `name` and `type` are the only fields marked required; the rest are optional, so an absent
    // key can be told apart from an empty list, zero or false.
    QString name;
    GroupType type = GroupType::Selector;
    std::optional<QList<QString>> proxies;
    std::optional<QList<QString>> use;
    std::optional<std::int64_t> interval;
    std::optional<bool> lazy;
    std::optional<QString> url;
    std::optional<std::int64_t> timeout;
    std::optional<std::int64_t> maxFailedTimes;
    std::optional<QString> filter;
    std::optional<QString> excludeFilter;
    std::optional<QString> excludeType;
    // Any JSON value, held as read.
    std::optional<Json> expectedStatus;
    std::optional<bool> hidden;
    std::optional<QString> icon;

    OVRA_RECORD_DECLARE(ProxyGroup)
    static auto fields()
    {
        return std::tuple{
            field("name", &ProxyGroup::name).required(),
            field("type", &ProxyGroup::type).required().readWith(&readWord).writeWith(&writeWord),
            field("proxies", &ProxyGroup::proxies), field("use", &ProxyGroup::use),
            field("interval", &ProxyGroup::interval), field("lazy", &ProxyGroup::lazy),
            field("url", &ProxyGroup::url), field("timeout", &ProxyGroup::timeout),
            field("max-failed-times", &ProxyGroup::maxFailedTimes).named("maxFailedTimes"),
            field("filter", &ProxyGroup::filter),
            // Stored under "expected-filter", not "exclude-filter"; kept for stored configurations.
            field("expected-filter", &ProxyGroup::excludeFilter).named("excludeFilter"),
            field("exclude-type", &ProxyGroup::excludeType).named("excludeType"),
            field("expected-status", &ProxyGroup::expectedStatus).named("expectedStatus"),
            field("hidden", &ProxyGroup::hidden), field("icon", &ProxyGroup::icon)};
    }

private:
    // Reads the group type as a text and maps it through parseProfileType; writeWord maps it back
    // through profileTypeWord into a JSON string.
    static GroupType readWord(const Json &json);
    static Json writeWord(const GroupType &type);
};

// The user's core configuration, laid over every profile.
struct ClashConfig
{
    std::int64_t mixedPort = 7890;
    std::int64_t socksPort = 0;
    std::int64_t port = 0;
    std::int64_t redirPort = 0;
    std::int64_t tproxyPort = 0;
    Mode mode = Mode::rule;
    bool allowLan = false;
    LogLevel logLevel = LogLevel::error;
    bool ipv6 = true;
    // Read by readFindProcessMode, so a non-string or an unknown name gives `always` instead of
    // failing: "find-process-mode": 3 reads as `always`.
    FindProcessMode findProcessMode = FindProcessMode::always;
    std::int64_t keepAliveInterval = 30;
    bool unifiedDelay = true;
    bool tcpConcurrent = true;
    // `tun`, `dns` and `geoXUrl` must be JSON objects when present. "tun": 5 throws and fails the
    // whole read, while an object with a bad value inside returns only that section to its
    // defaults.
    Tun tun;
    Dns dns;
    GeoXUrl geoXUrl;
    GeodataLoader geodataLoader = GeodataLoader::memconservative;
    QList<ProxyGroup> proxyGroups;
    QList<QString> rule;
    std::optional<QString> globalUa;
    ExternalControllerStatus externalController = ExternalControllerStatus::close;
    // An `OrderedMap`, like the DNS nameserver policy, so the user's order is kept for writing.
    OrderedMap<QString> hosts;

    OVRA_RECORD_DECLARE(ClashConfig)
    static auto fields()
    {
        return std::tuple{
            field("mixed-port", &ClashConfig::mixedPort).named("mixedPort"),
            field("socks-port", &ClashConfig::socksPort).named("socksPort"),
            field("port", &ClashConfig::port),
            field("redir-port", &ClashConfig::redirPort).named("redirPort"),
            field("tproxy-port", &ClashConfig::tproxyPort).named("tproxyPort"),
            field("mode", &ClashConfig::mode),
            field("allow-lan", &ClashConfig::allowLan).named("allowLan"),
            field("log-level", &ClashConfig::logLevel).named("logLevel"),
            field("ipv6", &ClashConfig::ipv6),
            field("find-process-mode", &ClashConfig::findProcessMode)
                .named("findProcessMode")
                .readWith(&readFindProcessMode),
            field("keep-alive-interval", &ClashConfig::keepAliveInterval)
                .named("keepAliveInterval"),
            field("unified-delay", &ClashConfig::unifiedDelay).named("unifiedDelay"),
            field("tcp-concurrent", &ClashConfig::tcpConcurrent).named("tcpConcurrent"),
            field("tun", &ClashConfig::tun).readWith(&readTun),
            field("dns", &ClashConfig::dns).readWith(&readDns),
            field("geox-url", &ClashConfig::geoXUrl).named("geoXUrl").readWith(&readGeoXUrl),
            field("geodata-loader", &ClashConfig::geodataLoader).named("geodataLoader"),
            field("proxy-groups", &ClashConfig::proxyGroups).named("proxyGroups"),
            field("rule", &ClashConfig::rule),
            field("global-ua", &ClashConfig::globalUa).named("globalUa"),
            field("external-controller", &ClashConfig::externalController)
                .named("externalController"),
            field("hosts", &ClashConfig::hosts)};
    }

private:
    // Private readers passed to readWith in fields().
    static FindProcessMode readFindProcessMode(const Json &json);
    static Tun readTun(const Json &json);
    static Dns readDns(const Json &json);
    static GeoXUrl readGeoXUrl(const Json &json);
};

} // namespace ovra
