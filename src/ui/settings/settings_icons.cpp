/*
 * Maps each SettingsIcon value to a MaterialIcon glyph and wraps it in a small widget that paints
 * that glyph. settingsIcon creates a 24 by 24 SettingsIconView, which lets mouse input pass
 * through. On each paint it draws the mapped glyph in the onSurfaceVariant colour of the scheme
 * found for the widget, so the colour follows whatever scheme applies at paint time.
 */
#include "ui/settings/settings_icons.h"

#include <QPainter>
#include <QWidget>

#include "ui/widgets/color_scheme_box.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/theme.h"

namespace ovra::ui {
namespace {

// The icon of each picture.
MaterialIcon iconOf(SettingsIcon icon)
{
    // Most values map to the glyph of the same name; key, books and rocket map to vpnKey,
    // libraryBooks and rocketLaunch.
    switch (icon) {
    case SettingsIcon::info:
        return MaterialIcon::info;
    case SettingsIcon::computer:
        return MaterialIcon::computer;
    case SettingsIcon::timer:
        return MaterialIcon::timer;
    case SettingsIcon::timeline:
        return MaterialIcon::timeline;
    case SettingsIcon::adjust:
        return MaterialIcon::adjust;
    case SettingsIcon::viewList:
        return MaterialIcon::viewList;
    case SettingsIcon::water:
        return MaterialIcon::water;
    case SettingsIcon::deviceHub:
        return MaterialIcon::deviceHub;
    case SettingsIcon::compress:
        return MaterialIcon::compress;
    case SettingsIcon::dns:
        return MaterialIcon::dns;
    case SettingsIcon::polymer:
        return MaterialIcon::polymer;
    case SettingsIcon::doubleArrow:
        return MaterialIcon::doubleArrow;
    case SettingsIcon::memory:
        return MaterialIcon::memory;
    case SettingsIcon::api:
        return MaterialIcon::api;
    case SettingsIcon::language:
        return MaterialIcon::language;
    case SettingsIcon::palette:
        return MaterialIcon::palette;
    case SettingsIcon::lockOpen:
        return MaterialIcon::lockOpen;
    case SettingsIcon::build:
        return MaterialIcon::build;
    case SettingsIcon::tune:
        return MaterialIcon::tune;
    case SettingsIcon::settings:
        return MaterialIcon::settings;
    case SettingsIcon::key:
        return MaterialIcon::vpnKey;
    case SettingsIcon::books:
        return MaterialIcon::libraryBooks;
    case SettingsIcon::rocket:
        return MaterialIcon::rocketLaunch;
    case SettingsIcon::replay:
        return MaterialIcon::replay;
    }
    // Reached only for a value outside the enumeration, such as one cast from an integer; such a
    // value gets the info glyph.
    return MaterialIcon::info;
}

class SettingsIconView : public QWidget
{
public:
    explicit SettingsIconView(SettingsIcon icon)
        : m_icon(icon)
    {
        setFixedSize(24, 24);
        // Mouse events pass through to the row beneath, so pressing the icon acts on the row.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        // The colour is looked up at paint time, so a repaint after a scheme change uses the new
        // colour.
        material_icons::paint(p, iconOf(m_icon), QRectF(rect()),
                              schemeColorsOf(this).onSurfaceVariant);
    }

private:
    SettingsIcon m_icon;
};

} // namespace

QWidget *settingsIcon(SettingsIcon icon)
{
    return new SettingsIconView(icon);
}

} // namespace ovra::ui
