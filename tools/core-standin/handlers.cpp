#include "handlers.h"

#include <fstream>

#include <QDir>
#include <QNetworkProxy>
#include <QUrl>

#include <unistd.h>

#include "delay_probe.h"
#include "home_files.h"
#include "yaml_json.h"

namespace ovra::standin {
namespace {

constexpr int kDefaultDelayLimitMs = 5000;
// Delay-test limits in milliseconds before the time factor is applied: the default and the cap.
constexpr int kMaxDelayLimitMs = 30000;

std::string textOf(const json &data)
{
    return data.is_string() ? data.get<std::string>() : std::string();
}

std::string textField(const json &object, const char *key)
{
    const auto it = object.find(key);
    return (it != object.end() && it->is_string()) ? it->get<std::string>() : std::string();
}

// The configuration as the client reads it: "rules" is handed over as "rule", in its place.
json renameRules(const json &config)
{
    // Without "rules" the configuration is returned as is; with it, any existing "rule" entry is
    // dropped so the renamed list is the only one.
    if (!config.is_object() || !config.contains("rules"))
        return config;
    json out = json::object();
    for (auto it = config.begin(); it != config.end(); ++it) {
        if (it.key() == "rule")
            continue;
        out[it.key() == "rules" ? "rule" : it.key()] = it.value();
    }
    return out;
}

// Resident memory in bytes, from /proc/self/statm (its second field counts pages).
long long residentBytes()
{
    std::ifstream statm("/proc/self/statm");
    long long size = 0, resident = 0;
    // An unreadable file gives 0.
    if (!(statm >> size >> resident))
        return 0;
    // For example, 2500 resident pages of 4096 bytes give 10240000.
    return resident * static_cast<long long>(sysconf(_SC_PAGESIZE));
}

// An answer of the error-text kind: "" for success.
Answer errorText(const std::string &reason)
{
    return {json(reason), 0};
}

} // namespace

std::optional<json> jsonText(const json &data)
{
    if (data.is_object())
        return data;
    if (!data.is_string())
        return std::nullopt;
    const std::string text = data.get<std::string>();
    // Parsing with exceptions off yields a discarded value on bad text; a valid text that holds an
    // array or a number is refused too.
    json parsed = json::parse(text, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object())
        return std::nullopt;
    return parsed;
}

CoreHandlers::CoreHandlers(const FaultPlan &faults, EventSink events, QObject *parent)
    : QObject(parent)
    , m_faults(faults)
    , m_events(std::move(events))
    , m_activity(this)
    , m_network(this)
{
    m_network.setProxy(QNetworkProxy::NoProxy);
    m_activity.setRouter([this](std::string &rule) {
        std::vector<std::string> chain;
        // Direct mode routes everything to DIRECT with the rule Match. Otherwise the walk starts
        // at GLOBAL in global mode or when there are no groups, and at the first group in any
        // other mode, and the rule text is left unchanged.
        if (m_state.mode == "direct") {
            rule = "Match";
            return std::vector<std::string>{"DIRECT"};
        }
        std::string start = "GLOBAL";
        if (m_state.mode != "global" && !m_state.model.groups().empty())
            start = m_state.model.groups().front().name;
        // The chain stays empty when resolve stops without reaching a proxy.
        m_state.resolve(start, &chain);
        return chain;
    });
    connect(&m_activity, &Activity::connectionOpened, this,
            [this](const json &connection, const QString &line) {
                // Each opened connection is sent as a "request" event and logged at info level.
                m_events("request", connection);
                log("info", line.toStdString());
            });
    addCoreHandlers();
    addRuntimeHandlers();
    addProviderHandlers();
}

void CoreHandlers::handle(const Request &request, const Reply &reply)
{
    const auto handler = m_handlers.find(request.method);
    if (handler == m_handlers.end()) {
        reply({json("unknown method " + request.method), -1});
        return;
    }
    handler->second(request.data, reply);
}

void CoreHandlers::log(const std::string &level, const std::string &payload)
{
    // Lines go out only between startLog and stopLog, and only at or above the log level.
    if (!m_logging || !m_state.logs(level))
        return;
    json line = json::object();
    line["LogLevel"] = level;
    line["Payload"] = payload;
    m_events("log", line);
}

void CoreHandlers::followMode()
{
    // The share of connections that are proxied: none in direct mode, all in global mode, three in
    // four otherwise.
    m_activity.setProxiedShare(m_state.mode == "direct"   ? 0.0
                               : m_state.mode == "global" ? 1.0
                                                          : 0.75);
}

void CoreHandlers::addCoreHandlers()
{
    // Answered with code -1.
    m_handlers["message"] = [](const json &, const Reply &reply) {
        reply({json("message is not a request"), -1});
    };
    m_handlers["initClash"] = [this](const json &data, const Reply &reply) {
        const auto params = jsonText(data);
        const std::string home = params ? textField(*params, "home-dir") : std::string();
        // The home must be an absolute path that exists or can be created; otherwise the answer is
        // false and nothing changes.
        if (home.empty() || !QDir::isAbsolutePath(QString::fromStdString(home)) ||
            !QDir().mkpath(QString::fromStdString(home))) {
            reply({json(false)});
            return;
        }
        m_state.homeDir = QString::fromStdString(home);
        // params is present here, because without it the home is empty and the check above has
        // already answered.
        if (const auto version = params->find("version");
            version != params->end() && version->is_number())
            m_state.version = version->get<int>();
        m_state.initialised = true;
        reply({json(true)});
    };
    m_handlers["getIsInit"] = [this](const json &, const Reply &reply) {
        reply({json(m_state.initialised)});
    };
    m_handlers["forceGc"] = [](const json &, const Reply &reply) { reply({json(true)}); };
    m_handlers["shutdown"] = [this](const json &, const Reply &reply) {
        // Activity stops and the reply is handed over before the server is asked to end.
        m_activity.stop();
        reply({json(true)});
        emit shutdownRequested();
    };
    // No reply is given; the server aborts the process on this signal.
    m_handlers["crash"] = [this](const json &, const Reply &) { emit crashRequested(); };

    m_handlers["getConfig"] = [this](const json &data, const Reply &reply) {
        if (!data.is_string()) {
            reply({json("the path is not a text"), -1});
            return;
        }
        const YamlResult parsed = parseYamlFile(QString::fromStdString(textOf(data)));
        if (!parsed.ok()) {
            reply({json(parsed.error), -1});
            return;
        }
        // An empty file parses to null and is answered as an empty map.
        if (!parsed.value.is_null() && !parsed.value.is_object()) {
            reply({json("the configuration is not a map"), -1});
            return;
        }
        reply({parsed.value.is_null() ? json::object() : renameRules(parsed.value)});
    };
    m_handlers["validateConfig"] = [this](const json &data, const Reply &reply) {
        if (!data.is_string()) {
            reply(errorText("the path is not a text"));
            return;
        }
        const YamlResult parsed = parseYamlFile(QString::fromStdString(textOf(data)));
        if (!parsed.ok()) {
            reply(errorText(parsed.error));
            return;
        }
        std::string error;
        // The built model is discarded; only the error text is wanted.
        CoreModel::build(parsed.value, m_state.homeDir, error);
        reply(errorText(error));
    };
    m_handlers["setupConfig"] = [this](const json &data, const Reply &reply) {
        const auto params = jsonText(data);
        reply(errorText(params ? setupConfig(*params) : "invalid setup parameters"));
    };
    m_handlers["updateConfig"] = [this](const json &data, const Reply &reply) {
        const auto params = jsonText(data);
        if (!params) {
            reply(errorText("invalid update parameters"));
            return;
        }
        // Absent or empty fields keep the current values; mode and level are stored without
        // checking their text.
        if (const std::string mode = textField(*params, "mode"); !mode.empty())
            m_state.mode = mode;
        if (const std::string level = textField(*params, "log-level"); !level.empty())
            m_state.logLevel = level;
        if (const auto port = params->find("mixed-port");
            port != params->end() && port->is_number_integer())
            m_state.mixedPort = port->get<int>();
        followMode();
        log("info", "[Config] updated: mode " + m_state.mode + ", log level " + m_state.logLevel);
        reply(errorText({}));
    };
    m_handlers["deleteFile"] = [this](const json &data, const Reply &reply) {
        const std::string error =
            deleteBelow(m_state.homeDir, QString::fromStdString(textOf(data)));
        if (!error.empty())
            log("warning", "[File] " + error);
        reply(errorText(error));
    };
    m_handlers["getMemory"] = [](const json &, const Reply &reply) {
        // The byte count is answered as decimal text.
        reply({json(std::to_string(residentBytes()))});
    };
    m_handlers["startLog"] = [this](const json &, const Reply &reply) {
        m_logging = true;
        reply({json(true)});
    };
    m_handlers["stopLog"] = [this](const json &, const Reply &reply) {
        m_logging = false;
        reply({json(true)});
    };
    // Desktop-only stand-in: Android state, VPN options and TUN are not available.
    m_handlers["setState"] = [](const json &, const Reply &reply) { reply(errorText({})); };
    m_handlers["getAndroidVpnOptions"] = [](const json &, const Reply &reply) {
        reply({json("")});
    };
    // Answers false, so TUN is never reported as started.
    m_handlers["startTun"] = [](const json &, const Reply &reply) { reply({json(false)}); };
    m_handlers["stopTun"] = [](const json &, const Reply &reply) { reply({json(true)}); };
    m_handlers["updateDns"] = [](const json &, const Reply &reply) { reply(errorText({})); };
    m_handlers["getCurrentProfileName"] = [](const json &, const Reply &reply) {
        reply({json("")});
    };
    m_handlers["getCountryCode"] = [](const json &, const Reply &reply) {
        // No geodata is read: every address has an unknown country.
        reply({json("")});
    };
}

std::string CoreHandlers::setupConfig(const json &params)
{
    // Reads config.yaml from the home directory given to initClash, not a path from the request,
    // so initClash must come first.
    if (!m_state.initialised)
        return "the core is not initialised";
    const QString path = QDir(m_state.homeDir).filePath("config.yaml");
    const YamlResult parsed = parseYamlFile(path);
    if (!parsed.ok())
        return parsed.error;
    std::string error;
    auto model = CoreModel::build(parsed.value, m_state.homeDir, error);
    if (!model)
        return error;
    m_state.load(std::move(*model), parsed.value);
    // Selections are applied after load so they are checked against the new model; ones that do
    // not fit are skipped without an error.
    if (const auto selected = params.find("selected-map"); selected != params.end())
        m_state.applySelections(*selected);
    // An absent test-url clears the stored one.
    m_state.testUrl = textField(params, "test-url");
    followMode();
    log("info", "[Config] loaded " + std::to_string(m_state.model.proxies().size()) +
                    " proxies and " + std::to_string(m_state.model.groups().size()) + " groups");
    return {};
}

void CoreHandlers::addRuntimeHandlers()
{
    m_handlers["getProxies"] = [this](const json &, const Reply &reply) {
        reply({m_state.proxiesJson()});
    };
    m_handlers["changeProxy"] = [this](const json &data, const Reply &reply) {
        const auto params = jsonText(data);
        if (!params) {
            reply(errorText("invalid change parameters"));
            return;
        }
        const std::string group = textField(*params, "group-name");
        const std::string proxy = textField(*params, "proxy-name");
        const std::string error = m_state.changeProxy(group, proxy);
        if (error.empty())
            log("info", "[Proxy] " + group + " now uses " + proxy);
        reply(errorText(error));
    };
    m_handlers["startListener"] = [this](const json &, const Reply &reply) {
        // Refused before initClash; otherwise the Activity starts and the mixed port from the
        // configuration or updateConfig is logged.
        if (!m_state.initialised) {
            reply({json(false)});
            return;
        }
        m_activity.start();
        log("info",
            "[Listener] mixed proxy listening at 127.0.0.1:" + std::to_string(m_state.mixedPort));
        reply({json(true)});
    };
    m_handlers["stopListener"] = [this](const json &, const Reply &reply) {
        m_activity.stop();
        log("info", "[Listener] stopped");
        reply({json(true)});
    };
    auto traffic = [this](bool totals) {
        return [this, totals](const json &data, const Reply &reply) {
            if (!m_state.initialised) {
                // Before initClash the answer is an empty text, not amounts.
                reply({json("")});
                return;
            }
            // Data true restricts the amounts to proxied traffic; anything else counts all
            // traffic.
            const bool onlyProxied = data.is_boolean() && data.get<bool>();
            const json amounts =
                totals ? m_activity.total(onlyProxied) : m_activity.speed(onlyProxied);
            // The amounts are dumped to text, as the connection snapshot and delay answers are.
            reply({json(amounts.dump())});
        };
    };
    m_handlers["getTraffic"] = traffic(false);
    m_handlers["getTotalTraffic"] = traffic(true);
    m_handlers["resetTraffic"] = [this](const json &, const Reply &reply) {
        m_activity.resetTraffic();
        reply({json(true)});
    };
    m_handlers["getRunTime"] = [this](const json &, const Reply &reply) {
        reply({json(std::to_string(m_activity.runTimeMs()))});
    };
    m_handlers["asyncTestDelay"] = [this](const json &data, const Reply &reply) {
        // Parameters that are not an object go on as an empty one, with no name or URL.
        testDelay(jsonText(data).value_or(json::object()), reply);
    };
    m_handlers["getConnections"] = [this](const json &, const Reply &reply) {
        json snapshot = json::object();
        const json totals = m_activity.total(false);
        snapshot["downloadTotal"] = totals["down"];
        snapshot["uploadTotal"] = totals["up"];
        snapshot["connections"] = m_activity.connections();
        reply({json(snapshot.dump())});
    };
    m_handlers["closeConnections"] = [this](const json &, const Reply &reply) {
        m_activity.closeAll();
        reply({json(true)});
    };
    // resetConnections shares the close-all handler.
    m_handlers["resetConnections"] = m_handlers["closeConnections"];
    m_handlers["closeConnection"] = [this](const json &data, const Reply &reply) {
        reply({json(m_activity.closeConnection(textOf(data)))});
    };
}

void CoreHandlers::testDelay(const json &params, const Reply &reply)
{
    const std::string name = textField(params, "proxy-name");
    const std::string url = textField(params, "test-url");
    int limit = kDefaultDelayLimitMs;
    // Only a positive number is used, capped at 30000: a timeout of 60000 becomes 30000 before
    // scaling.
    if (const auto t = params.find("timeout"); t != params.end() && t->is_number() && *t > 0)
        limit = std::min(t->get<int>(), kMaxDelayLimitMs);

    std::vector<std::string> chain;
    const ProxyInfo *proxy = m_state.resolve(name, &chain);
    QString host;
    int port = 0;
    // A DIRECT result tests the URL's own server; a URL without a port uses 443 for https and 80
    // otherwise.
    if (proxy && proxy->name == "DIRECT") {
        // A direct test reaches the test URL's own server.
        const QUrl target(QString::fromStdString(url));
        host = target.host();
        port = target.port(target.scheme() == "https" ? 443 : 80);
    } else if (proxy) {
        host = QString::fromStdString(proxy->server);
        port = proxy->port;
    }
    // A name that resolves to nothing leaves the host empty, so the probe fails with -1 and no
    // delay is recorded.
    const std::string resolved = proxy ? proxy->name : std::string();
    probeDelay(host, port, scaled(Millis(limit)), m_faults.dialAnyHost, this,
               [this, name, url, resolved, reply](int value) {
                   // The delay is stored under the proxy reached, not the name asked for, which is
                   // what now reads for URL-test and fallback groups.
                   if (!resolved.empty())
                       m_state.recordDelay(resolved, value);
                   json delay = json::object();
                   delay["name"] = name;
                   delay["url"] = url;
                   delay["value"] = value;
                   m_events("delay", delay);
                   log("debug", "[Delay] " + name + ": " + std::to_string(value) + " ms");
                   // The same delay object goes out as a "delay" event and, dumped to text, as the
                   // answer.
                   reply({json(delay.dump())});
               });
}

void CoreHandlers::addProviderHandlers()
{
    m_handlers["getExternalProviders"] = [this](const json &, const Reply &reply) {
        json list = json::array();
        for (const auto &provider : m_state.model.providers())
            list.push_back(provider.toJson());
        reply({json(list.dump())});
    };
    m_handlers["getExternalProvider"] = [this](const json &data, const Reply &reply) {
        const ProviderInfo *provider = m_state.model.provider(textOf(data));
        // An unknown provider gives an empty text.
        reply({json(provider ? provider->toJson().dump() : std::string())});
    };
    m_handlers["updateExternalProvider"] = [this](const json &data, const Reply &reply) {
        updateProvider(textOf(data), reply);
    };
    m_handlers["sideLoadExternalProvider"] = [this](const json &data, const Reply &reply) {
        const auto params = jsonText(data);
        reply(errorText(params ? sideLoadProvider(*params) : "invalid side-load parameters"));
    };
    m_handlers["updateGeoData"] = [this](const json &, const Reply &reply) {
        // The geodata files stay as the client copied them; there is nothing to fetch.
        log("info", "[GEO] geodata is up to date");
        reply(errorText({}));
    };
}

void CoreHandlers::providerLoaded(const std::string &name)
{
    // The "loaded" event carries only the provider's name.
    m_events("loaded", json(name));
    log("info", "[Provider] " + name + " loaded");
}

} // namespace ovra::standin
