#pragma once

#include "ui/shell/page_registry.h"
#include "ui/widgets/localized_page.h"
#include "viewmodel/settings/settings_view_models.h"

namespace ovra::ui {

class ListItem;

// The language row: the stored choice as subtitle; the dialog lists "Default" and the four
// languages. Dismissing it, or toggling off the choice already made, writes nothing.
ListItem *localeItem(ToolsViewModel *model);

// The more section: the "More" header over one row per navigation entry (its icon and page name),
// each opening the entry's page; nothing for no entries.
QList<QWidget *> navigationMenu(const QList<NavigationItem> &items, PageRegistry &registry);

// The tools page: the more section when the layout moves entries here, the settings section (language, theme, loopback tool, basic and advanced
// configuration, application) and the other section (about). Built again when the language or
// the more section's entries change; the list keeps its scroll position under "tools". The theme
// row opens the registry's theme sub-page.
class ToolsView : public LocalizedPage
{
    Q_OBJECT

public:
    explicit ToolsView(const PageContext &context, QWidget *parent = nullptr);
};

} // namespace ovra::ui
