#pragma once

#include <optional>

#include <QString>

#include "state/notifier.h"

namespace ovra {

// A setting record of the configuration, changed through a function of its current value.
template <auto Field> class RecordSetting : public ConfigNotifier<Field>
{
public:
    using Base = ConfigNotifier<Field>;
    using Base::Base;
    template <class F> void updateState(F &&fn) { this->update(std::forward<F>(fn)); }
};

using AppSetting = RecordSetting<&Config::appSetting>;
using HotKeyActions = ConfigNotifier<&Config::hotKeyActions>;
using CurrentProfileId = ConfigNotifier<&Config::currentProfileId>;
using OverrideDns = ConfigNotifier<&Config::overrideDns>;
using AppDAVSetting = ConfigNotifier<&Config::dav>;
using NetworkSetting = RecordSetting<&Config::networkProps>;
using VpnSetting = ConfigNotifier<&Config::vpnProps>;
using ThemeSetting = RecordSetting<&Config::themeProps>;
using ProxiesStyleSetting = RecordSetting<&Config::proxiesStyle>;
using WindowSetting = RecordSetting<&Config::windowProps>;
using Rules = ConfigNotifier<&Config::rules>;

class Profiles : public ConfigNotifier<&Config::profiles>
{
public:
    using FieldNotifier::FieldNotifier;
    // Replaces the profile with the same id in place, or appends it; the label is made unique
    // among the other profiles and the updating flag is cleared.
    void setProfile(Profile profile);
    // Keeps the profiles of other ids, in their order (always a new list).
    void deleteProfileById(const QString &id);

private:
    std::optional<QString> uniqueLabel(std::optional<QString> label, const QString &id) const;
};

class PatchClashConfig : public ConfigNotifier<&Config::patchClashConfig>
{
public:
    using FieldNotifier::FieldNotifier;
    // fn gives the new patch, or none to leave it as it is.
    template <class F> void updateState(F &&fn)
    {
        std::optional<ClashConfig> next = std::forward<F>(fn)(ClashConfig(value()));
        if (next)
            setValue(std::move(*next));
    }
};

class Scripts : public ConfigNotifier<&Config::scripts>
{
public:
    using FieldNotifier::FieldNotifier;
    // Replaces the script with the same id, or appends it.
    void setScript(Script script);
    // Whether a stored script has exactly this label.
    bool isExits(const QString &label) const;
    // Removes the first script with that id (always a new list).
    void del(const QString &id);
};

// Every notifier over the persisted configuration.
struct SettingNotifiers
{
    explicit SettingNotifiers(GlobalState &store);
    SettingNotifiers(const SettingNotifiers &) = delete;
    SettingNotifiers &operator=(const SettingNotifiers &) = delete;

    AppSetting appSetting;
    Profiles profiles;
    HotKeyActions hotKeyActions;
    CurrentProfileId currentProfileId;
    OverrideDns overrideDns;
    AppDAVSetting appDAVSetting;
    NetworkSetting networkSetting;
    VpnSetting vpnSetting;
    ThemeSetting themeSetting;
    ProxiesStyleSetting proxiesStyleSetting;
    WindowSetting windowSetting;
    PatchClashConfig patchClashConfig;
    Scripts scripts;
    Rules rules;
};

} // namespace ovra
