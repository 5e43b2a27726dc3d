#pragma once

#include <QList>

#include "viewmodel/settings/setting_fields.h"

class QWidget;

namespace ovra::ui {

// The fourteen rows of the basic configuration over `model` (made with basicConfigFieldIds()),
// with dividers between them; new rows on every call.
QList<QWidget *> generalItems(SettingFieldsModel *model);

// The basic configuration page.
QWidget *buildConfigView(const ViewModelContext &state);

} // namespace ovra::ui
