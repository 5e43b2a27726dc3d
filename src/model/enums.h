#pragma once

#include <optional>
#include <stdexcept>
#include <vector>

#include <QString>
#include <QStringList>

#ifndef Q_MOC_RUN // moc needs nothing from this large header
#include <nlohmann/json.hpp>
#endif

#include "common/enum_table.h"
#include "common/function_tag.h"
#include "common/traffic_unit.h"

// The closed vocabularies of the program (FunctionTag and TrafficUnit live with the helpers that
// use them and are included here so this header offers every enumeration). A member's index is
// its declaration position and some screens and cycles rely on that order, so members are never
// reordered.

namespace ovra {

// A case a switch over configuration words does not handle (an unknown proxy-group word).
class UnimplementedError : public std::logic_error
{
public:
    using std::logic_error::logic_error;
};

// ---- Core configuration, rules and the core protocol ----

OVRA_ENUM(Mode, rule, global, direct)
OVRA_ENUM(LogLevel, debug, info, warning, error, silent)
OVRA_ENUM(GroupType, Selector, URLTest, Fallback, LoadBalance, Relay)
OVRA_ENUM(TunStack, gvisor, system, mixed)
OVRA_ENUM(DnsMode, normal, fakeIp, redirHost, hosts)
OVRA_ENUM(FindProcessMode, always, off)
OVRA_ENUM(GeodataLoader, standard, memconservative)
OVRA_ENUM(ExternalControllerStatus, close, open)
OVRA_ENUM(RouteMode, bypassPrivate, config)
OVRA_ENUM(RuleAction, DOMAIN, DOMAIN_SUFFIX, DOMAIN_KEYWORD, DOMAIN_REGEX, GEOSITE, IP_CIDR,
          IP_CIDR6, IP_SUFFIX, IP_ASN, GEOIP, SRC_GEOIP, SRC_IP_ASN, SRC_IP_CIDR, SRC_IP_SUFFIX,
          DST_PORT, SRC_PORT, IN_PORT, IN_TYPE, IN_USER, IN_NAME, PROCESS_PATH, PROCESS_PATH_REGEX,
          PROCESS_NAME, PROCESS_NAME_REGEX, UID, NETWORK, DSCP, RULE_SET, AND, OR, NOT, SUB_RULE,
          MATCH)
OVRA_ENUM(RuleTarget, DIRECT, REJECT, MATCH)
OVRA_ENUM(ActionMethod, message, initClash, getIsInit, forceGc, shutdown, validateConfig,
          updateConfig, getConfig, getProxies, changeProxy, getTraffic, getTotalTraffic,
          resetTraffic, asyncTestDelay, getConnections, closeConnections, resetConnections,
          closeConnection, getExternalProviders, getExternalProvider, updateGeoData,
          updateExternalProvider, sideLoadExternalProvider, startLog, stopLog, startListener,
          stopListener, getCountryCode, getMemory, crash, setupConfig, deleteFile, setState,
          startTun, stopTun, getRunTime, updateDns, getAndroidVpnOptions, getCurrentProfileName)
OVRA_ENUM(ResultType, success, error)
OVRA_ENUM(CoreEventType, log, delay, request, loaded, crash)

// ---- Application settings and views ----

OVRA_ENUM(ProxiesType, tab, list)
OVRA_ENUM(ProxiesSortType, none, delay, name)
OVRA_ENUM(ProxiesLayout, loose, standard, tight)
OVRA_ENUM(ProxiesIconStyle, none, standard, icon)
OVRA_ENUM(ProxyCardType, expand, shrink, min)
OVRA_ENUM(AccessControlMode, acceptSelected, rejectSelected)
OVRA_ENUM(AccessSortType, none, name, time)
OVRA_ENUM(RecoveryStrategy, compatible, override)
OVRA_ENUM(DashboardWidget, networkSpeed, outboundModeV2, outboundMode, trafficUsage,
          networkDetection, tunButton, vpnButton, systemProxyButton, intranetIp, memoryInfo)
OVRA_ENUM(HotAction, start, view, mode, proxy, tun)
OVRA_ENUM(KeyboardModifier, alt, capsLock, control, fn, meta, shift)
OVRA_ENUM(NavigationItemMode, mobile, desktop, more)
OVRA_ENUM(ViewMode, mobile, laptop, desktop)
OVRA_ENUM(PageLabel, dashboard, proxies, userInfo, purchase, referer, profiles, tools)
OVRA_ENUM(QueryTag, proxies)
OVRA_ENUM(Language, yaml, javaScript, json)
// Only the type is used, as the key of the measured-height caches.
OVRA_ENUM(CacheTag, proxiesCard, proxiesList)

// The toolkit's theme choices, stored in the theme settings under these texts.
OVRA_ENUM(ThemeMode, system, light, dark)
OVRA_ENUM(SchemeVariant, tonalSpot, fidelity, monochrome, neutral, vibrant, expressive, content,
          rainbow, fruitSalad)

// ---- Profiles, services and helpers ----

OVRA_ENUM(OverwriteType, standard, script)
OVRA_ENUM(OverrideRuleType, override, added)
OVRA_ENUM(ReplaceScope, none, all, subscriptionOnly)
OVRA_ENUM(WindowsHelperServiceStatus, none, presence, running)
OVRA_ENUM(SupportPlatform, Windows, MacOS, Linux, Android)

// ---- JSON texts other than the member names ----

template <>
struct EnumJsonTexts<DnsMode>
{
    static const std::vector<nlohmann::ordered_json> &values()
    {
        static const std::vector<nlohmann::ordered_json> v{"normal", "fake-ip", "redir-host",
                                                            "hosts"};
        return v;
    }
};

template <>
struct EnumJsonTexts<ExternalControllerStatus>
{
    static const std::vector<nlohmann::ordered_json> &values()
    {
        static const std::vector<nlohmann::ordered_json> v{"", "127.0.0.1:9090"};
        return v;
    }
};

template <>
struct EnumJsonTexts<ResultType>
{
    static const std::vector<nlohmann::ordered_json> &values()
    {
        static const std::vector<nlohmann::ordered_json> v{0, -1};
        return v;
    }
};

// ---- Operations declared beside the enumerations ----

// The address the core's external controller listens on: empty when closed.
QString externalControllerAddress(ExternalControllerStatus status);

// True for the group kinds whose proxy the core chooses itself (URLTest, Fallback).
bool isComputedSelected(GroupType type);

// The member names of GroupType in declaration order, as the core reports group types.
QStringList groupTypeValueList();

// The GroupType of a proxy-group word of the Clash configuration format ("url-test", "select",
// ...). Any other word throws UnimplementedError.
GroupType parseProfileType(const QString &word);

// The proxy-group word of a GroupType, the inverse of parseProfileType.
QString profileTypeWord(GroupType type);

// The rule-string word of a rule type: the member name with "_" written "-".
const QString &ruleActionWord(RuleAction action);

// The rule type whose word is exactly the given text; nothing when none matches.
std::optional<RuleAction> ruleActionForWord(QStringView word);

// The rule types offered by the rule dialog, in declaration order (all but RULE-SET, SUB-RULE
// and MATCH).
const std::vector<RuleAction> &addedRuleActions();

// The rule types whose printed rule carries the "src" and "no-resolve" flags.
bool hasParams(RuleAction action);

// Grid columns a dashboard card spans (8 for the two wide cards, 4 for the others).
int dashboardWidgetColumns(DashboardWidget widget);

// Platforms on which a dashboard card is offered.
const std::vector<SupportPlatform> &dashboardWidgetPlatforms(DashboardWidget widget);

// Whether the card is offered on the platform the program runs on.
bool isDashboardWidgetSupported(DashboardWidget widget);

// The platform the program is built for; the product targets Windows only, so this is always
// Windows, including in development builds on other systems.
SupportPlatform currentPlatform();

// The next member in declaration order, wrapping after the last (the hot key's mode cycle).
template <class E>
E nextEnumValue(E value)
{
    return static_cast<E>((enumIndex(value) + 1) % enumCount<E>());
}

} // namespace ovra
