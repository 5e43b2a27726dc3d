#pragma once

#include "ui/shell/page_registry.h"
#include "viewmodel/settings/settings_view_models.h"

class QWidget;

namespace ovra::ui {

class ListItem;

// The language row: the stored choice as subtitle; the dialog lists "Default" and the four
// languages. Dismissing it, or toggling off the choice already made, writes nothing.
ListItem *localeItem(ToolsViewModel *model);

// The tools page: the settings section (language, theme, loopback tool, basic and advanced
// configuration, application) and the other section (about). Built again when the language
// changes. The theme row opens the registry's theme sub-page.
QWidget *buildToolsView(const PageContext &context);

} // namespace ovra::ui
