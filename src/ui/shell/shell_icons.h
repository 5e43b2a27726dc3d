#pragma once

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

} // namespace ovra
