#include "ui/settings/settings_icons.h"

#include <QPainter>
#include <QWidget>

#include "ui/widgets/color_scheme_box.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/theme.h"

namespace ovra::ui {
namespace {

// The icon font's code point of each picture.
char16_t codeOf(SettingsIcon icon)
{
    switch (icon) {
    case SettingsIcon::info:
        return 0xe88e;
    case SettingsIcon::computer:
        return 0xe30a;
    case SettingsIcon::timer:
        return 0xe425;
    case SettingsIcon::timeline:
        return 0xe922;
    case SettingsIcon::adjust:
        return 0xe39e;
    case SettingsIcon::viewList:
        return 0xe8ef;
    case SettingsIcon::water:
        return 0xf084;
    case SettingsIcon::deviceHub:
        return 0xe335;
    case SettingsIcon::compress:
        return 0xe94d;
    case SettingsIcon::dns:
        return 0xe875;
    case SettingsIcon::polymer:
        return 0xe8ab;
    case SettingsIcon::doubleArrow:
        return 0xea50;
    case SettingsIcon::memory:
        return 0xe322;
    case SettingsIcon::api:
        return 0xf1b7;
    case SettingsIcon::language:
        return 0xe894;
    case SettingsIcon::palette:
        return 0xe40a;
    case SettingsIcon::lockOpen:
        return 0xe898;
    case SettingsIcon::build:
        return 0xe869;
    case SettingsIcon::tune:
        return 0xe429;
    case SettingsIcon::settings:
        return 0xe8b8;
    case SettingsIcon::key:
        return 0xe0da;
    case SettingsIcon::books:
        return 0xe02f;
    case SettingsIcon::rocket:
        return 0xeb9b;
    case SettingsIcon::replay:
        return 0xe042;
    }
    return 0xe88e;
}

class SettingsIconView : public QWidget
{
public:
    explicit SettingsIconView(SettingsIcon icon)
        : m_icon(icon)
    {
        setFixedSize(24, 24);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        material_icons::paint(p, MaterialIcon(codeOf(m_icon)), QRectF(rect()),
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
