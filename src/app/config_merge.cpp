/*
 * mergeRealConfig writes the user's settings over the profile's parse. It sets fixed top-level
 * keys, the TUN section, sniffer ports as texts, provider cache paths, hosts and DNS. It then
 * rebuilds the rule list as leading rules, then added rules, then the profile's rules. Each helper
 * handles one section and skips a section whose shape is unexpected rather than failing. Json
 * objects here are vector-backed and keep insertion order, so the order in which keys are added is
 * the order in which they are written out.
 */
#include "app/config_merge.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QDir>

#include "common/enum_table.h"
#include "common/string_ext.h"
#include "model/enums.h"
#include "model/rule.h"

namespace ovra {
namespace {

// The system resolver's nameserver entry. mergeDns appends it only when it is not already listed.
const std::string kSystemDns = "system://";

std::string str(const QString &text)
{
    return text.toStdString();
}

Json textList(const QList<QString> &texts)
{
    Json list = Json::array();
    for (const QString &text : texts)
        list.push_back(str(text));
    return list;
}

// The map under `key`, added empty when absent (or not a map).
Json &ensureMap(Json &config, const char *key)
{
    // Indexing inserts null for a missing key. Any non-map value, including a list or a text, is
    // replaced by an empty map and its content is lost.
    Json &value = config[key];
    if (!value.is_object())
        value = Json::object();
    return value;
}

// A rule, a port or any other scalar as its text; numbers in their decimal form.
std::string scalarText(const Json &value)
{
    if (value.is_string())
        return value.get<std::string>();
    // dump gives the JSON text: 80 becomes "80", true becomes "true", and a list or map becomes
    // its JSON form.
    return value.dump();
}

void setProviderPaths(Json &config, const char *section, const QString &kind,
                      const ConfigMergeInput &input)
{
    const auto providers = config.find(section);
    if (providers == config.end() || !providers->is_object())
        return;
    for (auto &[name, provider] : providers->items()) {
        if (!provider.is_object())
            continue;
        const auto type = provider.find("type");
        const auto url = provider.find("url");
        // Only providers of type http with a text url get a path. Every other provider keeps its
        // entry untouched.
        if (type == provider.end() || *type != "http" || url == provider.end() || !url->is_string())
            continue;
        // Any path the profile gave is overwritten with one under the profiles folder, keyed by
        // kind and url hash.
        provider["path"] = str(providerFilePath(input.profilesPath, input.profileId, kind,
                                                QString::fromStdString(url->get<std::string>())));
    }
}

void textifySnifferPorts(Json &config)
{
    const auto sniffer = config.find("sniffer");
    if (sniffer == config.end() || !sniffer->is_object())
        return;
    const auto sniff = sniffer->find("sniff");
    if (sniff == sniffer->end() || !sniff->is_object())
        return;
    for (auto &[protocol, options] : sniff->items()) {
        if (!options.is_object())
            continue;
        const auto ports = options.find("ports");
        if (ports == options.end() || !ports->is_array())
            continue;
        Json texts = Json::array();
        // For example, [80, "443"] becomes ["80", "443"].
        for (const Json &port : *ports)
            texts.push_back(scalarText(port));
        *ports = std::move(texts);
    }
}

bool containsText(const Json &list, const std::string &text)
{
    for (const Json &item : list)
        if (item.is_string() && item.get_ref<const std::string &>() == text)
            return true;
    return false;
}

// The nameserver list of a DNS section as a list (a single text becomes a list of one).
Json nameserverList(const Json &dns)
{
    const auto found = dns.find("nameserver");
    if (found == dns.end())
        return Json::array();
    // A copy is returned; mergeDns writes it back only when it appends to it.
    if (found->is_array())
        return *found;
    if (found->is_string())
        return Json::array({*found});
    return Json::array();
}

void mergeDns(Json &config, const ConfigMergeInput &input)
{
    Json &dns = ensureMap(config, "dns");
    const auto enable = dns.find("enable");
    // Only a boolean true counts. A missing key, false, or the text "true" all mean disabled.
    const bool enabled = enable != dns.end() && enable->is_boolean() && enable->get<bool>();
    // In either case the whole DNS section is replaced by the patch's, and every other key the
    // profile had under dns is dropped.
    if (input.overrideDns || !enabled) {
        Dns use = input.patch.dns;
        // A profile without working DNS of its own also gets the system resolver.
        if (!enabled && !use.nameserver.contains(QString::fromStdString(kSystemDns)))
            use.nameserver.append(QString::fromStdString(kSystemDns));
        dns = use.toJson();
        Json policy = Json::object();
        for (const auto &[pattern, value] : use.nameserverPolicy)
            policy[str(pattern)] = splitForm(value);
        dns["nameserver-policy"] = std::move(policy);
    }
    if (input.appendSystemDns) {
        Json nameservers = nameserverList(dns);
        if (!containsText(nameservers, kSystemDns)) {
            nameservers.push_back(kSystemDns);
            dns["nameserver"] = std::move(nameservers);
        }
    }
}

Json takeRules(Json &config)
{
    // A rules value that is not a list is dropped: the key is erased and an empty list is
    // returned. Non-text items inside a list are turned into their texts.
    Json rules = Json::array();
    const auto found = config.find("rules");
    if (found == config.end())
        return rules;
    if (found->is_array()) {
        rules = std::move(*found);
        for (Json &rule : rules)
            if (!rule.is_string())
                rule = scalarText(rule);
    }
    config.erase(found);
    return rules;
}

} // namespace

Json withRoomForKeys(Json map, std::size_t extra)
{
    // A non-map input yields an empty map, and its content is discarded.
    if (!map.is_object())
        return Json::object();
    Json out = Json::object();
    auto &from = map.get_ref<Json::object_t &>();
    auto &to = out.get_ref<Json::object_t &>();
    // Reserving in the vector-backed object means that up to extra further keys can be added
    // without reallocating.
    to.reserve(from.size() + extra);
    // The input map is taken by value, so its entries are moved out rather than copied.
    for (auto &entry : from)
        to.emplace_back(entry.first, std::move(entry.second));
    return out;
}

Json splitForm(const QString &text)
{
    // Two or more parts give a list of them. A single part, or none, gives the whole original text
    // unchanged.
    const QStringList parts = StringExtension::splitByMultipleSeparators(text);
    if (parts.size() > 1)
        return textList(parts);
    return str(text);
}

QString providerFilePath(const QString &profilesPath, const QString &profileId, const QString &kind,
                         const QString &url)
{
    // For example, profile p1, kind rules and url U give <profilesPath>/providers/p1/rules/<md5 of
    // U>, with native separators.
    const QString path = QDir(profilesPath)
                             .filePath(QStringLiteral("providers/%1/%2/%3")
                                           .arg(profileId, kind, StringExtension::toMd5(url)));
    return QDir::toNativeSeparators(path);
}

namespace {

// The rule's text with only its target field replaced: the last field that is not a flag, as
// the rule parser finds it. Every other field stays as written.
QString withTarget(const QString &ruleText, const QString &target)
{
    // For example, "MATCH,DIRECT" becomes "MATCH,<target>". When trailing fields are flags, the
    // last non-flag field before them is replaced. When every field is a flag, the text is
    // unchanged.
    QStringList fields = ruleText.split(QLatin1Char(','));
    for (qsizetype i = fields.size() - 1; i >= 0; --i) {
        if (ParsedRule::isFlagField(fields[i]))
            continue;
        fields[i] = target;
        break;
    }
    return fields.join(QLatin1Char(','));
}

} // namespace

QList<QString> resolveMatchTargets(const QList<QString> &addedRules, const Json &profileRules)
{
    const QString match = QStringLiteral("MATCH");
    // A rule that does not parse is not a MATCH rule; it keeps its text.
    std::vector<std::optional<ParsedRule>> parsed;
    parsed.reserve(std::size_t(addedRules.size()));
    bool anyMatch = false;
    for (const QString &text : addedRules) {
        std::optional<ParsedRule> rule;
        try {
            rule = ParsedRule::parseString(text);
        } catch (const ArgumentError &) {
        }
        // An added rule counts when its target is MATCH in any case. The profile search below
        // checks the rule's action instead.
        if (rule && rule->ruleTarget && rule->ruleTarget->toUpper() == match)
            anyMatch = true;
        parsed.push_back(std::move(rule));
    }
    // Without such a rule, the list is returned unchanged.
    if (!anyMatch)
        return addedRules;

    // The profile's final catch-all policy: the target of its last MATCH rule.
    std::optional<QString> policy;
    // Walks from the end and stops at the first MATCH-action rule with a non-empty target, which
    // is the profile's last one. Non-text and unparsable entries are skipped.
    for (auto it = profileRules.rbegin(); it != profileRules.rend() && !policy; ++it) {
        if (!it->is_string())
            continue;
        try {
            const ParsedRule rule =
                ParsedRule::parseString(QString::fromStdString(it->get_ref<const std::string &>()));
            if (rule.ruleAction == RuleAction::MATCH && rule.ruleTarget &&
                !rule.ruleTarget->isEmpty())
                policy = rule.ruleTarget;
        } catch (const ArgumentError &) {
        }
    }
    // When the profile has no such rule, the added rules keep their MATCH targets as written.
    if (!policy)
        return addedRules;

    QList<QString> out;
    out.reserve(addedRules.size());
    for (qsizetype i = 0; i < addedRules.size(); ++i) {
        const std::optional<ParsedRule> &rule = parsed[std::size_t(i)];
        // For example, the added rule "DOMAIN,x.com,MATCH" with a profile ending in "MATCH,Proxy"
        // becomes "DOMAIN,x.com,Proxy".
        if (rule && rule->ruleTarget && rule->ruleTarget->toUpper() == match)
            out.append(withTarget(addedRules[i], *policy));
        else
            out.append(addedRules[i]);
    }
    return out;
}

Json mergeRealConfig(ConfigMergeInput input)
{
    // Room for every key the merge may add, so no key addition copies the profile.
    Json config = withRoomForKeys(std::move(input.raw), 32);
    // A reference into input, which lives until the function returns.
    const ClashConfig &patch = input.patch;

    // These keys are always set and override the profile. The empty texts clear the profile's UI
    // and interface settings.
    config["external-controller"] = str(externalControllerAddress(patch.externalController));
    config["external-ui"] = "";
    config["interface-name"] = "";
    config["external-ui-url"] = "";
    config["tcp-concurrent"] = patch.tcpConcurrent;
    config["unified-delay"] = patch.unifiedDelay;
    config["ipv6"] = patch.ipv6;
    config["log-level"] = enumName(patch.logLevel);
    // New port keys go right after the log level; existing ones keep their place.
    config["port"] = patch.port;
    config["socks-port"] = patch.socksPort;
    config["keep-alive-interval"] = patch.keepAliveInterval;
    config["mixed-port"] = patch.mixedPort;
    config["redir-port"] = patch.redirPort;
    config["tproxy-port"] = patch.tproxyPort;
    config["find-process-mode"] = enumName(patch.findProcessMode);
    config["allow-lan"] = patch.allowLan;
    config["mode"] = enumName(patch.mode);

    // Only these six TUN keys are written; any other keys the profile set under tun stay.
    Json &tun = ensureMap(config, "tun");
    tun["enable"] = patch.tun.enable;
    tun["device"] = str(patch.tun.device);
    tun["dns-hijack"] = textList(patch.tun.dnsHijack);
    tun["stack"] = enumName(patch.tun.stack);
    tun["route-address"] = textList(patch.tun.routeAddress);
    tun["auto-route"] = patch.tun.autoRoute;

    config["geodata-loader"] = enumName(patch.geodataLoader);
    textifySnifferPorts(config);
    // Ensured first, so that a non-map "profile" is replaced before store-selected is indexed into
    // it.
    ensureMap(config, "profile");
    setProviderPaths(config, "proxy-providers", QStringLiteral("proxies"), input);
    setProviderPaths(config, "rule-providers", QStringLiteral("rules"), input);
    // The core keeps no selections of its own: they travel with the setup request.
    config["profile"]["store-selected"] = false;
    config["geox-url"] = patch.geoXUrl.toJson();
    // The patch's global UA takes precedence; without one, the package user agent is used.
    config["global-ua"] = str(patch.globalUa.value_or(input.packageUserAgent));

    Json &hosts = ensureMap(config, "hosts");
    // Entries are added over the profile's hosts, and an entry with the same name is replaced.
    for (const auto &[name, value] : patch.hosts)
        hosts[str(name)] = splitForm(value);

    mergeDns(config, input);

    // The rules are taken out and put back last, so "rules" becomes the final key of the map.
    Json profileRules = takeRules(config);
    Json rules = Json::array();
    rules.get_ref<Json::array_t &>().reserve(std::size_t(input.leadingRules.size()) +
                                             std::size_t(input.addedRules.size()) +
                                             profileRules.size());
    for (const QString &rule : input.leadingRules)
        rules.push_back(str(rule));
    // resolveMatchTargets reads the profile's rules before they are moved into the new list below.
    if (!input.addedRules.isEmpty())
        for (const QString &rule : resolveMatchTargets(input.addedRules, profileRules))
            rules.push_back(str(rule));
    for (Json &rule : profileRules)
        rules.push_back(std::move(rule));
    config["rules"] = std::move(rules);
    return config;
}

} // namespace ovra
