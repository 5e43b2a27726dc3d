// Throughput of the YAML writer on a configuration of realistic shape: 50,000 rules, 5,000
// proxies and 300 groups.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "common/yaml.h"

namespace {

using Json = nlohmann::ordered_json;

// Builds an ordered JSON document with fixed top-level settings and a DNS block, then `proxies`
// proxies, `groups` groups and exactly `rules` rule strings. Ordered JSON keeps keys in insertion
// order, so every run gives the encoder the same document.
Json makeConfig(int rules, int proxies, int groups)
{
    Json config = Json::object();
    config["mixed-port"] = 7890;
    config["allow-lan"] = false;
    config["mode"] = "rule";
    config["log-level"] = "info";
    config["ipv6"] = true;
    config["dns"] = {{"enable", true},
                     {"listen", "0.0.0.0:1053"},
                     {"enhanced-mode", "fake-ip"},
                     {"fake-ip-range", "198.18.0.1/16"},
                     {"nameserver", Json::array({"https://doh.pub/dns-query", "223.5.5.5"})},
                     {"nameserver-policy", {{"geosite:cn", "223.5.5.5"}}}};
    Json proxyList = Json::array();
    for (int i = 0; i < proxies; ++i) {
        // The group member lists below rebuild this exact name string, so the two must stay
        // identical.
        Json proxy = {{"name", "node-" + std::to_string(i) + " \xe9\xa6\x99\xe6\xb8\xaf"},
                      {"type", i % 3 == 0 ? "ss" : (i % 3 == 1 ? "vmess" : "trojan")},
                      {"server", "s" + std::to_string(i) + ".example.net"},
                      {"port", 10000 + i % 5000},
                      {"udp", true}};
        // i % 3 picks the proxy type and its extra fields. For example, i = 4 gives 1: vmess, with
        // a uuid, the ws network and a nested ws-opts map.
        if (i % 3 == 0) {
            proxy["cipher"] = "aes-128-gcm";
            proxy["password"] = "p" + std::to_string(i * 7919);
        } else if (i % 3 == 1) {
            proxy["uuid"] = "2b6f1c5e-0c4f-4d0e-9a51-" + std::to_string(100000000000 + i);
            proxy["network"] = "ws";
            proxy["ws-opts"] = {{"path", "/ray"}, {"headers", {{"Host", "cdn.example.net"}}}};
        } else {
            proxy["password"] = "t" + std::to_string(i);
            proxy["sni"] = "sni.example.net";
            proxy["alpn"] = Json::array({"h2", "http/1.1"});
        }
        proxyList.push_back(std::move(proxy));
    }
    config["proxies"] = std::move(proxyList);
    Json groupList = Json::array();
    for (int g = 0; g < groups; ++g) {
        Json members = Json::array();
        // Group g takes every proxy whose index is congruent to g modulo groups. With 5,000
        // proxies and 300 groups, group 0 gets 0, 300, …, 4800 (17 members) and group 299 gets
        // 299, …, 4799 (16 members). Groups beyond the proxy count get empty lists.
        for (int i = g; i < proxies; i += groups)
            members.push_back("node-" + std::to_string(i) + " \xe9\xa6\x99\xe6\xb8\xaf");
        groupList.push_back({{"name", "group-" + std::to_string(g)},
                             {"type", g % 2 == 0 ? "select" : "url-test"},
                             {"proxies", std::move(members)},
                             {"url", "https://www.gstatic.com/generate_204"},
                             {"interval", 300}});
    }
    config["proxy-groups"] = std::move(groupList);
    static const char *const kinds[] = {"DOMAIN-SUFFIX", "DOMAIN", "DOMAIN-KEYWORD", "IP-CIDR",
                                        "GEOIP"};
    Json ruleList = Json::array();
    // Runs rules - 1 times, and the final MATCH rule brings the total to rules. r % groups means
    // groups must be at least 1.
    for (int r = 0; r < rules - 1; ++r) {
        const char *kind = kinds[r % 5];
        std::string payload;
        if (r % 5 == 3)
            payload = "10." + std::to_string(r % 256) + "." + std::to_string(r / 256 % 256) +
                      ".0/24,no-resolve";
        else if (r % 5 == 4)
            payload = "CN";
        else
            payload = "site" + std::to_string(r) + ".example.com";
        ruleList.push_back(std::string(kind) + "," + payload + ",group-" +
                           std::to_string(r % groups));
    }
    ruleList.push_back("MATCH,group-0");
    config["rules"] = std::move(ruleList);
    return config;
}

} // namespace

int main()
{
    // Built once, before any timing, so only encode is measured.
    const Json config = makeConfig(50000, 5000, 300);
    const ovra::Yaml &writer = ovra::yaml();

    // Warm up once, then take the best of several runs.
    std::string out = writer.encode(config);
    // The warm-up output size is the reference for the size figures and for the exit check.
    const std::size_t bytes = out.size();
    std::vector<double> times;
    for (int run = 0; run < 15; ++run) {
        const auto start = std::chrono::steady_clock::now();
        out = writer.encode(config);
        const auto end = std::chrono::steady_clock::now();
        times.push_back(std::chrono::duration<double, std::milli>(end - start).count());
    }
    // With 15 sorted runs, the median is at index 7 and front() is the fastest run.
    std::sort(times.begin(), times.end());
    const double median = times[times.size() / 2];
    std::printf("yaml_write_50k_rules: %.1f ms\n", median);
    std::printf("yaml_write_best: %.1f ms\n", times.front());
    std::printf("yaml_write_output: %.2f MB\n", static_cast<double>(bytes) / 1e6);
    // Megabytes divided by the median in seconds: for example, 12 MB in 60 ms gives 200 MB/s.
    std::printf("yaml_write_throughput: %.1f MB/s\n",
                static_cast<double>(bytes) / 1e6 / (median / 1000.0));
    // Fails when the last timed encode differs in size from the warm-up, a cheap check that
    // repeated encodes agree.
    return out.size() == bytes ? 0 : 1;
}
