#pragma once

#include <functional>
#include <optional>
#include <stdexcept>

#include <QString>

#include <qcoro/qcorotask.h>

#include "app/setup_state.h"
#include "common/script_engine.h"
#include "core/core_params.h"
#include "model/clash_config.h"
#include "model/enums.h"
#include "model/record.h"

// Turns the current profile into the core's "config.yaml": the core parses the profile, the
// override script (if any) changes it, the user's settings are merged in on a background worker,
// the result is written as YAML on another worker, and the core is told to load it.

namespace ovra {

class CoreController;

// The file could not be written (or encoded); the text says why.
class ConfigWriteError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// What the generator asks of the core.
class ConfigCore
{
public:
    virtual ~ConfigCore() = default;
    // The profile's configuration as the core parses it (its rules under "rule"); throws the
    // core's error.
    virtual QCoro::Task<Json> getConfig(QString profileId) = 0;
    // Loads the written configuration; the answer is empty on success, else the core's text.
    virtual QCoro::Task<QString> setupConfig(SetupParams params,
                                             std::function<void()> preloadInvoke) = 0;
};

// The core link's controller as the generator's core.
class CoreControllerConfigCore : public ConfigCore
{
public:
    explicit CoreControllerConfigCore(CoreController &controller)
        : m_controller(controller)
    {}
    QCoro::Task<Json> getConfig(QString profileId) override;
    QCoro::Task<QString> setupConfig(SetupParams params,
                                     std::function<void()> preloadInvoke) override;

private:
    CoreController &m_controller;
};

// Values of the application state the generation reads, taken at the call.
struct ConfigGeneratorInputs
{
    // "Ovra/v<version>+<build number> Platform/windows"
    QString packageUserAgent;
    RouteMode routeMode = RouteMode::bypassPrivate;
    bool appendSystemDns = false;
    QString profilesPath;
    // Where "config.yaml" goes.
    QString configFilePath;
};

class ConfigGenerator
{
public:
    explicit ConfigGenerator(ConfigCore &core, ScriptEngine engine = {})
        : m_core(core)
        , m_engine(engine)
    {}

    // Generates the configuration, writes it and asks the core to load it with the setup
    // parameters, read once the file is written. `preloadInvoke` runs as soon as the core's
    // operation has begun. Gives the core's answer (empty on success). Throws what the
    // generation throws, and ConfigWriteError when the file cannot be written; nothing is
    // written and the core is not asked when anything before fails.
    QCoro::Task<QString> setupConfig(ClashConfig patch, SetupState setupState,
                                     ConfigGeneratorInputs inputs,
                                     std::function<SetupParams()> setupParams,
                                     std::function<void()> preloadInvoke = {});

    // The configuration for the core: empty without a profile id; otherwise the profile's parse,
    // passed through the override script when the override is a non-empty script, merged with
    // the user's settings (and, with a standard override, the added rules) on a worker.
    // The patch's rule list leads the rules.
    QCoro::Task<Json> makeRealConfig(ClashConfig patch, SetupState setupState,
                                     ConfigGeneratorInputs inputs);

    // The profile's configuration with its rules under "rules".
    QCoro::Task<Json> getProfileConfig(QString profileId);

    // See handleEvaluate in override_script.h; runs on the calling thread.
    Json handleEvaluate(const QString &script, Json config) const;

private:
    ConfigCore &m_core;
    ScriptEngine m_engine;
};

// Encodes the configuration as YAML and replaces the file with it atomically (user-only, the
// folders created when missing). Gives none on success, else the error's text (empty when the
// error tells nothing). Safe to run on a background worker.
std::optional<QString> writeConfigFile(const Json &config, const QString &path);

} // namespace ovra
