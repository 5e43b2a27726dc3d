/*
 * Keeps the running core's proxy choices on top of the loaded CoreModel: the group-to-proxy
 * selections, the last delay of each proxy, and the mode, log level and port. now decides a
 * group's current member from a still-valid selection, then from the delays for URL-test and
 * fallback groups, then takes the first member. resolve follows now from group to group until it
 * reaches a name that is not a group, and proxiesJson reports the same choices. GLOBAL is not a
 * group of the model, but every method treats it as a selector over every known name.
 */
#include "core_state.h"

#include <algorithm>
#include <set>

namespace ovra::standin {
namespace {

int levelRank(const std::string &level)
{
    static const std::vector<std::string> order{"debug", "info", "warning", "error", "silent"};
    const auto it = std::find(order.begin(), order.end(), level);
    // Unknown names rank as "info" (1), so a level such as "trace" is treated like info.
    return it == order.end() ? 1 : static_cast<int>(it - order.begin());
}

bool contains(const std::vector<std::string> &list, const std::string &name)
{
    return std::find(list.begin(), list.end(), name) != list.end();
}

} // namespace

void CoreState::load(CoreModel built, const json &config)
{
    model = std::move(built);
    // Settings are replaced only when present with the right type; otherwise the earlier values
    // stay.
    if (config.is_object()) {
        if (auto it = config.find("mode"); it != config.end() && it->is_string())
            mode = it->get<std::string>();
        if (auto it = config.find("log-level"); it != config.end() && it->is_string())
            logLevel = it->get<std::string>();
        if (auto it = config.find("mixed-port"); it != config.end() && it->is_number_integer())
            mixedPort = it->get<int>();
    }
    // A selection survives only if its proxy is still a member of its group in the new model; a
    // group that vanished has no members, so its entry is erased.
    for (auto it = m_selected.begin(); it != m_selected.end();) {
        const auto members = membersOf(it->first);
        it = contains(members, it->second) ? std::next(it) : m_selected.erase(it);
    }
}

void CoreState::applySelections(const json &selectedMap)
{
    if (!selectedMap.is_object())
        return;
    for (auto it = selectedMap.begin(); it != selectedMap.end(); ++it) {
        if (it.value().is_string())
            changeProxy(it.key(), it.value().get<std::string>());
    }
}

std::string CoreState::changeProxy(const std::string &group, const std::string &proxy)
{
    const GroupInfo *info = model.group(group);
    // GLOBAL passes although the model has no such group.
    if (!info && group != "GLOBAL")
        return "proxy group " + group + " not found";
    if (info && (info->kind == GroupKind::LoadBalance || info->kind == GroupKind::Relay))
        return "proxy group " + group + " does not allow choosing a proxy";
    if (!contains(membersOf(group), proxy))
        return "proxy " + proxy + " not found in group " + group;
    m_selected[group] = proxy;
    return {};
}

std::vector<std::string> CoreState::membersOf(const std::string &group) const
{
    if (group != "GLOBAL") {
        const GroupInfo *info = model.group(group);
        if (!info)
            return {};
        auto members = model.members(*info);
        // A group with no members reports the single member "COMPATIBLE", which can then be
        // selected and is what now returns.
        if (members.empty())
            members.push_back("COMPATIBLE");
        return members;
    }
    // GLOBAL lists DIRECT, REJECT, the groups and the proxies in that order, then the provider
    // proxies whose names are not yet listed; only this last part is checked for repeats.
    std::vector<std::string> all{"DIRECT", "REJECT"};
    for (const auto &g : model.groups())
        all.push_back(g.name);
    for (const auto &p : model.proxies())
        all.push_back(p.name);
    std::set<std::string> seen(all.begin(), all.end());
    for (const auto &provider : model.providers()) {
        for (const auto &p : provider.proxies) {
            if (seen.insert(p.name).second)
                all.push_back(p.name);
        }
    }
    return all;
}

std::string CoreState::now(const std::string &group) const
{
    const GroupInfo *info = model.group(group);
    if (info && (info->kind == GroupKind::LoadBalance || info->kind == GroupKind::Relay))
        return {};
    const auto members = membersOf(group);
    if (members.empty())
        return {};
    // A stored choice that is no longer among the members is ignored, not erased.
    if (auto it = m_selected.find(group); it != m_selected.end() && contains(members, it->second))
        return it->second;
    if (info && info->kind == GroupKind::URLTest) {
        // The fastest member with a result.
        std::string best;
        int bestDelay = 0;
        for (const auto &m : members) {
            const auto d = m_delays.find(m);
            // Only positive delays count, and ties keep the earlier member: with A at 120, B at 80
            // and C at -1, the answer is B.
            if (d != m_delays.end() && d->second > 0 && (best.empty() || d->second < bestDelay)) {
                best = m;
                bestDelay = d->second;
            }
        }
        if (!best.empty())
            return best;
    }
    if (info && info->kind == GroupKind::Fallback) {
        // The first member not known to fail.
        for (const auto &m : members) {
            const auto d = m_delays.find(m);
            // A member with no recorded delay, or a delay of 0 or more, passes; if every member
            // has failed, the code falls through to the first member.
            if (d == m_delays.end() || d->second >= 0)
                return m;
        }
    }
    return members.front();
}

const ProxyInfo *CoreState::resolve(const std::string &name, std::vector<std::string> *chain) const
{
    std::vector<std::string> passed;
    std::string current = name;
    // Groups cannot form loops (the model refuses them); the bound guards GLOBAL all the same.
    for (int depth = 0; depth < 64; ++depth) {
        passed.push_back(current);
        // A name that is neither GLOBAL nor a group ends the walk; the names are reversed, so a
        // walk through GLOBAL, Auto and hk1 is reported as hk1, Auto, GLOBAL.
        if (current != "GLOBAL" && !model.group(current)) {
            if (chain) {
                std::reverse(passed.begin(), passed.end());
                *chain = passed;
            }
            return model.proxy(current);
        }
        std::string next = now(current);
        // Load-balance and relay groups give no current member.
        if (next.empty()) {
            // Groups that choose per connection are followed through their first member.
            const auto members = membersOf(current);
            if (members.empty())
                break;
            next = members.front();
        }
        current = next;
    }
    // Reached after 64 steps or at a group with no members; the chain is then left untouched.
    return nullptr;
}

json CoreState::proxiesJson() const
{
    // Entries are appended directly: the ordered object would search its keys on every
    // insertion, which costs too much with thousands of proxies.
    json out = json::object();
    auto &entries = out.get_ref<json::object_t &>();
    std::set<std::string> names;
    auto add = [&](const std::string &name, json object) {
        // The first object added under a name wins, so the order below decides: built-ins, then
        // GLOBAL, then groups, then proxies, then provider proxies.
        if (names.insert(name).second)
            entries.emplace_back(name, std::move(object));
    };
    auto proxyObject = [](const ProxyInfo &p) {
        json o = json::object();
        o["name"] = p.name;
        o["type"] = p.type;
        o["udp"] = p.udp;
        o["history"] = json::array();
        return o;
    };
    auto groupObject = [&](const std::string &name, const std::string &type) {
        json o = json::object();
        o["name"] = name;
        o["type"] = type;
        o["all"] = membersOf(name);
        // Omitted for groups with no current member, such as load-balance and relay groups.
        if (const std::string current = now(name); !current.empty())
            o["now"] = current;
        return o;
    };

    for (const auto &p : CoreModel::builtins())
        add(p.name, proxyObject(p));
    json global = groupObject("GLOBAL", "Selector");
    global["hidden"] = false;
    global["icon"] = "";
    add("GLOBAL", std::move(global));
    for (const auto &g : model.groups()) {
        json o = groupObject(g.name, groupTypeText(g.kind));
        if (g.hidden)
            o["hidden"] = *g.hidden;
        if (!g.testUrl.empty())
            o["testUrl"] = g.testUrl;
        o["icon"] = g.icon;
        add(g.name, std::move(o));
    }
    for (const auto &p : model.proxies())
        add(p.name, proxyObject(p));
    for (const auto &provider : model.providers()) {
        for (const auto &p : provider.proxies)
            add(p.name, proxyObject(p));
    }
    return out;
}

bool CoreState::logs(const std::string &level) const
{
    if (logLevel == "silent")
        return false;
    // With log level "info" (1), a "warning" line (2) is sent and a "debug" line (0) is not.
    return levelRank(level) >= levelRank(logLevel);
}

} // namespace ovra::standin
