#include "ui/panel/panel_pages.h"

#include "ui/shell/page_registry.h"

namespace ovra {

void registerPanelPages(PageRegistry &registry, const PageContext &)
{
    registry.add({PageLabel::purchase, QStringLiteral("purchase"), ShellIcon::giftCard, true, {}});
    registry.add({PageLabel::referer, QStringLiteral("referer"), ShellIcon::yuan, true, {}});
    registry.add({PageLabel::userInfo, QStringLiteral("userInfo"), ShellIcon::people, true, {}});
}

} // namespace ovra
