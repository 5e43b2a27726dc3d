#pragma once

#include <QList>

#include "viewmodel/settings/setting_fields.h"

class QWidget;

namespace ovra::ui {

// The nine switches of the application settings over `model` (made with appSettingFieldIds()).
QList<QWidget *> applicationSettingItems(SettingFieldsModel *model);
QWidget *buildApplicationSettingView(const ViewModelContext &state);

} // namespace ovra::ui
