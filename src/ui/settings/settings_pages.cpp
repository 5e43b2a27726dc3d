#include "ui/settings/settings_pages.h"

#include "ui/settings/logs_page.h"
#include "ui/settings/tools_view.h"
#include "ui/shell/page_registry.h"

namespace ovra {

void registerSettingsPages(PageRegistry &registry, const PageContext &context)
{
    registry.add({PageLabel::tools, QStringLiteral("tools"), ShellIcon::settings, true, {}});
    ui::registerToolsPage(registry, SettingsState{context.state.store, context.state.notifiers});
    registry.add({PageLabel::profiles, QStringLiteral("profiles"), ShellIcon::settings, true, {}});
    registry.addSubPage(QStringLiteral("logs"), [](const PageContext &context) -> QWidget * {
        return new LogsPage(context.state);
    });
}

} // namespace ovra
