#include "ui/settings/settings_icons.h"

#include <QtGlobal>

namespace ovra::ui {

QWidget *settingsIcon(SettingsIcon icon)
{
    // The rows take their icons from the shared icon font once the kit offers it.
    Q_UNUSED(icon)
    return nullptr;
}

} // namespace ovra::ui
