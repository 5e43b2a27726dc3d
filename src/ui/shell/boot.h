#pragma once

#include <functional>
#include <memory>

#include <QObject>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

class QApplication;

namespace ovra {

class GlobalState;
class Notifiers;

// The boot sequence's steps, each replaceable so a test can run the sequence on a temporary home
// with its own settings store.
struct BootSteps
{
    // The system's major version.
    std::function<int()> osVersion;
    // The global state's first start-up step (settings, migrations, locale).
    std::function<QCoro::Task<>(int version)> initApp;
    // The window start-up that needs no window: the URL schemes.
    std::function<void()> registerSchemes;
    std::function<void()> installHttpOverrides;
    // Starts the views (the root view); throws when it cannot.
    std::function<void()> runApp;
    // Backs up and resets a corrupt settings store; true when it was reset.
    std::function<QCoro::Task<bool>()> resetCorruptPreferences;
    // Replaces the interface by the boot-failure window.
    std::function<void(const QString &errorText, bool settingsReset)> showBootFailure;
};

// Runs the steps in order, logging each to the start-up log. On any failure it logs "FATAL:
// <error>" with what is known of where it happened, resets the settings when they are corrupt,
// and shows the boot-failure window. Never throws; true when the views started.
QCoro::Task<bool> runBootSequence(BootSteps steps);

// Shows the boot-failure window over nothing else; closing it ends the event loop, so the
// process lets go of its lock and the user can start the program again.
void showBootFailureWindow(const QString &errorText, bool settingsReset);

// The program's entry once the application object exists: takes the single-instance lock (a
// later start hands its links to the running one and ends with 0 before anything else), then
// runs the boot sequence over the process-wide services and the event loop. Answers the exit
// code.
int bootApplication(QApplication &app);

// The process-wide store over the process-wide services (the core link, the settings store, the
// profile downloads), created on first use.
GlobalState &globalState();
// The process-wide notifiers over `globalState()`, created on first use.
Notifiers &processNotifiers();

// The headless entry over the process-wide store and the system's version number (see
// runHeadlessService). A host process may call it by name; the program's own start-up never does.
QCoro::Task<> _service();

} // namespace ovra
