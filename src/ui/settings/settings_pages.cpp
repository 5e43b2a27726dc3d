/*
 * Registers the settings section with a PageRegistry: a tools page, a profiles entry, and
 * sub-pages for logs, theme, added rules and scripts. Each sub-page is built only when requested,
 * by a factory that receives the PageContext.
 */
#include "ui/settings/settings_pages.h"

#include <QWidget>

#include "ui/settings/added_rules_view.h"
#include "ui/settings/logs_page.h"
#include "ui/settings/scripts_view.h"
#include "ui/settings/theme_view.h"
#include "ui/settings/tools_view.h"
#include "ui/shell/page_registry.h"

namespace ovra {
void registerSettingsPages(PageRegistry &registry, const PageContext &)
{
    registry.add({PageLabel::tools, QStringLiteral("tools"), ShellIcon::settings, true,
                  [](const PageContext &c) -> QWidget * { return new ui::ToolsView(c); }});
    // The profiles entry is added with an empty factory.
    registry.add({PageLabel::profiles, QStringLiteral("profiles"), ShellIcon::settings, true, {}});
    registry.addSubPage(QStringLiteral("logs"), [](const PageContext &context) -> QWidget * {
        return new LogsPage(context.state);
    });
    registry.addSubPage(kThemePageId, [](const PageContext &c) -> QWidget * {
        return new ui::ThemeView(c.state);
    });
    registry.addSubPage(kAddedRulesPageId, [](const PageContext &c) -> QWidget * {
        return new ui::AddedRulesView(c.state);
    });
    registry.addSubPage(kScriptsPageId, [](const PageContext &c) -> QWidget * {
        return new ui::ScriptsView(c.state);
    });
}

QWidget *buildSettingsSubPage(PageRegistry &registry, QLatin1String id)
{
    QWidget *page = registry.buildSubPage(id);
    // A null result from the registry becomes an empty widget, so the caller receives a page to
    // push.
    return page ? page : new QWidget;
}

} // namespace ovra
