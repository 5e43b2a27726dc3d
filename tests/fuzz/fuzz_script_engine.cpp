// Scripts under small time, memory and stack limits: whatever a script does (loops, recursion,
// huge allocations, hostile toString or getters, promises that never settle), the evaluation
// ends with a value or an error text, and the engine works normally afterwards.

#include <string>
#include <string_view>

#include "common/script_engine.h"
#include "fuzz_check.h"

using namespace std::chrono_literals;
using ovra::ScriptEngine;

namespace {

// The memory limit moves with the input (1 to 2 MiB in steps of 16 bytes), so that the fuzzer
// meets running out of memory at every point of a script, not only at its largest allocation.
std::size_t memoryLimitFor(std::string_view script)
{
    std::uint32_t hash = 2166136261u;
    for (const char c : script)
        hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
    return (1u << 20) + (hash % 65536u) * 16u;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *data, std::size_t size)
{
    const std::string_view script(reinterpret_cast<const char *>(data), size);
    ScriptEngine::Limits limits;
    limits.memoryBytes = memoryLimitFor(script);
    limits.stackBytes = 256u * 1024;
    limits.timeLimit = ovra::timing::Interval{20ms};
    const ScriptEngine::Outcome outcome = ScriptEngine(limits).evaluate(script, "fuzz.js");
    FUZZ_CHECK(outcome.ok() || !outcome.error.empty(), "an error without text");
    if (outcome.ok() && outcome.value)
        FUZZ_CHECK(!outcome.value->dump(-1, ' ', false,
                                        nlohmann::ordered_json::error_handler_t::replace)
                        .empty(),
                   "a value without JSON text");

    // Default limits: on a loaded machine starting a runtime alone can take 20 ms.
    const ScriptEngine::Outcome after = ScriptEngine().evaluate("[1 + 1, 'ok']");
    FUZZ_CHECK(after.ok() && after.value && after.value->dump() == R"([2,"ok"])",
               "the engine misbehaves after the script: " + after.error);
    return 0;
}
