/*
 * Reads the fault plan and the time factor from environment variables. Lists are split on commas,
 * with spaces and tabs trimmed and empty items dropped. Counts must be whole non-negative numbers,
 * and a malformed value leaves its fault unset instead of failing. The time factor is read on
 * first use and then kept for the life of the process.
 */
#include "faults.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <vector>

namespace ovra::standin {
namespace {

std::string env(const char *name)
{
    const char *value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

std::string trimmed(const std::string &text)
{
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

std::vector<std::string> splitList(const std::string &text)
{
    std::vector<std::string> parts;
    std::stringstream stream(text);
    std::string part;
    while (std::getline(stream, part, ',')) {
        part = trimmed(part);
        if (!part.empty())
            parts.push_back(part);
    }
    return parts;
}

std::optional<long long> parseCount(const std::string &text)
{
    const std::string t = trimmed(text);
    if (t.empty())
        return std::nullopt;
    char *end = nullptr;
    const long long value = std::strtoll(t.c_str(), &end, 10);
    // Trailing text or a minus sign refuses the value: "12ms" and "-5" both give no count.
    if (*end != '\0' || value < 0)
        return std::nullopt;
    return value;
}

double readScale()
{
    const std::string text = env("OVRA_TIME_SCALE");
    if (text.empty())
        return 1.0;
    char *end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    // Only a leading number is needed, so "0.5x" gives 0.5; zero, negative, infinite or unparsable
    // text gives 1.
    return (end != text.c_str() && value > 0 && std::isfinite(value)) ? value : 1.0;
}

} // namespace

double timeScale()
{
    static const double scale = readScale();
    return scale;
}

Millis scaled(Millis nominal)
{
    // Zero stays zero, so a zero-length timer is still immediate at any factor.
    if (nominal.count() <= 0)
        return nominal;
    const double value = std::round(static_cast<double>(nominal.count()) * timeScale());
    // For example, 10 ms at a factor of 0.01 rounds to 0 and is raised to 1.
    return Millis(std::max<long long>(1, static_cast<long long>(value)));
}

MethodSet MethodSet::parse(const std::string &text)
{
    MethodSet set;
    for (const auto &name : splitList(text)) {
        if (name == "*")
            set.m_all = true;
        else
            set.m_names.insert(name);
    }
    return set;
}

bool MethodSet::contains(const std::string &method) const
{
    return m_all || m_names.count(method) > 0;
}

MethodDelays MethodDelays::parse(const std::string &text)
{
    MethodDelays delays;
    for (const auto &entry : splitList(text)) {
        // The last colon splits, so "a:b:50" delays method "a:b" by 50 ms; entries without a colon
        // or with a bad count are skipped, and a later entry for the same method replaces an
        // earlier one.
        const auto colon = entry.rfind(':');
        if (colon == std::string::npos)
            continue;
        if (const auto ms = parseCount(entry.substr(colon + 1)))
            delays.m_delays[trimmed(entry.substr(0, colon))] = Millis(*ms);
    }
    return delays;
}

std::optional<Millis> MethodDelays::forMethod(const std::string &method) const
{
    // An exact entry wins over "*".
    if (auto it = m_delays.find(method); it != m_delays.end())
        return it->second;
    if (auto it = m_delays.find("*"); it != m_delays.end())
        return it->second;
    return std::nullopt;
}

FaultPlan FaultPlan::fromEnvironment()
{
    FaultPlan plan;
    plan.lateAnswers = MethodDelays::parse(env("OVRA_CORE_DELAY"));
    plan.droppedAnswers = MethodSet::parse(env("OVRA_CORE_DROP"));
    plan.wrongTypes = MethodSet::parse(env("OVRA_CORE_WRONG_TYPE"));
    plan.malformedAnswers = MethodSet::parse(env("OVRA_CORE_MALFORMED"));
    plan.junkBefore = MethodSet::parse(env("OVRA_CORE_JUNK"));
    plan.splitAnswers = MethodSet::parse(env("OVRA_CORE_SPLIT"));
    plan.invalidUtf8 = MethodSet::parse(env("OVRA_CORE_BAD_UTF8"));
    plan.crashOn = MethodSet::parse(env("OVRA_CORE_CRASH_ON"));
    if (const auto n = parseCount(env("OVRA_CORE_CRASH_AFTER")))
        plan.crashAfter = static_cast<int>(*n);
    if (const auto ms = parseCount(env("OVRA_CORE_SECOND_CONNECTION")))
        plan.secondConnection = Millis(*ms);
    if (const auto ms = parseCount(env("OVRA_CORE_CONNECT_DELAY")))
        plan.connectDelay = Millis(*ms);
    // Only the exact text "1" switches these on.
    plan.neverConnect = env("OVRA_CORE_NEVER_CONNECT") == "1";
    plan.dialAnyHost = env("OVRA_CORE_DIAL_ANY") == "1";
    const std::string lineEnd = env("OVRA_CORE_LINE_END");
    // Any other value leaves line feeds.
    if (lineEnd == "crlf")
        plan.lineEnd = LineEnd::crlf;
    else if (lineEnd == "cr")
        plan.lineEnd = LineEnd::cr;
    plan.stderrText = env("OVRA_CORE_STDERR");
    return plan;
}

} // namespace ovra::standin
