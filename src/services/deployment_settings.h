#pragma once

#include <QString>
#include <QStringList>

#ifndef Q_MOC_RUN // moc needs nothing from this large header
#include <nlohmann/json.hpp>
#endif

namespace ovra {

// Values that differ between deployments (the helper service's address and ping answer, the
// IP-check hosts, the update manifest, the account panel's addresses, the download links, the
// support chat) live in
// one JSON file with a default for each, so the program, scripts/run.sh and the tests can point
// them at real services or at stand-ins.
//
// The file is the one named by the environment variable OVRA_DEPLOYMENT_FILE, else
// "deployment.json" beside the executable; without one every value is its default. A key that is
// absent or null keeps the default; a key of the wrong type keeps it too and logs one line.
struct DeploymentSettings
{
    // The helper service's fixed 64-hex-digit answer to GET /ping.
    QString helperPingReply =
        QStringLiteral("a83ab743ae7d0d5e4ed18fb39ae8a394a36e26e7af329983fdf8b086e5c7d5cf");
    // The helper service listens on 127.0.0.1 at this port.
    int helperPort = 47890;
    // The host (with an optional ":port") of each of the seven IP-information services, in the
    // order of the check's table.
    QStringList ipCheckHosts{QStringLiteral("ipwho.is"),   QStringLiteral("api.myip.com"),
                             QStringLiteral("ipapi.co"),   QStringLiteral("ident.me"),
                             QStringLiteral("ip-api.com"), QStringLiteral("api.ip.sb"),
                             QStringLiteral("ipinfo.io")};
    // The update manifest, an HTTPS JSON document.
    QString updateManifestUrl = QStringLiteral("https://updates.ovra.app/update.json");
    // The account panel: the built-in API base address used until the choice has run, the
    // fallback when no candidate answers, the remote candidate list (on the manifest's host) and
    // the provider's web site (invitation links).
    QString panelBaseUrl = QStringLiteral("https://api.ovra.app");
    QString panelFallbackUrl = QStringLiteral("https://api2.ovra.app");
    QString panelCandidateListUrl = QStringLiteral("https://updates.ovra.app/config.json");
    QString panelWebsiteUrl = QStringLiteral("https://ovra.app");
    // The download link and the alternate download link that the invitation text carries.
    QString downloadUrl = QStringLiteral("https://ovra.app/download");
    QString alternateDownloadUrl = QStringLiteral("https://download.ovra.app");
    // The support chat's host (scheme included) and the provider's website id there.
    QString supportChatHost = QStringLiteral("https://chat.ovra.app");
    QString supportChatId = QStringLiteral("4b7f2e19-d0a3-4c68-b5e1-92f7a0c3d85e");
    // The user centre's outside links: the provider's group invite link (with its 16-character
    // invite code) and its client download site.
    QString groupInviteUrl = QStringLiteral("https://t.me/+Qk7vN2pXa9RzL4mW");
    QString clientDownloadUrl = QStringLiteral("https://ovra.app/clients");

    bool operator==(const DeploymentSettings &) const = default;

    // The settings of a parsed file; `where` names the file in log lines.
    static DeploymentSettings fromJson(const nlohmann::json &json, const QString &where);
    // Reads the file at `path`; a missing file gives the defaults, an unreadable or malformed one
    // the defaults and a log line.
    static DeploymentSettings load(const QString &path);
    // The file the program reads: OVRA_DEPLOYMENT_FILE, else deployment.json beside the
    // executable.
    static QString defaultPath();
};

// The process-wide settings, read on first use.
DeploymentSettings deploymentSettings();

namespace test {
// Replaces the process-wide settings until the next call; reset() reads the file again.
void setDeploymentSettings(const DeploymentSettings &settings);
void resetDeploymentSettings();
} // namespace test

} // namespace ovra
