/*
 * Builds the tray menu model from a TrayMenuState and sends a chosen entry's TrayAction to the
 * matching callback in TrayActions. buildTrayMenu returns a flat list whose order is the order of
 * the actions in the Qt menu, separators included, and Tray looks items up by that shared index.
 * runTrayAction reads only the state's port, for the copy entry, and skips any callback that is
 * empty.
 */
#include "ui/shell/tray_menu.h"

#include "l10n/app_localizations.h"

namespace ovra {
namespace {

// Every entry made here is enabled; only separators are disabled.
TrayMenuItem item(TrayItemKind kind, QString text, bool checked, TrayAction action)
{
    return TrayMenuItem{kind, std::move(text), checked, true, action};
}

// No text and no action; being disabled makes Tray::trigger ignore it.
TrayMenuItem separator()
{
    return TrayMenuItem{TrayItemKind::separator, QString(), false, false, TrayAction::none};
}

// Calls the function only when it is set, so an empty callback is skipped instead of throwing
// std::bad_function_call; it serves only callbacks that take no argument.
template <class F> void call(const std::function<F> &function)
{
    if (function)
        function();
}

} // namespace

QList<TrayMenuItem> buildTrayMenu(const TrayMenuState &state)
{
    using K = TrayItemKind;
    QList<TrayMenuItem> menu;
    menu << item(K::normal, appLocalizations.show(), false, TrayAction::show);
    // Never checked; the label reads stop while started and start while stopped.
    menu << item(K::checkbox, state.isStart ? appLocalizations.stop() : appLocalizations.start(),
                 false, TrayAction::toggleStart);
    menu << separator();
    // Exactly one of the two mode entries is checked, the one equal to state.mode.
    menu << item(K::checkbox, appLocalizations.byName(Mode::rule), state.mode == Mode::rule,
                 TrayAction::modeRule);
    menu << item(K::checkbox, appLocalizations.byName(Mode::global), state.mode == Mode::global,
                 TrayAction::modeGlobal);
    menu << separator();
    // A stopped state gives 10 entries, a started one 13, so an index can point to a different
    // entry after the state changes.
    if (state.isStart) {
        menu << item(K::checkbox, appLocalizations.tun(), state.tunEnable, TrayAction::tun);
        menu << item(K::checkbox, appLocalizations.systemProxy(), state.systemProxy,
                     TrayAction::systemProxy);
        menu << separator();
    }
    menu << item(K::checkbox, appLocalizations.autoLaunch(), state.autoLaunch,
                 TrayAction::autoLaunch);
    menu << item(K::normal, appLocalizations.copyEnvVar(), false, TrayAction::copyEnvVar);
    menu << separator();
    menu << item(K::normal, appLocalizations.exit(), false, TrayAction::exit);
    return menu;
}

QString trayIconPath(bool isStart, bool tunEnable)
{
    // While stopped the icon ignores tunEnable.
    if (!isStart)
        return QStringLiteral("assets/images/icon/status_1.ico");
    if (!tunEnable)
        return QStringLiteral("assets/images/icon/status_2.ico");
    return QStringLiteral("assets/images/icon/status_3.") + QStringLiteral("ico");
}

QString trayEnvironmentLine(int port)
{
    return QStringLiteral("set $env:all_proxy=") + QStringLiteral("http://127.0.0.1:") +
           QString::number(port);
}

void runTrayAction(TrayAction action, const TrayMenuState &state, const TrayActions &actions)
{
    switch (action) {
    case TrayAction::none:
        return;
    case TrayAction::show:
        return call(actions.show);
    case TrayAction::toggleStart:
        return call(actions.updateStart);
    // Both mode entries share one branch; changeMode takes an argument, so it is checked by hand
    // rather than through call.
    case TrayAction::modeRule:
    case TrayAction::modeGlobal:
        if (actions.changeMode)
            actions.changeMode(action == TrayAction::modeRule ? Mode::rule : Mode::global);
        return;
    case TrayAction::tun:
        return call(actions.updateTun);
    case TrayAction::systemProxy:
        return call(actions.updateSystemProxy);
    case TrayAction::autoLaunch:
        return call(actions.updateAutoLaunch);
    case TrayAction::copyEnvVar:
        // The line is built from the state passed in, not from the menu's text.
        if (actions.copyText)
            actions.copyText(trayEnvironmentLine(state.port));
        return;
    case TrayAction::exit:
        return call(actions.handleExit);
    }
}

} // namespace ovra
