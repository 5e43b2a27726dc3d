#pragma once

#include "viewmodel/settings/settings_view_models.h"

class QWidget;

namespace ovra::ui {

// The about page: the program's icon, brand, version and one-line description.
QWidget *buildAboutView(const ViewModelContext &state);

} // namespace ovra::ui
