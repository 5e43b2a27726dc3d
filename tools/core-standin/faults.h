#pragma once

#include <chrono>
#include <map>
#include <optional>
#include <set>
#include <string>

// Faults the stand-in core can be told to commit, read once from the environment (the variables
// are listed in main.cpp). Each per-method list accepts "*" for every method.

namespace ovra::standin {

using Millis = std::chrono::milliseconds;

// The process-wide time factor from OVRA_TIME_SCALE (1 when unset or invalid).
double timeScale();
// A nominal length multiplied by the time factor, never below 1 ms when it is not zero.
Millis scaled(Millis nominal);

class MethodSet
{
public:
    static MethodSet parse(const std::string &text);
    bool contains(const std::string &method) const;
    bool empty() const { return !m_all && m_names.empty(); }

private:
    bool m_all = false;
    std::set<std::string> m_names;
};

class MethodDelays
{
public:
    // "method:ms,method:ms"; "*:ms" applies to every method without its own entry.
    static MethodDelays parse(const std::string &text);
    std::optional<Millis> forMethod(const std::string &method) const;

private:
    std::map<std::string, Millis> m_delays;
};

enum class LineEnd
{
    lf,
    crlf,
    cr
};

struct FaultPlan
{
    MethodDelays lateAnswers;               // OVRA_CORE_DELAY
    MethodSet droppedAnswers;               // OVRA_CORE_DROP
    MethodSet wrongTypes;                   // OVRA_CORE_WRONG_TYPE
    MethodSet malformedAnswers;             // OVRA_CORE_MALFORMED
    MethodSet junkBefore;                   // OVRA_CORE_JUNK
    MethodSet splitAnswers;                 // OVRA_CORE_SPLIT
    MethodSet invalidUtf8;                  // OVRA_CORE_BAD_UTF8
    MethodSet crashOn;                      // OVRA_CORE_CRASH_ON
    std::optional<int> crashAfter;          // OVRA_CORE_CRASH_AFTER
    std::optional<Millis> secondConnection; // OVRA_CORE_SECOND_CONNECTION
    std::optional<Millis> connectDelay;     // OVRA_CORE_CONNECT_DELAY
    bool neverConnect = false;              // OVRA_CORE_NEVER_CONNECT
    bool dialAnyHost = false;               // OVRA_CORE_DIAL_ANY
    LineEnd lineEnd = LineEnd::lf;          // OVRA_CORE_LINE_END
    std::string stderrText;                 // OVRA_CORE_STDERR

    static FaultPlan fromEnvironment();
};

} // namespace ovra::standin
