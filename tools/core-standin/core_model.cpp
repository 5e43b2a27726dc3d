/*
 * Turns a parsed configuration into a CoreModel of proxies, proxy and rule providers and proxy
 * groups, stopping with one error text at the first problem found. build works in a fixed order:
 * proxies, whose names must be unique even against the built-ins, then providers, loaded from
 * their inline payload or from disk, then groups, then a pass checking that every named member and
 * used provider exists, and last a depth-first loop check. Lookups by name are linear and give the
 * first match. members expands a group's named proxies with the proxies it takes from the
 * configuration or from providers, passed through its filters.
 */
#include "core_model.h"

#include <algorithm>
#include <functional>
#include <map>
#include <set>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include "yaml_json.h"

namespace ovra::standin {
namespace {

// An unlisted type only gets its first ASCII letter raised, e.g. "foo-bar" becomes "Foo-bar"; an
// empty type stays empty.
std::string coreTypeWord(const std::string &configType)
{
    static const std::map<std::string, std::string> words{
        {"ss", "Shadowsocks"},
        {"ssr", "ShadowsocksR"},
        {"vmess", "Vmess"},
        {"vless", "Vless"},
        {"trojan", "Trojan"},
        {"hysteria", "Hysteria"},
        {"hysteria2", "Hysteria2"},
        {"tuic", "Tuic"},
        {"wireguard", "WireGuard"},
        {"socks5", "Socks5"},
        {"http", "Http"},
        {"snell", "Snell"},
        {"ssh", "Ssh"},
        {"direct", "Direct"},
        {"reject", "Reject"},
        {"dns", "Dns"},
        {"anytls", "AnyTLS"},
        {"mieru", "Mieru"},
    };
    if (auto it = words.find(configType); it != words.end())
        return it->second;
    std::string word = configType;
    if (!word.empty() && word[0] >= 'a' && word[0] <= 'z')
        word[0] = static_cast<char>(word[0] - 'a' + 'A');
    return word;
}

// An unlisted word answers none, which build reports as an unsupported type.
std::optional<GroupKind> groupKind(const std::string &word)
{
    static const std::map<std::string, GroupKind> kinds{
        {"select", GroupKind::Selector},   {"url-test", GroupKind::URLTest},
        {"fallback", GroupKind::Fallback}, {"load-balance", GroupKind::LoadBalance},
        {"relay", GroupKind::Relay},
    };
    if (auto it = kinds.find(word); it != kinds.end())
        return it->second;
    return std::nullopt;
}

// A missing key or a non-string value reads as empty text, so callers treat empty as absent.
std::string text(const json &object, const char *key)
{
    const auto it = object.find(key);
    return (it != object.end() && it->is_string()) ? it->get<std::string>() : std::string();
}

// Only a real boolean true counts; the text "true" or the number 1 reads as false.
bool flag(const json &object, const char *key)
{
    const auto it = object.find(key);
    return it != object.end() && it->is_boolean() && it->get<bool>();
}

// A list of texts under key; numbers are written as text, other values are an error.
bool textList(const json &object, const char *key, std::vector<std::string> &out,
              std::string &error, const std::string &owner)
{
    const auto it = object.find(key);
    // A missing or null key leaves out as it was and is no error; numbers go through dump, so 8080
    // becomes "8080".
    if (it == object.end() || it->is_null())
        return true;
    if (!it->is_array()) {
        error = owner + ": \"" + key + "\" is not a list";
        return false;
    }
    for (const auto &item : *it) {
        if (item.is_string())
            out.push_back(item.get<std::string>());
        else if (item.is_number())
            out.push_back(item.dump());
        else {
            error = owner + ": \"" + key + "\" holds a value that is not a name";
            return false;
        }
    }
    return true;
}

QString resolvePath(const QString &path, const QString &homeDir)
{
    // E.g. "providers/a.yaml" with home "/h" gives "/h/providers/a.yaml"; cleanPath also folds
    // ".." and doubled separators.
    if (QDir::isAbsolutePath(path))
        return QDir::cleanPath(path);
    return QDir::cleanPath(QDir(homeDir).filePath(path));
}

std::optional<ProviderInfo> readProvider(const std::string &name, const json &object, bool isRule,
                                         const QString &homeDir, std::string &error)
{
    const std::string kind = isRule ? "rule provider " : "proxy provider ";
    if (!object.is_object()) {
        error = kind + name + ": not a map";
        return std::nullopt;
    }
    ProviderInfo provider;
    provider.name = name;
    provider.isRule = isRule;
    const std::string type = text(object, "type");
    if (type == "http")
        provider.vehicle = "HTTP";
    else if (type == "file")
        provider.vehicle = "File";
    else if (type == "inline")
        provider.vehicle = "Inline";
    else {
        error = kind + name + ": unsupported type \"" + type + "\"";
        return std::nullopt;
    }
    provider.url = text(object, "url");
    // A url is required only for HTTP and a path only for File; an HTTP provider that has a path
    // still reads that file below.
    if (provider.vehicle == "HTTP" && provider.url.empty()) {
        error = kind + name + ": missing url";
        return std::nullopt;
    }
    if (const std::string path = text(object, "path"); !path.empty())
        provider.path = resolvePath(QString::fromStdString(path), homeDir);
    if (provider.vehicle == "File" && !provider.path) {
        error = kind + name + ": missing path";
        return std::nullopt;
    }
    if (provider.vehicle == "Inline") {
        json content = json::object();
        // The payload is wrapped under the key takeContent looks for and re-encoded, so inline
        // content goes the same way as file content; no payload gives an empty list and a count of
        // 0.
        content[isRule ? "payload" : "proxies"] = object.value("payload", json::array());
        provider.takeContent(content.dump());
        provider.updatedAt = QDateTime::currentDateTimeUtc();
    } else {
        // A file not fetched yet is not an error: the provider is listed with no entries.
        provider.loadFromDisk();
    }
    return provider;
}

bool matchesFilters(const std::string &name, const GroupInfo &group)
{
    const QString n = QString::fromStdString(name);
    if (!group.filter.empty()) {
        // An invalid expression is ignored, as if the group had no such filter.
        const QRegularExpression re(QString::fromStdString(group.filter));
        if (re.isValid() && !re.match(n).hasMatch())
            return false;
    }
    if (!group.excludeFilter.empty()) {
        const QRegularExpression re(QString::fromStdString(group.excludeFilter));
        if (re.isValid() && re.match(n).hasMatch())
            return false;
    }
    return true;
}

} // namespace

std::string groupTypeText(GroupKind kind)
{
    switch (kind) {
    case GroupKind::Selector:
        return "Selector";
    case GroupKind::URLTest:
        return "URLTest";
    case GroupKind::Fallback:
        return "Fallback";
    case GroupKind::LoadBalance:
        return "LoadBalance";
    case GroupKind::Relay:
        return "Relay";
    }
    // Reached only for a value outside the listed kinds.
    return "Selector";
}

std::optional<ProxyInfo> readProxy(const json &object)
{
    if (!object.is_object())
        return std::nullopt;
    ProxyInfo proxy;
    proxy.name = text(object, "name");
    const std::string type = text(object, "type");
    // Both a name and a type are required; every other field may be missing.
    if (proxy.name.empty() || type.empty())
        return std::nullopt;
    proxy.type = coreTypeWord(type);
    proxy.server = text(object, "server");
    // The port may be an integer or text; text that is not a number gives 0, and any other kind of
    // value leaves 0.
    if (const auto port = object.find("port"); port != object.end()) {
        if (port->is_number_integer())
            proxy.port = port->get<int>();
        else if (port->is_string())
            proxy.port = QString::fromStdString(port->get<std::string>()).toInt();
    }
    proxy.udp = flag(object, "udp");
    return proxy;
}

json ProviderInfo::toJson() const
{
    json out = json::object();
    out["name"] = name;
    out["type"] = isRule ? "Rule" : "Proxy";
    // Inline providers, and HTTP ones without a path, report a null path.
    out["path"] = path ? json(path->toStdString()) : json(nullptr);
    out["count"] = count;
    out["subscription-info"] = subscriptionInfo;
    out["isUpdating"] = false;
    out["vehicle-type"] = vehicle;
    // Never loaded: the zero time, as the core reports it.
    out["update-at"] = updatedAt.isValid()
                           ? updatedAt.toUTC().toString(Qt::ISODateWithMs).toStdString()
                           : std::string("0001-01-01T00:00:00Z");
    return out;
}

std::string ProviderInfo::takeContent(const std::string &content)
{
    const YamlResult parsed = parseYamlText(content);
    // Rule content that is not YAML, or is not a map, falls to the plain text count below, so a
    // rule provider never fails on a YAML error.
    if (isRule) {
        if (parsed.ok() && parsed.value.is_object()) {
            const auto payload = parsed.value.find("payload");
            if (payload == parsed.value.end() || !payload->is_array())
                return "rule provider " + name + ": no payload list";
            count = static_cast<int>(payload->size());
            return {};
        }
        // The plain text form: one rule per line, "#" starts a comment.
        int lines = 0;
        // E.g. "a\n# note\n\n b" counts 2 rules.
        for (const QString &line : QString::fromStdString(content).split('\n')) {
            const QString rule = line.trimmed();
            if (!rule.isEmpty() && !rule.startsWith('#'))
                ++lines;
        }
        count = lines;
        return {};
    }
    if (!parsed.ok())
        return "proxy provider " + name + ": " + parsed.error;
    const json *list = nullptr;
    if (parsed.value.is_object()) {
        const auto it = parsed.value.find("proxies");
        if (it != parsed.value.end() && it->is_array())
            list = &*it;
    }
    if (!list)
        return "proxy provider " + name + ": no proxies list";
    // Proxies are read into a temporary, so a single bad item leaves the previous proxies and
    // count untouched.
    std::vector<ProxyInfo> read;
    for (const auto &item : *list) {
        if (auto proxy = readProxy(item))
            read.push_back(*proxy);
        else
            return "proxy provider " + name + ": a proxy without name or type";
    }
    proxies = std::move(read);
    count = static_cast<int>(proxies.size());
    return {};
}

std::string ProviderInfo::loadFromDisk()
{
    // With no path there is nothing to read: success, and updatedAt stays as it was.
    if (!path)
        return {};
    QFile file(*path);
    if (!file.open(QIODevice::ReadOnly))
        return name + ": cannot read " + path->toStdString();
    std::string error = takeContent(file.readAll().toStdString());
    if (error.empty())
        updatedAt = QFileInfo(*path).lastModified().toUTC();
    return error;
}

const std::vector<ProxyInfo> &CoreModel::builtins()
{
    // Fields in ProxyInfo order: name, type, server, port, udp.
    static const std::vector<ProxyInfo> list{
        {"DIRECT", "Direct", "", 0, true},          {"REJECT", "Reject", "", 0, true},
        {"REJECT-DROP", "RejectDrop", "", 0, true}, {"PASS", "Pass", "", 0, true},
        {"COMPATIBLE", "Compatible", "", 0, true},
    };
    return list;
}

std::optional<CoreModel> CoreModel::build(const json &config, const QString &homeDir,
                                          std::string &error)
{
    CoreModel model;
    // A null configuration, such as an empty file, is the empty model and not an error.
    if (config.is_null())
        return model;
    if (!config.is_object()) {
        error = "configuration is not a map";
        return std::nullopt;
    }
    // One name set is shared by proxies and groups and seeded with the built-ins, so a proxy or
    // group called DIRECT is a duplicate; provider proxies never enter it.
    std::set<std::string> names;
    for (const auto &builtin : builtins())
        names.insert(builtin.name);

    if (const auto list = config.find("proxies"); list != config.end() && !list->is_null()) {
        if (!list->is_array()) {
            error = "\"proxies\" is not a list";
            return std::nullopt;
        }
        for (std::size_t i = 0; i < list->size(); ++i) {
            auto proxy = readProxy((*list)[i]);
            if (!proxy) {
                // The index names the entry, as it has no usable name.
                error = "proxy " + std::to_string(i) + ": missing name or type";
                return std::nullopt;
            }
            if (!names.insert(proxy->name).second) {
                error = "proxy " + proxy->name + " is duplicate";
                return std::nullopt;
            }
            model.m_proxies.push_back(*proxy);
        }
    }

    for (const char *section : {"proxy-providers", "rule-providers"}) {
        const auto map = config.find(section);
        if (map == config.end() || map->is_null())
            continue;
        if (!map->is_object()) {
            error = std::string("\"") + section + "\" is not a map";
            return std::nullopt;
        }
        const bool isRule = std::string(section) == "rule-providers";
        for (auto it = map->begin(); it != map->end(); ++it) {
            // readProvider sets the error text itself.
            auto provider = readProvider(it.key(), it.value(), isRule, homeDir, error);
            if (!provider)
                return std::nullopt;
            model.m_providers.push_back(std::move(*provider));
        }
    }

    std::set<std::string> groupNames;
    if (const auto list = config.find("proxy-groups"); list != config.end() && !list->is_null()) {
        if (!list->is_array()) {
            error = "\"proxy-groups\" is not a list";
            return std::nullopt;
        }
        for (std::size_t i = 0; i < list->size(); ++i) {
            const json &object = (*list)[i];
            const std::string owner = "proxy group " + std::to_string(i);
            // Until the name is known the group is named by its index; after that by its name.
            if (!object.is_object() || text(object, "name").empty()) {
                error = owner + ": missing name";
                return std::nullopt;
            }
            GroupInfo group;
            group.name = text(object, "name");
            const std::string gowner = "proxy group " + group.name;
            const auto kind = groupKind(text(object, "type"));
            if (!kind) {
                error = gowner + ": unsupported type \"" + text(object, "type") + "\"";
                return std::nullopt;
            }
            group.kind = *kind;
            if (!textList(object, "proxies", group.proxies, error, gowner) ||
                !textList(object, "use", group.use, error, gowner))
                return std::nullopt;
            // "include-all" switches on both kinds of inclusion.
            group.includeAllProxies =
                flag(object, "include-all") || flag(object, "include-all-proxies");
            group.includeAllProviders =
                flag(object, "include-all") || flag(object, "include-all-providers");
            group.filter = text(object, "filter");
            group.excludeFilter = text(object, "exclude-filter");
            group.testUrl = text(object, "url");
            // hidden stays unset unless the key holds a boolean.
            if (const auto hidden = object.find("hidden");
                hidden != object.end() && hidden->is_boolean())
                group.hidden = hidden->get<bool>();
            group.icon = text(object, "icon");
            if (group.proxies.empty() && group.use.empty() && !group.includeAllProxies &&
                !group.includeAllProviders) {
                error = gowner + ": no proxies and no providers";
                return std::nullopt;
            }
            // "GLOBAL" is reserved, and a group may not reuse a proxy, built-in or earlier group
            // name.
            if (group.name == "GLOBAL" || !names.insert(group.name).second) {
                error = gowner + " is duplicate";
                return std::nullopt;
            }
            groupNames.insert(group.name);
            model.m_groups.push_back(std::move(group));
        }
    }

    // Every member must exist, every used provider must be a proxy provider.
    for (const auto &group : model.m_groups) {
        for (const auto &member : group.proxies) {
            // Members may be proxies, built-ins or groups; since all groups are read before this
            // pass, a group may name one defined after it.
            if (!names.count(member)) {
                error = "proxy group " + group.name + ": proxy " + member + " not found";
                return std::nullopt;
            }
        }
        for (const auto &use : group.use) {
            const ProviderInfo *provider = model.provider(use);
            // Naming a rule provider in "use" is reported as not found.
            if (!provider || provider->isRule) {
                error = "proxy group " + group.name + ": provider " + use + " not found";
                return std::nullopt;
            }
        }
    }

    // A group that reaches itself through its members would never resolve to a proxy.
    std::map<std::string, int> state; // 1 visiting, 2 done
    // Depth-first walk over named members only; meeting a member still marked 1 means a path back
    // into the current chain. E.g. A lists B and B lists A: A is marked 1, B is marked 1, B's
    // member A is 1, so the error names A.
    std::function<bool(const std::string &)> visit = [&](const std::string &name) {
        state[name] = 1;
        // Never null: only names from groupNames are visited.
        for (const auto &member : model.group(name)->proxies) {
            if (!groupNames.count(member))
                continue;
            if (state[member] == 1) {
                error = "loop is detected in proxy group " + member;
                return false;
            }
            if (state[member] == 0 && !visit(member))
                return false;
        }
        state[name] = 2;
        return true;
    };
    for (const auto &group : model.m_groups) {
        // Groups already done are skipped, so each group is walked once.
        if (state[group.name] == 0 && !visit(group.name))
            return std::nullopt;
    }
    return model;
}

const GroupInfo *CoreModel::group(const std::string &name) const
{
    for (const auto &group : m_groups) {
        if (group.name == name)
            return &group;
    }
    return nullptr;
}

const ProxyInfo *CoreModel::proxy(const std::string &name) const
{
    // Order of search: configured proxies, then provider proxies in provider order, then
    // built-ins; the first name match wins.
    for (const auto &proxy : m_proxies) {
        if (proxy.name == name)
            return &proxy;
    }
    for (const auto &provider : m_providers) {
        for (const auto &proxy : provider.proxies) {
            if (proxy.name == name)
                return &proxy;
        }
    }
    for (const auto &builtin : builtins()) {
        if (builtin.name == name)
            return &builtin;
    }
    return nullptr;
}

ProviderInfo *CoreModel::provider(const std::string &name)
{
    for (auto &provider : m_providers) {
        if (provider.name == name)
            return &provider;
    }
    return nullptr;
}

std::vector<std::string> CoreModel::members(const GroupInfo &group) const
{
    // Named members stay as written and are not filtered; only proxies added below pass the
    // filters and skip names already present.
    std::vector<std::string> out = group.proxies;
    std::set<std::string> seen(out.begin(), out.end());
    auto add = [&](const ProxyInfo &proxy) {
        if (matchesFilters(proxy.name, group) && seen.insert(proxy.name).second)
            out.push_back(proxy.name);
    };
    if (group.includeAllProxies) {
        for (const auto &proxy : m_proxies)
            add(proxy);
    }
    for (const auto &provider : m_providers) {
        if (provider.isRule)
            continue;
        // includeAllProviders takes every proxy provider; otherwise only those listed in "use", in
        // the providers' own order.
        const bool used = group.includeAllProviders || std::find(group.use.begin(), group.use.end(),
                                                                 provider.name) != group.use.end();
        if (!used)
            continue;
        for (const auto &proxy : provider.proxies)
            add(proxy);
    }
    return out;
}

} // namespace ovra::standin
