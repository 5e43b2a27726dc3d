/*
 * Adds the proxies page to the shell's page registry; its factory lambda makes a new
 * ui::ProxiesView from the given page context on each call.
 */
#include "ui/proxies/proxies_pages.h"

#include "ui/proxies/proxies_view.h"
#include "ui/shell/page_registry.h"

namespace ovra {

void registerProxiesPages(PageRegistry &registry, const PageContext &)
{
    registry.add({PageLabel::proxies, QStringLiteral("proxies"), ShellIcon::article, true,
                  [](const PageContext &context) -> QWidget * {
                      return new ui::ProxiesView(context);
                  }});
}

} // namespace ovra
