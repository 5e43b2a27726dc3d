// Time to merge a large profile with the user's settings and write "config.yaml": 5,000
// proxies, 300 groups and 50,000 rules by default. The first argument may name a JSON file with
// the parsed profile a core hands over (make-profile.py --json); otherwise a profile of the same
// shape and the tool's default size is built here.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include "app/config_generator.h"
#include "app/config_merge.h"
#include "model/clash_config.h"

namespace {

using ovra::Json;

// Encodes every byte of `text` as two lowercase hex digits, high half first, then keeps the first
// `digits` characters. A prefix of 6 covers the first three bytes; for example "A" encodes to
// "41". If the encoding is shorter than `digits`, substr returns all of it.
std::string hexPrefix(const std::string &text, std::size_t digits)
{
    static const char kHex[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : text) {
        // `c` is an unsigned char, so `c >> 4` and `c & 15` are both 0..15 and always index inside
        // kHex.
        out += kHex[c >> 4];
        out += kHex[c & 15];
    }
    return out.substr(0, digits);
}

// Formats `value` in lowercase hex, zero-padded to `width` through the `*` width argument; for
// example hex32(255, 8) gives "000000ff". A value needing more digits than `width` is not cut. The
// widths used here are 8 and 12, well inside the 32-byte buffer.
std::string hex32(std::uint32_t value, int width)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%0*x", width, value);
    return buffer;
}

// The shapes of make-profile.py: several proxy kinds with nested options, providers, groups of
// every kind (some using providers), DNS with a policy, hosts, sniffer ports mixing numbers and
// ranges, TUN, and rules of every common kind ending in MATCH.
Json buildProfile(int proxyCount, int groupCount, int ruleCount)
{
    // Seeded with a constant, so ports, passwords, group sizes and samples come out the same on
    // every run. Every draw below consumes this one generator, so adding, removing or reordering a
    // draw changes every later value.
    std::mt19937 rnd(1);
    // uniform_int_distribution is closed on both ends, so randint(5, 60) can return 5 and 60.
    auto randint = [&](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(rnd);
    };
    const std::vector<std::string> regions{"🇭🇰 香港", "🇯🇵 日本", "🇸🇬 新加坡", "🇺🇸 美国",
                                           "🇹🇼 台湾", "🇰🇷 韩国", "🇬🇧 英国",   "🇩🇪 德国"};
    Json cfg = Json::object();
    cfg["mixed-port"] = 7890;
    cfg["allow-lan"] = false;
    cfg["mode"] = "rule";
    cfg["log-level"] = "info";
    cfg["ipv6"] = false;
    cfg["external-controller"] = "127.0.0.1:9090";
    cfg["unified-delay"] = true;
    cfg["dns"] = Json::parse(R"({"enable": true, "ipv6": false, "listen": "0.0.0.0:1053",
        "enhanced-mode": "fake-ip", "fake-ip-range": "198.18.0.1/16",
        "fake-ip-filter": ["*.lan", "+.local", "time.*.com"],
        "default-nameserver": ["223.5.5.5", "119.29.29.29"],
        "nameserver": ["https://dns.alidns.com/dns-query", "https://doh.pub/dns-query"],
        "fallback": ["https://1.1.1.1/dns-query", "tls://8.8.4.4:853"],
        "fallback-filter": {"geoip": true, "geoip-code": "CN", "ipcidr": ["240.0.0.0/4"]},
        "nameserver-policy": {"geosite:cn": ["223.5.5.5", "119.29.29.29"],
                              "+.corp.example": "10.0.0.53"}})");
    cfg["hosts"] =
        Json::parse(R"({"router.lan": "192.168.1.1", "dual.example": ["10.0.0.1", "10.0.0.2"]})");
    cfg["sniffer"] = Json::parse(R"({"enable": true, "sniff": {
        "HTTP": {"ports": [80, "8080-8880"], "override-destination": true},
        "TLS": {"ports": [443, 8443]}, "QUIC": {"ports": [443]}}})");
    cfg["tun"] = Json::parse(
        R"({"enable": false, "stack": "system", "dns-hijack": ["any:53"], "auto-route": true})");

    const std::vector<std::string> kinds{"ss", "vmess", "trojan", "vless", "hysteria2"};
    Json proxies = Json::array();
    std::vector<std::string> names;
    for (int i = 0; i < proxyCount; ++i) {
        // Proxies cycle through the 8 regions and the 5 kinds. Because 8 and 5 share no factor,
        // each region and kind pair comes back only every 40 proxies.
        const std::string &region = regions[std::size_t(i) % regions.size()];
        const std::string &kind = kinds[std::size_t(i) % kinds.size()];
        std::string upper = kind;
        std::transform(upper.begin(), upper.end(), upper.begin(), ::toupper);
        char number[16];
        // The number is the proxy's round through the regions, counted from 1. Proxies 0..7 get
        // "01", 8..15 get "02". For example, i = 9 gives regions[1] + " 02 | HYSTERIA2".
        std::snprintf(number, sizeof number, "%02d", i / int(regions.size()) + 1);
        const std::string name = region + " " + number + " | " + upper;
        // substr after the first blank drops the flag, and the hex of the next three bytes stands
        // for the region. The node index alone keeps every server name distinct.
        const std::string server = "node" + std::to_string(i) + "." +
                                   hexPrefix(region.substr(region.find(' ') + 1), 6) +
                                   ".example.net";
        // Every proxy gets these five keys, with a random port in 1000..65000. The branches below
        // then add options by kind.
        Json p = {{"name", name},
                  {"type", kind},
                  {"server", server},
                  {"port", randint(1000, 65000)},
                  {"udp", true}};
        if (kind == "ss") {
            p["cipher"] = "aes-128-gcm";
            p["password"] = "pw" + hex32(rnd(), 8);
        } else if (kind == "vmess") {
            // A UUID-shaped value: 8 random hex digits, a fixed middle, and the index as 12
            // digits; i = 5 ends in "000000000005".
            p["uuid"] = hex32(rnd(), 8) + "-0000-4000-8000-" + hex32(std::uint32_t(i), 12);
            p["alterId"] = 0;
            p["cipher"] = "auto";
            p["tls"] = true;
            p["network"] = "ws";
            p["ws-opts"] = {{"path", "/ws" + std::to_string(i)}, {"headers", {{"Host", server}}}};
        } else if (kind == "trojan") {
            p["password"] = "t" + hex32(rnd(), 8);
            p["sni"] = server;
            p["skip-cert-verify"] = false;
        } else if (kind == "vless") {
            p["uuid"] = hex32(rnd(), 8) + "-1111-4111-8111-" + hex32(std::uint32_t(i), 12);
            p["network"] = "grpc";
            p["tls"] = true;
            p["grpc-opts"] = {{"grpc-service-name", "svc" + std::to_string(i)}};
            p["flow"] = "";
        } else {
            p["password"] = "h" + hex32(rnd(), 8);
            p["sni"] = server;
            p["alpn"] = Json::array({"h3"});
        }
        proxies.push_back(std::move(p));
        names.push_back(name);
    }
    cfg["proxies"] = std::move(proxies);
    cfg["proxy-providers"] = Json::parse(R"({
        "provider-a": {"type": "http", "url": "https://sub.example.com/a?token=abc",
                       "interval": 3600, "path": "./providers/a.yaml",
                       "health-check": {"enable": true,
                                        "url": "https://www.gstatic.com/generate_204",
                                        "interval": 300}},
        "provider-b": {"type": "http", "url": "https://sub.example.com/b?token=def",
                       "interval": 86400},
        "local-file": {"type": "file", "path": "./providers/local.yaml"}})");

    Json groups = Json::array();
    {
        // The first group is a select holding the url-test group, DIRECT and at most the first 50
        // proxies. Other groups and the final MATCH rule refer to it by name.
        Json first = Json::array({"♻️ 自动选择", "DIRECT"});
        for (std::size_t i = 0; i < std::min<std::size_t>(50, names.size()); ++i)
            first.push_back(names[i]);
        groups.push_back({{"name", "🚀 节点选择"}, {"type", "select"}, {"proxies", first}});
        // The url-test group lists every proxy, so its size grows with proxyCount.
        groups.push_back({{"name", "♻️ 自动选择"},
                          {"type", "url-test"},
                          {"proxies", names},
                          {"url", "https://www.gstatic.com/generate_204"},
                          {"interval", 300},
                          {"tolerance", 50}});
    }
    const std::vector<std::string> groupTypes{"select", "url-test", "fallback", "load-balance"};
    // groupCount includes the two groups above, and max(0, ...) leaves this loop empty below 2.
    // The default of 300 adds 298 more.
    for (int g = 0; g < std::max(0, groupCount - 2); ++g) {
        const std::string &type = groupTypes[std::size_t(g) % groupTypes.size()];
        // Each group starts with the first select group, then takes 5..60 random proxy names,
        // capped at the number of proxies.
        Json members = Json::array({"🚀 节点选择"});
        if (!names.empty()) {
            const std::size_t count =
                std::min<std::size_t>(names.size(), std::size_t(randint(5, 60)));
            std::vector<std::string> sample;
            // For vector iterators std::sample keeps the source order, so the shuffle is what
            // gives each group a random member order.
            std::sample(names.begin(), names.end(), std::back_inserter(sample), count, rnd);
            std::shuffle(sample.begin(), sample.end(), rnd);
            for (auto &member : sample)
                members.push_back(std::move(member));
        }
        char label[16];
        // The label is a blank, one UTF-8 character and three digits, which fits in 16 bytes.
        // Names stay distinct because `g` is unique even though regions repeat every 8 groups.
        std::snprintf(label, sizeof label, " 组%03d", g);
        Json group = {{"name", regions[std::size_t(g) % regions.size()] + label},
                      {"type", type},
                      {"proxies", std::move(members)}};
        // Only the three non-select types get a health-check url and interval.
        if (type != "select") {
            group["url"] = "https://www.gstatic.com/generate_204";
            group["interval"] = 300;
        }
        // Groups 0, 10, 20 and so on also pull in both proxy providers.
        if (g % 10 == 0)
            group["use"] = Json::array({"provider-a", "provider-b"});
        groups.push_back(std::move(group));
    }
    cfg["rule-providers"] = Json::parse(R"({
        "reject": {"type": "http", "behavior": "domain",
                   "url": "https://rules.example.com/reject.txt",
                   "path": "./ruleset/reject.yaml", "interval": 86400},
        "cncidr": {"type": "http", "behavior": "ipcidr",
                   "url": "https://rules.example.com/cncidr.txt", "interval": 86400},
        "apps": {"type": "file", "behavior": "classical", "path": "./ruleset/apps.yaml"}})");

    // Rule targets are the names of at most the first 20 groups plus DIRECT and REJECT. They are
    // read before `groups` is moved into cfg below.
    std::vector<std::string> targets;
    for (std::size_t i = 0; i < std::min<std::size_t>(20, groups.size()); ++i)
        targets.push_back(groups[i]["name"].get<std::string>());
    targets.push_back("DIRECT");
    targets.push_back("REJECT");
    cfg["proxy-groups"] = std::move(groups);

    Json rules = Json::array();
    char buffer[160];
    // ruleCount counts the final MATCH rule, so the default of 50,000 emits 49,999 here plus
    // MATCH.
    for (int r = 0; r < std::max(0, ruleCount - 1); ++r) {
        // With 20 or more groups the target rotates over 22 names.
        const std::string &t = targets[std::size_t(r) % targets.size()];
        const char *target = t.c_str();
        // r % 12 picks the rule kind. Kinds 6, 7, 9 and 11 ignore `target` and use a fixed one.
        switch (r % 12) {
        case 0:
            std::snprintf(buffer, sizeof buffer, "DOMAIN-SUFFIX,s%d.example.com,%s", r, target);
            break;
        case 1:
            std::snprintf(buffer, sizeof buffer, "DOMAIN-KEYWORD,kw%d,%s", r, target);
            break;
        case 2:
            std::snprintf(buffer, sizeof buffer, "DOMAIN,host%d.example.org,%s", r, target);
            break;
        case 3:
            std::snprintf(buffer, sizeof buffer, "IP-CIDR,10.%d.%d.0/24,%s,no-resolve",
                          (r >> 8) & 255, r & 255, target);
            break;
        case 4:
            // The low 16 bits of `r` become one IPv6 group, so the prefixes repeat only after
            // 65,536 rules.
            std::snprintf(buffer, sizeof buffer, "IP-CIDR6,2001:db8:%x::/48,%s,no-resolve",
                          r & 0xffff, target);
            break;
        case 5:
            std::snprintf(buffer, sizeof buffer, "GEOIP,CN,%s", target);
            break;
        case 6:
            std::snprintf(buffer, sizeof buffer, "GEOSITE,category-ads-all,REJECT");
            break;
        case 7:
            std::snprintf(buffer, sizeof buffer, "RULE-SET,reject,REJECT");
            break;
        case 8:
            std::snprintf(buffer, sizeof buffer, "PROCESS-NAME,app%d.exe,%s", r, target);
            break;
        case 9:
            std::snprintf(buffer, sizeof buffer,
                          "AND,((DOMAIN-SUFFIX,a%d.example.com),(NETWORK,UDP)),REJECT", r);
            break;
        case 10:
            // The port stays within 1000..50999.
            std::snprintf(buffer, sizeof buffer, "DST-PORT,%d,%s", 1000 + r % 50000, target);
            break;
        default:
            std::snprintf(buffer, sizeof buffer, "SRC-IP-CIDR,192.168.%d.0/24,DIRECT", r & 255);
            break;
        }
        rules.push_back(buffer);
    }
    // The catch-all rule is always last and targets the first select group.
    rules.push_back("MATCH,🚀 节点选择");
    cfg["rules"] = std::move(rules);
    return cfg;
}

// Only exact thousands are shortened: 5000 becomes "5k" and 50000 "50k", while 1500 and 0 stay as
// they are.
std::string countLabel(std::size_t count)
{
    if (count >= 1000 && count % 1000 == 0)
        return std::to_string(count / 1000) + "k";
    return std::to_string(count);
}

// Milliseconds as a fraction, measured on the steady clock, so wall-clock changes do not affect
// the figure.
double millisSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

// Hands out prepared copies of the profile, so the measured path copies nothing of its own.
class PreparedCore : public ovra::ConfigCore
{
public:
    // A stack of prepared parses; each getConfig call pops one, so it must hold one per setup run.
    std::vector<Json> parses;

    QCoro::Task<Json> getConfig(QString) override
    {
        // Moving the back element out keeps the copy cost out of the timed path.
        Json parse = std::move(parses.back());
        parses.pop_back();
        co_return parse;
    }
    // Completes at once, so the timed setup includes no work by a core.
    QCoro::Task<QString> setupConfig(ovra::SetupParams, std::function<void()>) override
    {
        co_return QString();
    }
};

// The whole setup as the program runs it: parse hand-over, merge and write on workers, request.
double timeWholeSetup(const Json &profile, const QString &path, const QString &profilesPath,
                      int runs)
{
    // The copy renames "rules" to "rule", the key the hand-over uses, and leaves the profile
    // itself untouched. A profile without "rules" is passed on as it is.
    Json parse = profile;
    if (auto rules = parse.find("rules"); rules != parse.end()) {
        Json list = std::move(*rules);
        parse.erase(rules);
        parse["rule"] = std::move(list);
    }
    PreparedCore core;
    // All copies are made before the timed loop, one per run.
    for (int i = 0; i < runs; ++i)
        core.parses.push_back(parse);
    ovra::ConfigGenerator generator(core);
    ovra::SetupState setup;
    setup.profileId = QStringLiteral("1700000000000");
    setup.addedRules = {
        ovra::Rule{QStringLiteral("r1"), QStringLiteral("DOMAIN-SUFFIX,video.example,MATCH")}};
    ovra::ConfigGeneratorInputs inputs;
    inputs.packageUserAgent = QStringLiteral("Ovra/v0.9.0+12 Platform/windows");
    inputs.appendSystemDns = true;
    inputs.profilesPath = profilesPath;
    inputs.configFilePath = path;

    std::vector<double> times;
    for (int run = 0; run < runs; ++run) {
        const auto start = std::chrono::steady_clock::now();
        // waitFor drives the coroutine to its end, so each time covers the whole setup, including
        // the merge and write it performs.
        QCoro::waitFor(generator.setupConfig(ovra::ClashConfig{}, setup, inputs, {}));
        times.push_back(millisSince(start));
    }
    // The median: for 7 runs the sorted middle index is 3.
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    Json profile;
    // The optional first argument is a JSON file read whole in binary mode; without it the
    // default-sized profile is built.
    if (argc > 1) {
        std::ifstream in(argv[1], std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "cannot read %s\n", argv[1]);
            return 1;
        }
        std::stringstream text;
        text << in.rdbuf();
        profile = Json::parse(text.str());
    } else {
        profile = buildProfile(5000, 300, 50000);
    }
    // The size of the array under `key`, or 0 when the key is missing or not an array.
    const auto count = [&](const char *key) {
        const auto found = profile.find(key);
        return found != profile.end() && found->is_array() ? found->size() : std::size_t(0);
    };
    // For the default profile this gives "config_merge_write_5k_50k".
    const std::string name =
        "config_merge_write_" + countLabel(count("proxies")) + "_" + countLabel(count("rules"));

    // The temporary directory holds both the written config and the profiles path, and it goes
    // away when `home` is destroyed at the end of main.
    QTemporaryDir home;
    const QString path = QDir(home.path()).filePath(QStringLiteral("config.yaml"));

    // What a real setup hands over: the user's settings, a few added rules (one aimed at the
    // profile's catch-all group), the system resolver appended.
    ovra::ConfigMergeInput base;
    base.patch.tun = base.patch.tun.getRealTun(ovra::RouteMode::bypassPrivate);
    base.patch.hosts.insert(QStringLiteral("nas.lan"), QStringLiteral("192.168.1.2, 192.168.1.3"));
    base.addedRules = {QStringLiteral("DOMAIN-SUFFIX,internal.example,DIRECT"),
                       QStringLiteral("DOMAIN-SUFFIX,video.example,MATCH"),
                       QStringLiteral("PROCESS-NAME,game.exe,DIRECT")};
    base.leadingRules = {QStringLiteral("DOMAIN,panel.example.com,DIRECT")};
    base.packageUserAgent = QStringLiteral("Ovra/v0.9.0+12 Platform/windows");
    base.appendSystemDns = true;
    base.profilesPath = home.path();
    base.profileId = QStringLiteral("1700000000000");

    std::vector<double> merges;
    std::vector<double> totals;
    qint64 bytes = 0;
    // Eleven runs: the first is a warm-up, so each median is taken over ten. For ten values, index
    // 5 is the upper of the two middle ones.
    for (int run = 0; run < 11; ++run) {
        // Each run starts from a fresh copy of the settings and the profile, made before `start`,
        // so no run sees an earlier run's result.
        ovra::ConfigMergeInput input = base;
        input.raw = profile; // the worker receives its own copy
        const auto start = std::chrono::steady_clock::now();
        const Json config = ovra::mergeRealConfig(std::move(input));
        const double merged = millisSince(start);
        // `total` spans merge plus write. An engaged optional holds the error text, and it ends
        // the bench.
        const std::optional<QString> failure = ovra::writeConfigFile(config, path);
        const double total = millisSince(start);
        if (failure) {
            std::fprintf(stderr, "write failed: %s\n", qPrintable(*failure));
            return 1;
        }
        if (run == 0) {
            // The file size is taken once, from the warm-up run; every later run writes the same
            // path.
            bytes = QFileInfo(path).size();
            continue; // warm-up
        }
        merges.push_back(merged);
        totals.push_back(total);
    }
    std::sort(merges.begin(), merges.end());
    std::sort(totals.begin(), totals.end());
    std::printf("%s: %.1f ms\n", name.c_str(), totals[totals.size() / 2]);
    std::printf("config_merge_only: %.1f ms\n", merges[merges.size() / 2]);
    std::printf("config_setup_whole_%s_%s: %.1f ms\n", countLabel(count("proxies")).c_str(),
                countLabel(count("rules")).c_str(), timeWholeSetup(profile, path, home.path(), 7));
    // Megabytes here mean 10^6 bytes.
    std::printf("config_yaml_size: %.2f MB\n", double(bytes) / 1e6);
    return 0;
}
