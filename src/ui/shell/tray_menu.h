#pragma once

#include <functional>

#include <QList>
#include <QString>

#include "model/enums.h"

namespace ovra {

// What the tray menu shows, taken from the tray state.
struct TrayMenuState
{
    Mode mode = Mode::rule;
    int port = 0;
    bool autoLaunch = false;
    bool systemProxy = false;
    bool tunEnable = false;
    bool isStart = false;

    bool operator==(const TrayMenuState &) const = default;
};

enum class TrayItemKind
{
    normal,
    checkbox,
    separator
};

enum class TrayAction
{
    none,
    show,
    toggleStart,
    modeRule,
    modeGlobal,
    tun,
    systemProxy,
    autoLaunch,
    copyEnvVar,
    exit
};

// One entry of the tray menu. Separators are disabled entries of their own kind.
struct TrayMenuItem
{
    TrayItemKind kind = TrayItemKind::normal;
    QString text;
    bool checked = false;
    bool enabled = true;
    TrayAction action = TrayAction::none;

    bool operator==(const TrayMenuItem &) const = default;
};

// The menu, top to bottom, in the current language: the TUN and system-proxy entries (and
// their separator) only while started.
QList<TrayMenuItem> buildTrayMenu(const TrayMenuState &state);

// "assets/images/icon/status_1.ico" stopped, "status_2.ico" started, "status_3.ico" started
// with TUN.
QString trayIconPath(bool isStart, bool tunEnable);
inline const QString kTrayTooltip = QStringLiteral("Ovra");
// "set $env:all_proxy=http://127.0.0.1:<port>"
QString trayEnvironmentLine(int port);

// What the menu's entries call; an empty one is skipped.
struct TrayActions
{
    std::function<void()> show;
    std::function<void()> updateStart;
    std::function<void(Mode)> changeMode;
    std::function<void()> updateTun;
    std::function<void()> updateSystemProxy;
    std::function<void()> updateAutoLaunch;
    std::function<void(const QString &)> copyText;
    std::function<void()> handleExit;
};

void runTrayAction(TrayAction action, const TrayMenuState &state, const TrayActions &actions);

} // namespace ovra
