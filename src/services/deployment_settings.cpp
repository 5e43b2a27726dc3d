/*
 * Loads the deployment settings from a JSON file once per process and hands out copies of them. On
 * first use, deploymentSettings() takes a mutex and reads the file named by defaultPath() through
 * load(), which parses it and passes it to fromJson(); at each failure step the defaults are used
 * instead. fromJson() starts from a default-constructed DeploymentSettings and overwrites only
 * keys that are present, non-null and of the right type, warning once per bad key. The test
 * functions replace or clear the stored value under the same mutex.
 */
#include "services/deployment_settings.h"

#include <mutex>
#include <optional>

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include "services/common_print.h"

namespace ovra {
namespace {

void warnType(const QString &where, const char *key, const char *expected)
{
    commonPrint().log(QStringLiteral("deployment settings %1: \"%2\" is not %3, using the default")
                          .arg(where, QLatin1String(key), QLatin1String(expected)),
                      LogLevel::warning);
}

// Absent and null keys are skipped silently; a key of another type, such as a number, keeps the
// default and logs through warnType.
void readText(const nlohmann::json &json, const QString &where, const char *key, QString &out)
{
    const auto it = json.find(key);
    if (it == json.end() || it->is_null())
        return;
    if (!it->is_string())
        return warnType(where, key, "a text");
    out = QString::fromStdString(it->get<std::string>());
}

// Function-local statics are built on their first call, so the mutex and the store exist before
// any caller locks them, whatever the order of static initialisation.
std::mutex &settingsMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::optional<DeploymentSettings> &settingsStore()
{
    static std::optional<DeploymentSettings> settings;
    return settings;
}

} // namespace

DeploymentSettings DeploymentSettings::fromJson(const nlohmann::json &json, const QString &where)
{
    DeploymentSettings settings;
    if (!json.is_object()) {
        commonPrint().log(
            QStringLiteral("deployment settings %1: not a JSON object, using the defaults")
                .arg(where),
            LogLevel::warning);
        return settings;
    }
    readText(json, where, "helperPingReply", settings.helperPingReply);
    readText(json, where, "updateManifestUrl", settings.updateManifestUrl);
    readText(json, where, "panelBaseUrl", settings.panelBaseUrl);
    readText(json, where, "panelFallbackUrl", settings.panelFallbackUrl);
    readText(json, where, "panelCandidateListUrl", settings.panelCandidateListUrl);
    readText(json, where, "panelWebsiteUrl", settings.panelWebsiteUrl);
    readText(json, where, "downloadUrl", settings.downloadUrl);
    readText(json, where, "alternateDownloadUrl", settings.alternateDownloadUrl);
    readText(json, where, "supportChatHost", settings.supportChatHost);
    readText(json, where, "supportChatId", settings.supportChatId);
    readText(json, where, "groupInviteUrl", settings.groupInviteUrl);
    readText(json, where, "clientDownloadUrl", settings.clientDownloadUrl);

    if (const auto it = json.find("helperPort"); it != json.end() && !it->is_null()) {
        // The range check keeps the cast to int in bounds: 47890 is taken, while 0 or 70000 warns
        // and keeps the default.
        if (it->is_number_integer() && it->get<long long>() > 0 && it->get<long long>() <= 65535)
            settings.helperPort = static_cast<int>(it->get<long long>());
        else
            warnType(where, "helperPort", "a port number");
    }

    if (const auto it = json.find("ipCheckHosts"); it != json.end() && !it->is_null()) {
        QStringList hosts;
        // The list must hold exactly as many entries as the default, seven. One non-text entry
        // stops the loop, and the whole list then keeps the default, so a partial list is never
        // taken.
        bool ok = it->is_array() && it->size() == settings.ipCheckHosts.size();
        for (std::size_t i = 0; ok && i < it->size(); ++i) {
            ok = (*it)[i].is_string();
            if (ok)
                hosts << QString::fromStdString((*it)[i].get<std::string>());
        }
        if (ok)
            settings.ipCheckHosts = hosts;
        else
            warnType(where, "ipCheckHosts", "a list of seven texts");
    }
    return settings;
}

DeploymentSettings DeploymentSettings::load(const QString &path)
{
    QFile file(path);
    if (!file.exists())
        return {};
    if (!file.open(QIODevice::ReadOnly)) {
        commonPrint().log(QStringLiteral("deployment settings %1: %2, using the defaults")
                              .arg(path, file.errorString()),
                          LogLevel::warning);
        return {};
    }
    const QByteArray bytes = file.readAll();
    const auto json =
        nlohmann::json::parse(bytes.constData(), bytes.constData() + bytes.size(), nullptr, false);
    if (json.is_discarded()) {
        commonPrint().log(
            QStringLiteral("deployment settings %1: not valid JSON, using the defaults").arg(path),
            LogLevel::warning);
        return {};
    }
    return fromJson(json, path);
}

QString DeploymentSettings::defaultPath()
{
    // An empty variable counts as unset.
    const QString fromEnv = qEnvironmentVariable("OVRA_DEPLOYMENT_FILE");
    if (!fromEnv.isEmpty())
        return fromEnv;
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("deployment.json"));
}

DeploymentSettings deploymentSettings()
{
    std::lock_guard lock(settingsMutex());
    // The file is read under the lock, so concurrent first callers read it only once. Later calls
    // return the stored copy, so changes to the file are not seen until resetDeploymentSettings.
    if (!settingsStore())
        settingsStore() = DeploymentSettings::load(DeploymentSettings::defaultPath());
    return *settingsStore();
}

namespace test {
void setDeploymentSettings(const DeploymentSettings &settings)
{
    std::lock_guard lock(settingsMutex());
    settingsStore() = settings;
}
void resetDeploymentSettings()
{
    std::lock_guard lock(settingsMutex());
    settingsStore().reset();
}
} // namespace test

} // namespace ovra
