#pragma once

#include <optional>

#include <QList>
#include <QString>

#include "model/clash_config.h"
#include "model/config_props.h"
#include "model/dav.h"
#include "model/hot_key_action.h"
#include "model/profile.h"
#include "model/record.h"
#include "model/rule.h"
#include "model/script.h"

namespace ovra {

// Everything the client persists about itself, stored as one JSON value under "config".
struct Config
{
    AppSettingProps appSetting;
    QList<Profile> profiles;
    QList<HotKeyAction> hotKeyActions;
    std::optional<QString> currentProfileId;
    bool overrideDns = false;
    std::optional<DAV> dav;
    NetworkProps networkProps;
    VpnProps vpnProps;
    ThemeProps themeProps = defaultThemeProps();
    ProxiesStyle proxiesStyle;
    WindowProps windowProps;
    ClashConfig patchClashConfig;
    QList<Script> scripts;
    QList<Rule> rules;

    OVRA_RECORD_DECLARE(Config)
    static auto fields()
    {
        return std::tuple{
            // The application and theme settings fall back to their defaults as a whole rather
            // than fail the read; they must still be objects.
            field("appSetting", &Config::appSetting).readWith(&readAppSetting),
            field("profiles", &Config::profiles),
            field("hotKeyActions", &Config::hotKeyActions),
            field("currentProfileId", &Config::currentProfileId),
            field("overrideDns", &Config::overrideDns),
            field("dav", &Config::dav),
            field("networkProps", &Config::networkProps),
            field("vpnProps", &Config::vpnProps),
            field("themeProps", &Config::themeProps).readWith(&readThemeProps),
            field("proxiesStyle", &Config::proxiesStyle),
            field("windowProps", &Config::windowProps),
            field("patchClashConfig", &Config::patchClashConfig),
            field("scripts", &Config::scripts),
            field("rules", &Config::rules),
        };
    }

    // Rewrites the forms older versions stored (top-level access control, scripts inside a
    // script section) in `json`, then reads it. Failures of the rewriting are ignored; failures
    // of the read propagate.
    static Config compatibleFromJson(Json &json);

private:
    static AppSettingProps readAppSetting(const Json &json);
    static ThemeProps readThemeProps(const Json &json);
};

// The profile whose id is `currentProfileId`; none when there is none.
std::optional<Profile> currentProfile(const Config &config);

// A copy with IPv6 switched on in the DNS patch, the core patch and the VPN options; run once
// per settings store (key "ipv6_defaults_migrated_v1").
Config applyIpv6EnabledMigration(const Config &config);

} // namespace ovra
