#pragma once

#include <functional>
#include <memory>

#include <QObject>
#include <QString>

#include "app/app_controller.h"

namespace ovra {

class GlobalState;
class Notifiers;

// What the boot sequence hands to the views once the global state is initialised.
struct RootViewContext
{
    GlobalState &state;
    // The notifiers over `state` that every screen shares.
    Notifiers &notifiers;
    // The controller's desktop hooks this layer fills: exit, clearing the system proxy and
    // start at login. The views add their own (tray, update check ...).
    AppControllerHooks hooks;
    // Registers the receiver of install-config deep links (the link's "url" parameter, only
    // http and https addresses). Links opened before the receiver is there (on this start's
    // command line, or handed over by a later start) wait for it.
    std::function<void(std::function<void(QString)>)> listenInstallConfigLinks;
};

// Creates the root view: the main window (hidden), its managers, the tray and the home page,
// and arms the controller's start-up. The returned object owns them for the life of the
// process; none when there are no views to start. Throws when the views cannot be made; the
// boot sequence then shows the boot-failure window.
std::unique_ptr<QObject> startRootView(RootViewContext context);

} // namespace ovra
