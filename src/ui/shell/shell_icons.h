#pragma once

#include <functional>

#include <QColor>
#include <QIcon>

#include "ui/widgets/material_icon.h"

class QWidget;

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
};

QIcon shellIcon(ShellIcon icon, const QColor &color, int size = 24);

// The colour of an icon for a button's checked (On) or unchecked (Off) state.
using IconColor = std::function<QColor(QIcon::State)>;
// An icon that asks for its colour each time it is drawn: a widget showing it follows a theme
// change by repainting.
QIcon shellIcon(ShellIcon icon, IconColor color);

// A prompt's icon: the glyph in the on-primary-container colour on a rounded box in the
// primary-container colour, `iconSize` pixels and 8 around it. Both colours are read from the
// theme when painted, so an open prompt follows a theme change.
QWidget *promptIcon(ui::MaterialIcon icon, int iconSize, QWidget *parent = nullptr);

} // namespace ovra
