// The merge of a profile with the user's core settings, and the YAML the core is given. The
// input is a JSON object: {"profile": <configuration>, "patch": <core settings>,
// "added": [rule...], "flags": n}.

#include <QStringList>

#include "app/config_merge.h"
#include "common/json_depth.h"
#include "common/yaml.h"
#include "fuzz_check.h"
#include "model/rule.h"
#include "yaml_read_back.h"

using namespace ovra;

namespace {

std::string show(const Json &value)
{
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// An added rule after the merge: as written, or with only its target field changed from MATCH.
void checkResolved(const QString &before, const QString &after, const QString &policy)
{
    // An added rule left unchanged is always accepted.
    if (before == after)
        return;
    // Fields are compared position by position. Exactly one may differ: it must have been MATCH in
    // any case and must now equal the policy. For example, with policy Proxy, DOMAIN,a.com,MATCH
    // may become DOMAIN,a.com,Proxy.
    const QStringList a = before.split(u',');
    const QStringList b = after.split(u',');
    FUZZ_CHECK(a.size() == b.size(), before.toStdString() + " became " + after.toStdString());
    int changed = 0;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (a[i] == b[i])
            continue;
        ++changed;
        FUZZ_CHECK(a[i].toUpper() == QStringLiteral("MATCH") && b[i] == policy,
                   before.toStdString() + " became " + after.toStdString());
    }
    FUZZ_CHECK(changed == 1, before.toStdString() + " became " + after.toStdString());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    // Input nested more than 64 deep is dropped before parsing.
    if (jsonNestsDeeperThan(text, 64))
        return 0;
    const Json input = Json::parse(text, nullptr, false);
    if (!input.is_object())
        return 0;

    ConfigMergeInput merge;
    if (const auto it = input.find("profile"); it != input.end() && it->is_object())
        merge.raw = *it;
    if (const auto it = input.find("patch"); it != input.end()) {
        try {
            // A patch that fails to read leaves merge.patch at its default, so the merge still
            // runs.
            merge.patch = ClashConfig::fromJson(*it);
        } catch (const std::exception &) {
        }
    }
    if (const auto it = input.find("added"); it != input.end() && it->is_array())
        for (const Json &rule : *it)
            if (rule.is_string())
                merge.addedRules << QString::fromStdString(rule.get<std::string>());
    // value() returns the default when "flags" is absent, so input["flags"] is only reached when
    // it exists and is unsigned. Bit 1 sets appendSystemDns and bit 2 sets overrideDns; for
    // example, 3 sets both.
    const std::uint64_t flags = input.value("flags", Json(0)).is_number_unsigned()
                                    ? input["flags"].get<std::uint64_t>()
                                    : 0;
    merge.appendSystemDns = flags & 1;
    merge.overrideDns = flags & 2;
    merge.leadingRules = {QStringLiteral("PROCESS-NAME,KorvenaCore,DIRECT")};
    merge.packageUserAgent = QStringLiteral("ovra/1");
    merge.profilesPath = QStringLiteral("/profiles");
    merge.profileId = QStringLiteral("1700000000000");

    // Copies are taken before the merge, so the checks compare against the inputs themselves.
    const Json profileRules = merge.raw.contains("rules") ? merge.raw["rules"] : Json::array();
    const QList<QString> added = merge.addedRules;
    Json config;
    try {
        config = mergeRealConfig(merge);
    } catch (const std::exception &) {
        return 0;
    }
    FUZZ_CHECK(config.is_object() && config.contains("rules") && config["rules"].is_array() &&
                   config.back().is_array(),
               "rules missing or not last: " + show(config));

    // The added rules follow the leading one, each as written or with its target resolved.
    if (profileRules.is_array()) {
        const QList<QString> resolved = resolveMatchTargets(added, profileRules);
        FUZZ_CHECK(resolved.size() == added.size(), "rules lost while resolving");
        std::optional<QString> policy;
        // Scans from the last rule back and stops at the first MATCH rule with a non-empty target.
        // Non-strings and rules that fail to parse are skipped.
        for (auto it = profileRules.rbegin(); it != profileRules.rend() && !policy; ++it) {
            if (!it->is_string())
                continue;
            try {
                const ParsedRule rule =
                    ParsedRule::parseString(QString::fromStdString(it->get<std::string>()));
                if (rule.ruleAction == RuleAction::MATCH && rule.ruleTarget &&
                    !rule.ruleTarget->isEmpty())
                    policy = rule.ruleTarget;
            } catch (const std::exception &) {
            }
        }
        for (qsizetype i = 0; i < added.size(); ++i) {
            // Index i + 1, because the single leading rule sits at position 0.
            FUZZ_CHECK(config["rules"][std::size_t(i) + 1] == resolved[i].toStdString(),
                       "added rule out of place");
            // With no policy found, an empty string is passed, so any rule whose target was
            // changed fails the check.
            checkResolved(added[i], resolved[i], policy.value_or(QString()));
        }
    }

    // The core reads the YAML written from it: it must mean the same.
    const std::string written = yaml().encode(config);
    // Each YAML reader must read the written text without error and give back exactly the merged
    // config.
    for (const auto read : {&yaml_check::readWithYamlCpp, &yaml_check::readWithLibyaml}) {
        Json back;
        try {
            back = read(written);
        } catch (const yaml_check::ReadError &e) {
            FUZZ_CHECK(false, std::string(e.what()) + "\n--- written:\n" + written);
        }
        FUZZ_CHECK(back == config, "read back " + show(back) + "\n--- from:\n" + written);
    }
    return 0;
}
