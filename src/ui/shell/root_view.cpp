#include "ui/shell/root_view.h"

#include "services/boot_log.h"

namespace ovra {

// The views are created by the main window's code; until it is wired in, the program has
// nothing to show and says so in the start-up log.
std::unique_ptr<QObject> startRootView(RootViewContext context)
{
    Q_UNUSED(context)
    bootLog(QStringLiteral("no root view to start"));
    return nullptr;
}

} // namespace ovra
