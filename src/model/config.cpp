#include "model/config.h"

namespace ovra {

AppSettingProps Config::readAppSetting(const Json &json)
{
    if (!json.is_object())
        throwJsonKind("object", json);
    return AppSettingProps::safeFromJson(json);
}

ThemeProps Config::readThemeProps(const Json &json)
{
    if (!json.is_object())
        throwJsonKind("object", json);
    return ThemeProps::safeFromJson(json);
}

namespace {

bool isAbsent(const Json &object, const char *key)
{
    const auto it = object.find(key);
    return it == object.end() || it->is_null();
}

// Both steps run until the first shape they cannot handle; what was rewritten before stays.
void rewriteOlderForms(Json &json)
{
    if (!json.is_object())
        return;

    // Access control once lived at the top level, with its switch beside it.
    if (!isAbsent(json, "accessControl")) {
        Json &accessControl = json["accessControl"];
        if (!accessControl.is_object())
            return;
        const auto flag = json.find("isAccessControl");
        accessControl["enable"] = flag == json.end() ? Json() : *flag;
        if (!isAbsent(json, "vpnProps")) {
            Json &vpnProps = json["vpnProps"];
            if (!vpnProps.is_object())
                return;
            vpnProps["accessControl"] = accessControl;
        }
    }

    // Scripts once lived inside a script section.
    if (isAbsent(json, "scripts")) {
        const auto section = json.find("scriptProps");
        if (section == json.end() || section->is_null())
            return;
        if (!section->is_object())
            return;
        const auto scripts = section->find("scripts");
        json["scripts"] = scripts == section->end() ? Json() : *scripts;
    }
}

} // namespace

Config Config::compatibleFromJson(Json &json)
{
    try {
        rewriteOlderForms(json);
    } catch (const std::exception &) {
        // An unexpected shape ends the rewriting; the read below decides.
    }
    return fromJson(json);
}

std::optional<Profile> currentProfile(const Config &config)
{
    return getProfile(config.profiles, config.currentProfileId);
}

Config applyIpv6EnabledMigration(const Config &config)
{
    Config out = config;
    out.patchClashConfig.dns.ipv6 = true;
    out.patchClashConfig.ipv6 = true;
    out.vpnProps.ipv6 = true;
    return out;
}

OVRA_RECORD_DEFINE(Config)

} // namespace ovra
