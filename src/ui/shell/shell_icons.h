#pragma once

#include <functional>

#include <QColor>
#include <QIcon>

namespace ovra {

// The shell's icons, drawn as simple strokes so they follow the colour asked for at any scale.
enum class ShellIcon
{
    pin,
    pinOutlined,
    minimize,
    maximize,
    restore,
    close,
    dashboard,
    article,
    giftCard,
    yuan,
    people,
    settings,
    menu,
    warning,
    lock,
};

QIcon shellIcon(ShellIcon icon, const QColor &color, int size = 24);

// The colour of an icon for a button's checked (On) or unchecked (Off) state.
using IconColor = std::function<QColor(QIcon::State)>;
// An icon that asks for its colour each time it is drawn: a widget showing it follows a theme
// change by repainting.
QIcon shellIcon(ShellIcon icon, IconColor color);

} // namespace ovra
