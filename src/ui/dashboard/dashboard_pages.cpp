#include "ui/dashboard/dashboard_pages.h"

#include "ui/dashboard/dashboard_view.h"
#include "ui/shell/page_registry.h"

namespace ovra {

void registerDashboardPages(PageRegistry &registry, const PageContext &)
{
    // Built anew each time it shows: its widgets start from the current figures.
    registry.add(
        {PageLabel::dashboard, QStringLiteral("dashboard"), ShellIcon::dashboard, false,
         [](const PageContext &context) -> QWidget * { return new ui::DashboardView(context); }});
}

} // namespace ovra
