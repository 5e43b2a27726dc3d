/*
 * Passes the boot context straight on to startApplication and returns its owner.
 */
#include "ui/shell/root_view.h"

#include "ui/shell/application.h"

namespace ovra {

std::unique_ptr<QObject> startRootView(RootViewContext context)
{
    return startApplication(std::move(context));
}

} // namespace ovra
