#pragma once

#include "viewmodel/settings/settings_view_models.h"

class QWidget;

namespace ovra::ui {

class ListItem;

// The language row: the stored choice as subtitle; the dialog lists "Default" and the four
// languages. Dismissing it, or toggling off the choice already made, writes nothing.
ListItem *localeItem(ToolsViewModel *model);

// The tools page: the settings section (language, theme, loopback tool, basic and advanced
// configuration, application) and the other section (about). Built again when the language
// changes.
QWidget *buildToolsView(SettingsState state);

// The theme page the theme row opens, filled in by its screen; until then an empty page with
// the title.
void setThemePageBuilder(std::function<QWidget *(SettingsState state)> builder);

} // namespace ovra::ui

namespace ovra {
class PageRegistry;
namespace ui {
// Makes the tools page the main page of its navigation entry.
void registerToolsPage(PageRegistry &registry, SettingsState state);
} // namespace ui
} // namespace ovra
