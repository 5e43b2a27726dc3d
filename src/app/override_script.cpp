/*
 * Runs a user override script on a configuration by building one source text that holds the script
 * followed by a call of `main` on the configuration written as a JSON literal, evaluating it in
 * the given engine and returning the object it yields.
 */
#include "app/override_script.h"

#include <string>

#include "app/config_merge.h"

namespace ovra {

Json handleEvaluate(const QString &script, Json config, const ScriptEngine &engine)
{
    if (!config.is_object())
        config = Json::object();
    // The extra key needs room in the object before it is added.
    if (!config.contains("proxy-providers")) {
        config = withRoomForKeys(std::move(config), 1);
        config["proxy-providers"] = Json::object();
    }

    // The configuration goes in as an object literal, so `main` is the evaluation's value.
    std::string source = "      ";
    source += script.toStdString();
    source += "\n      main(";
    // Compact output; invalid UTF-8 in strings is replaced rather than making the dump throw.
    source += config.dump(-1, ' ', false, Json::error_handler_t::replace);
    source += ")\n    ";

    const ScriptEngine::Outcome outcome = engine.evaluate(source, "override.js");
    if (!outcome.ok())
        throw ScriptError(outcome.error);
    if (!outcome.value || !outcome.value->is_object()) {
        // A missing value is reported as "undefined".
        const std::string kind = !outcome.value ? "undefined" : outcome.value->type_name();
        throw ScriptError("type error: the script's main must return an object, got " + kind);
    }
    return *outcome.value;
}

} // namespace ovra
