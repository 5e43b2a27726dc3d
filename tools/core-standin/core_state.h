#pragma once

#include <map>
#include <string>
#include <vector>

#include <QString>

#include "core_model.h"

// The running stand-in core's state: its home directory, the loaded configuration, the proxy
// chosen in each group, the last delay of each proxy and the settings that the client updates.

namespace ovra::standin {

class CoreState
{
public:
    bool initialised = false;
    QString homeDir;
    int version = 0;
    CoreModel model;
    std::string testUrl;
    std::string mode = "rule";
    std::string logLevel = "info";
    int mixedPort = 7890;

    // Takes a freshly built configuration; keeps the choices that still apply.
    void load(CoreModel built, const json &config);
    // Applies a map of group name to proxy name; entries that do not fit are skipped.
    void applySelections(const json &selectedMap);
    // "" on success, otherwise the reason.
    std::string changeProxy(const std::string &group, const std::string &proxy);

    // The proxy a group currently uses; empty for groups that choose per connection.
    std::string now(const std::string &group) const;
    // The name of a proxy or group followed through the groups' choices to a proxy. The chain
    // lists the names passed, the proxy first, as connections report it.
    const ProxyInfo *resolve(const std::string &name, std::vector<std::string> *chain) const;
    // The answer to "getProxies": name to proxy or group object, "GLOBAL" included.
    json proxiesJson() const;

    void recordDelay(const std::string &proxy, int value) { m_delays[proxy] = value; }
    // Whether a log line of the level is sent at the current log level.
    bool logs(const std::string &level) const;

private:
    std::vector<std::string> membersOf(const std::string &group) const;

    std::map<std::string, std::string> m_selected;
    std::map<std::string, int> m_delays;
};

} // namespace ovra::standin
