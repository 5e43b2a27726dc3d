#pragma once

#include "ui/widgets/localized_page.h"
#include "viewmodel/settings/settings_view_models.h"

namespace ovra::ui {

// The about page: the program's icon, brand, version and one-line description.
class AboutView : public LocalizedPage
{
    Q_OBJECT

public:
    explicit AboutView(const ViewModelContext &state, QWidget *parent = nullptr);
};

} // namespace ovra::ui
