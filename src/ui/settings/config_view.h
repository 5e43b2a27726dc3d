#pragma once

#include <QList>

#include "ui/widgets/localized_page.h"
#include "viewmodel/settings/setting_fields.h"

namespace ovra::ui {

// The fourteen rows of the basic configuration over `model` (made with basicConfigFieldIds()),
// with dividers between them; new rows on every call.
QList<QWidget *> generalItems(SettingFieldsModel *model);

// The basic configuration page.
class ConfigView : public LocalizedPage
{
    Q_OBJECT

public:
    explicit ConfigView(const ViewModelContext &state, QWidget *parent = nullptr);
};

} // namespace ovra::ui
