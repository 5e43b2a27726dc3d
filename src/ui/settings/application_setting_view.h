#pragma once

#include <QList>

#include "ui/widgets/localized_page.h"
#include "viewmodel/settings/setting_fields.h"

namespace ovra::ui {

// The nine switches of the application settings over `model` (made with appSettingFieldIds()).
QList<QWidget *> applicationSettingItems(SettingFieldsModel *model);

// The application settings page.
class ApplicationSettingView : public LocalizedPage
{
    Q_OBJECT

public:
    explicit ApplicationSettingView(const ViewModelContext &state, QWidget *parent = nullptr);
};

} // namespace ovra::ui
