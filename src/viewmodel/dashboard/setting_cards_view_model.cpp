/*
 * Two small card models over the settings. The mode card mirrors the mode in the patched core
 * config and passes choices to the app controller's group selection. The switch card reads one
 * boolean of three kinds, listens only to the notifier that holds it, and writes back through that
 * same notifier. Both compare with the held value before emitting, so unrelated settings changes
 * stay silent.
 */
#include "viewmodel/dashboard/setting_cards_view_model.h"

#include "app/app_controller.h"
#include "app/group_selection.h"
#include "app/app_state.h"
#include "model/config.h"
#include "state/notifiers.h"

namespace ovra {

OutboundModeViewModel::OutboundModeViewModel(const ViewModelContext &context, QObject *parent)
    : QObject(parent)
    , m_context(context)
    , m_mode(context.config.patchClashConfig.mode)
{
    // Only the mode: other changes of the core settings leave the cards alone.
    connect(&context.notifiers.settings.patchClashConfig, &Observable::changed, this, [this] {
        const Mode mode = m_context.config.patchClashConfig.mode;
        // Compared with the held mode, so other fields of the patched config changing emit
        // nothing.
        if (mode == m_mode)
            return;
        m_mode = mode;
        emit modeChanged();
    });
}

void OutboundModeViewModel::choose(Mode mode)
{
    // With no app controller, the choice is dropped.
    if (AppController *controller = m_context.appController())
        controller->groupSelection().changeMode(mode);
}

SwitchCardViewModel::SwitchCardViewModel(const ViewModelContext &context, Kind kind,
                                         QObject *parent)
    : QObject(parent)
    , m_context(context)
    , m_kind(kind)
{
    // Read first so the first notifier change compares against the real starting value.
    m_value = read();
    const auto reread = [this] {
        const bool value = read();
        if (value == m_value)
            return;
        m_value = value;
        emit valueChanged();
    };
    SettingNotifiers &settings = context.notifiers.settings;
    // Each kind listens only to the notifier that holds its value; a change elsewhere never
    // rereads it.
    switch (kind) {
    case Kind::tun:
        connect(&settings.patchClashConfig, &Observable::changed, this, reread);
        break;
    case Kind::systemProxy:
        connect(&settings.networkSetting, &Observable::changed, this, reread);
        break;
    case Kind::vpn:
        connect(&settings.vpnSetting, &Observable::changed, this, reread);
        break;
    }
}

bool SwitchCardViewModel::read() const
{
    const Config &config = m_context.config;
    switch (m_kind) {
    case Kind::tun:
        return config.patchClashConfig.tun.enable;
    case Kind::systemProxy:
        return config.networkProps.systemProxy;
    case Kind::vpn:
        return config.vpnProps.enable;
    }
    // Reached only for a Kind value outside the three cases.
    return false;
}

void SwitchCardViewModel::setValue(bool value)
{
    SettingNotifiers &settings = m_context.notifiers.settings;
    switch (m_kind) {
    case Kind::tun:
        // The tun flag lives in the patched core config, whose update takes an optional config.
        settings.patchClashConfig.updateState([value](ClashConfig patch) {
            patch.tun.enable = value;
            return std::optional<ClashConfig>(std::move(patch));
        });
        break;
    case Kind::systemProxy:
        settings.networkSetting.updateState([value](NetworkProps props) {
            props.systemProxy = value;
            return props;
        });
        break;
    case Kind::vpn:
        settings.vpnSetting.update([value](VpnProps props) {
            props.enable = value;
            return props;
        });
        break;
    }
}

} // namespace ovra
