#pragma once

#include <stdexcept>

#include <QString>

#include "common/script_engine.h"
#include "model/record.h"

namespace ovra {

// An override script failed: it did not run, threw, ran out of time or memory, or gave
// something other than a configuration. The text is the engine's or says what was wrong.
class ScriptError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Runs the user's override script against a profile's configuration: the script's own
// statements run first, then its `main` is called with the configuration as an object (with an
// empty "proxy-providers" map when it has none), and the object `main` returns (or the promise
// it returns settles to) replaces the configuration. Runs within the engine's memory and time
// limits. Throws ScriptError.
Json handleEvaluate(const QString &script, Json config, const ScriptEngine &engine = {});

} // namespace ovra
