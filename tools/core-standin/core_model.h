#pragma once

#include <optional>
#include <string>
#include <vector>

#include <QDateTime>
#include <QString>

#ifndef Q_MOC_RUN // moc needs nothing from this large header
#include <nlohmann/json.hpp>
#endif

// What the stand-in core knows of a loaded configuration: the proxies, the proxy groups with
// their members, and the proxy and rule providers, built from the parsed "config.yaml".

namespace ovra::standin {

using json = nlohmann::ordered_json;

struct ProxyInfo
{
    std::string name;
    std::string type; // the core's type word, e.g. "Shadowsocks"
    std::string server;
    int port = 0;
    bool udp = false;
};

enum class GroupKind
{
    Selector,
    URLTest,
    Fallback,
    LoadBalance,
    Relay
};
std::string groupTypeText(GroupKind kind);

struct GroupInfo
{
    std::string name;
    GroupKind kind = GroupKind::Selector;
    std::vector<std::string> proxies; // named members, in order
    std::vector<std::string> use;     // provider names
    bool includeAllProxies = false;
    bool includeAllProviders = false;
    std::string filter;
    std::string excludeFilter;
    std::string testUrl;
    std::optional<bool> hidden;
    std::string icon;
};

struct ProviderInfo
{
    std::string name;
    bool isRule = false;
    std::string vehicle; // "HTTP", "File" or "Inline"
    std::optional<QString> path;
    std::string url;
    int count = 0;
    json subscriptionInfo = nullptr;
    QDateTime updatedAt; // invalid until loaded
    std::vector<ProxyInfo> proxies;

    json toJson() const;
    // Takes new content (YAML of a proxy or rule provider, or a plain rule list); on failure
    // answers the reason and keeps what it had.
    std::string takeContent(const std::string &content);
    // Reads the file at path, when there is one; answers "" or the reason it could not.
    std::string loadFromDisk();
};

class CoreModel
{
public:
    // The empty configuration: no proxies, groups or providers.
    CoreModel() = default;

    // Builds the model from a parsed configuration; relative provider paths are taken from
    // homeDir. On failure answers nothing and sets the reason.
    static std::optional<CoreModel> build(const json &config, const QString &homeDir,
                                          std::string &error);

    const std::vector<ProxyInfo> &proxies() const { return m_proxies; }
    const std::vector<GroupInfo> &groups() const { return m_groups; }
    std::vector<ProviderInfo> &providers() { return m_providers; }
    const std::vector<ProviderInfo> &providers() const { return m_providers; }

    const GroupInfo *group(const std::string &name) const;
    // A configured proxy, a provider's proxy or a built-in one (DIRECT, REJECT, ...).
    const ProxyInfo *proxy(const std::string &name) const;
    ProviderInfo *provider(const std::string &name);
    // The members of a group: its named proxies, then the proxies it takes from providers.
    std::vector<std::string> members(const GroupInfo &group) const;

    static const std::vector<ProxyInfo> &builtins();

private:
    std::vector<ProxyInfo> m_proxies;
    std::vector<GroupInfo> m_groups;
    std::vector<ProviderInfo> m_providers;
};

// Reads one proxy object of a profile or provider; none when it has no name or type.
std::optional<ProxyInfo> readProxy(const json &object);

} // namespace ovra::standin
