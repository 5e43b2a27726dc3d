#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#ifndef Q_MOC_RUN // moc needs nothing from this large header
#include <nlohmann/json.hpp>
#endif

#include "common/timing.h"

namespace ovra {

// Runs JavaScript in a fresh, sandboxed QuickJS runtime per evaluation: no std or os modules,
// and hard limits on memory, native stack and running time.
class ScriptEngine
{
public:
    struct Limits
    {
        std::size_t memoryBytes = 256u * 1024 * 1024;
        std::size_t stackBytes = 1024u * 1024;
        timing::Interval timeLimit = timing::kScriptTimeLimit;
    };

    struct Outcome
    {
        // Empty on success; otherwise a readable error text.
        std::string error;
        // The value of the evaluation as JSON; nullopt when it has no JSON form (undefined,
        // a function, a symbol).
        std::optional<nlohmann::ordered_json> value;

        bool ok() const { return error.empty(); }
    };

    ScriptEngine() = default;
    explicit ScriptEngine(Limits limits) : m_limits(limits) {}

    // Evaluates `source` as a global script. When the value is a promise (or any thenable),
    // it is settled by running the engine's job queue, and its value or reason is the outcome.
    Outcome evaluate(std::string_view source, std::string_view fileName = "<script>") const;

    const Limits &limits() const { return m_limits; }

private:
    Limits m_limits;
};

} // namespace ovra
