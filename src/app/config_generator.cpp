/*
 * The profile's parse is turned into the core's configuration in a fixed order. getProfileConfig
 * fetches the parse and renames its rule key. makeRealConfig runs any override script on the
 * calling thread, then merges on a QtConcurrent worker. setupConfig writes the YAML on a second
 * worker and asks the core to load the file only after the write succeeds. Worker failures come
 * back as values and are rethrown on the coroutine's thread, so they reach the awaiting caller.
 */
#include "app/config_generator.h"

#include <exception>
#include <memory>
#include <optional>
#include <utility>

#include <QByteArray>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include "app/config_merge.h"
#include "app/override_script.h"
#include "common/yaml.h"
#include "core/core_controller.h"
#include "l10n/app_localizations.h"
#include "platform/atomic_file.h"

namespace ovra {
namespace {

// Handed back through a future, whose result is copied on the way out: the configuration sits
// behind a pointer so only the pointer is copied.
struct MergeOutcome
{
    std::shared_ptr<Json> config;
    // Set instead of config when the merge throws. makeRealConfig rethrows it after the await.
    std::exception_ptr error;
};

bool isBlank(const std::optional<QString> &script)
{
    // A missing script and a script of only whitespace both count as blank, so neither is run.
    return !script || script->trimmed().isEmpty();
}

} // namespace

QCoro::Task<Json> CoreControllerConfigCore::getConfig(QString profileId)
{
    return m_controller.getConfig(std::move(profileId));
}

QCoro::Task<QString> CoreControllerConfigCore::setupConfig(SetupParams params,
                                                           std::function<void()> preloadInvoke)
{
    return m_controller.setupConfig(std::move(params), std::move(preloadInvoke));
}

std::optional<QString> writeConfigFile(const Json &config, const QString &path)
{
    try {
        // Encoding and writing share one try block. Either failure becomes the returned text, so
        // the future always completes with a value.
        const std::string text = yaml().encode(config);
        writeFileAtomically(path, QByteArray(text.data(), qsizetype(text.size())));
        return std::nullopt;
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        // A thrown non-standard object yields an empty text, which setupConfig replaces with the
        // localized cannot-write message for the path.
        return QString();
    }
}

QCoro::Task<QString> ConfigGenerator::setupConfig(ClashConfig patch, SetupState setupState,
                                                  ConfigGeneratorInputs inputs,
                                                  std::function<SetupParams()> setupParams,
                                                  std::function<void()> preloadInvoke)
{
    // The path is copied before inputs is moved into makeRealConfig. Reading inputs afterwards
    // would see a moved-from value.
    const QString path = inputs.configFilePath;
    Json config =
        co_await makeRealConfig(std::move(patch), std::move(setupState), std::move(inputs));
    // The future is a named value: g++ 12 may destroy a temporary in a co_await expression
    // twice, and the lambda's capture owns the configuration.
    QFuture<std::optional<QString>> written = QtConcurrent::run(
        [config = std::move(config), path] { return writeConfigFile(config, path); });
    const std::optional<QString> failure = co_await written;
    // A failure that tells nothing is put in words here: the catalogue is read on this thread.
    if (failure)
        throw ConfigWriteError(
            (failure->isEmpty() ? appLocalizations.fileCannotWrite(path) : *failure).toStdString());
    // setupParams is called only after the file is written, so its values are read as late as
    // possible. A null function gives default parameters.
    SetupParams params = setupParams ? setupParams() : SetupParams{};
    co_return co_await m_core.setupConfig(std::move(params), std::move(preloadInvoke));
}

QCoro::Task<Json> ConfigGenerator::makeRealConfig(ClashConfig patch, SetupState setupState,
                                                  ConfigGeneratorInputs inputs)
{
    // Without a profile id, or with an empty one, the core is not asked. setupConfig still writes
    // and loads this empty map.
    if (!setupState.profileId || setupState.profileId->isEmpty())
        co_return Json::object();
    const QString profileId = *setupState.profileId;
    Json raw = co_await getProfileConfig(profileId);

    // The script content is used only with the script override type. Any other type keeps the
    // added rules instead.
    const bool isScript = setupState.overwriteType == OverwriteType::script;
    const std::optional<QString> script = isScript ? setupState.scriptContent : std::nullopt;

    ConfigMergeInput input;
    // The TUN settings are resolved for the route mode before the patch is moved into the merge
    // input.
    patch.tun = patch.tun.getRealTun(inputs.routeMode);
    // The leading rules are copied out while the patch is still intact.
    input.leadingRules = patch.rule;
    if (!isScript)
        for (const Rule &rule : setupState.addedRules)
            input.addedRules.append(rule.value);
    input.patch = std::move(patch);
    input.packageUserAgent = inputs.packageUserAgent;
    input.appendSystemDns = inputs.appendSystemDns;
    input.overrideDns = setupState.overrideDns;
    input.profilesPath = inputs.profilesPath;
    input.profileId = profileId;

    // The script runs here, on the calling thread; only the merge goes to a worker.
    if (!isBlank(script))
        raw = handleEvaluate(*script, std::move(raw));
    input.raw = std::move(raw);

    // The lambda owns the input, and mutable lets mergeRealConfig take it by move. Every exception
    // is caught into the outcome, so the future always completes with a value.
    QFuture<MergeOutcome> merged = QtConcurrent::run([input = std::move(input)]() mutable {
        MergeOutcome out;
        try {
            out.config = std::make_shared<Json>(mergeRealConfig(std::move(input)));
        } catch (...) {
            out.error = std::current_exception();
        }
        return out;
    });
    MergeOutcome outcome = co_await merged;
    if (outcome.error)
        std::rethrow_exception(outcome.error);
    // config is non-null here, because the worker leaves it unset only when it sets error.
    co_return std::move(*outcome.config);
}

QCoro::Task<Json> ConfigGenerator::getProfileConfig(QString profileId)
{
    Json parsed = co_await m_core.getConfig(std::move(profileId));
    // Reserves spare slots for the keys added below, so renaming does not reallocate the map.
    Json config = withRoomForKeys(std::move(parsed), 2);
    // For example, {"rule": [...]} becomes {"rules": [...]}. A map with neither key gets "rules":
    // null. When both keys exist, the list under "rule" replaces the one under "rules".
    const auto rule = config.find("rule");
    if (rule != config.end()) {
        Json rules = std::move(*rule);
        config.erase(rule);
        config["rules"] = std::move(rules);
    } else if (!config.contains("rules")) {
        config["rules"] = nullptr;
    }
    co_return config;
}

Json ConfigGenerator::handleEvaluate(const QString &script, Json config) const
{
    // The member's name hides the free function, hence the ovra:: qualification. This generator's
    // engine is passed along.
    return ovra::handleEvaluate(script, std::move(config), m_engine);
}

} // namespace ovra
