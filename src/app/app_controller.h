#pragma once

#include <functional>
#include <map>
#include <optional>

#include <QObject>
#include <QSizeF>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <qcoro/qcorotask.h>

#include "app/app_account.h"
#include "common/app_log.h"
#include "common/async.h"
#include "common/debouncer.h"
#include "core/core_params.h"
#include "core/delay.h"
#include "core/external_provider.h"
#include "model/enums.h"
#include "model/log.h"
#include "model/config.h"
#include "model/profile.h"
#include "services/windows_facade.h"

namespace ovra {

class CoreRun;
class GlobalState;
class GroupSelection;
class ProfileSync;
class UpdateCheck;

// What the controller asks of the desktop around it. Each may be left empty: the step is then
// skipped (in tests, and until the shell is built).
struct AppControllerHooks
{
    // Ends the process with the code.
    std::function<void(int)> exitProcess;
    // Clears the system proxy through the plug-in, when there is one.
    std::function<QCoro::Task<>()> stopSystemProxy;
    // Brings the tray menu in line with the state.
    std::function<void()> updateTray;
    // The update manifest; none when it could not be fetched. None given: no update check.
    std::function<QCoro::Task<std::optional<Json>>()> fetchUpdateManifest;
    // Brings start at login in line with the setting.
    std::function<void(bool autoLaunch)> syncAutoLaunch;
    // Makes sure the helper service runs so TUN can be switched on: none when it already runs,
    // success when it was just installed (the core must be restarted through it), error when it
    // could not be. None given: TUN cannot be switched on.
    std::function<QCoro::Task<AuthorizeCode>()> authorizeCore;
    // Registers the receiver of install-config deep links (the link's "url" parameter).
    std::function<void(std::function<void(QString)>)> listenInstallConfigLinks;
};

// The one object through which views, managers, the tray and the account panel drive the
// running application. It runs the core's lifetime itself (start-up, start and stop of the
// proxy, applying the configuration, saving and exit); the run of the core (update loop and
// configuration set-up), the group selection, the profile sync and the update check are its
// parts (`coreRun()`, `groupSelection()`, `profileSync()`, `updateCheck()`), which live and die
// with it. Lives on the user-interface thread.
class AppController : public QObject
{
    Q_OBJECT

public:
    explicit AppController(GlobalState &state, AppControllerHooks hooks = {},
                           Debouncer &debouncer = ovra::debouncer(), QObject *parent = nullptr);

    QCoro::Task<> init();
    QCoro::Task<> updateStatus(bool isStart);
    // Toggles the proxy without waiting.
    void updateStart();
    QCoro::Task<> tryStartCore();
    QCoro::Task<> restartCore();
    void updateRunTime();
    QCoro::Task<> updateTraffic();

    // Runs the task and reports its failure to the user: as a status message when silent (or
    // when loading is shown), else as a message dialog. Gives none on failure.
    template <class T>
    QCoro::Task<std::optional<T>> safeRun(std::function<QCoro::Task<T>()> task,
                                          bool needLoading = false, bool silence = true,
                                          std::optional<QString> title = std::nullopt);
    QCoro::Task<bool> safeRunVoid(const std::function<QCoro::Task<>()> &task,
                                  bool needLoading = false, bool silence = true,
                                  std::optional<QString> title = std::nullopt);

    QCoro::Task<> savePreferences();
    void savePreferencesDebounce();
    QCoro::Task<> handleBackOrExit();
    QCoro::Task<> handleExit();

    // Makes the core load the configuration of the current profile, then refreshes the groups
    // and providers. Not silent: failures are shown as status messages.
    QCoro::Task<> applyProfile(bool silence = false);
    void applyProfileDebounce(bool silence = false);
    QCoro::Task<> setupClashConfig();
    void addCheckIpNumDebounce();
    // A change that needs a new setup: clears the delays, applies again and empties the log and
    // connection lists.
    void handleChangeProfile();

    // The parts the controller hands work to; callers take the one they need. They live as
    // long as the controller.
    CoreRun &coreRun() const { return *m_run; }
    GroupSelection &groupSelection() const { return *m_groups; }
    ProfileSync &profileSync() const { return *m_profiles; }
    UpdateCheck &updateCheck() const { return *m_updateCheck; }

    void toProfiles() { toPage(PageLabel::profiles); }

    void addLog(const Log &log);
    void updateTray();
    QCoro::Task<> updateLocalIp();
    void toPage(PageLabel label);
    void backBlock();
    void unBackBlock();
    void updateViewSize(QSizeF size);
    void updateBrightness();
    void updateVisible();

    // Runtime settings the core takes without a new setup.
    QCoro::Task<> updateClashConfig();
    void updateClashConfigDebounce();
    // Rules that keep the panel's hosts off the proxy: "DOMAIN,<host>,DIRECT" per host.
    QStringList authBypassRuleStrings() const;

private:
    enum class StartStep
    {
        // At launch: the run the settings ask for, then ready.
        initialStatus,
        // A core started again: ready, then the run that was going.
        resumeRun,
    };
    // The one start sequence of init, tryStartCore and restartCore: connect, initialise, mark
    // ready and start.
    QCoro::Task<> startCore(StartStep step);
    QCoro::Task<> _handlePreference();
    QCoro::Task<> _connectCore();
    QCoro::Task<> _initCore();
    QCoro::Task<> _initStatus();
    QCoro::Task<> _applyProfile();
    QCoro::Task<> _setupClashConfig();
    QCoro::Task<> _updateClashConfig();
    // Settles whether TUN may be on and records it as in force; none when the core is being
    // restarted through the helper service instead.
    QCoro::Task<std::optional<bool>> _requestAdmin(bool wanted);
    void exitProcess(int code);

    GlobalState &m_state;
    AppControllerHooks m_hooks;
    Debouncer &m_debouncer;

    bool m_exiting = false;
    // The configuration setup under way; the next one waits for it.
    std::optional<Completer<bool>> m_setupRunning;
    // The parts the controller hands work to: children of this object.
    CoreRun *m_run;
    GroupSelection *m_groups;
    ProfileSync *m_profiles;
    UpdateCheck *m_updateCheck;
};

QString safeRunErrorText(const std::exception_ptr &error);

// Fills the hooks the process-wide services serve: the update manifest and the helper-service
// authorisation for TUN.
void addProcessServiceHooks(AppControllerHooks &hooks);

// The settings the core takes while running, from the patch, with TUN as sent.
UpdateParams runtimeUpdateParams(const Config &config);
UpdateParams runtimeUpdateParams(const ClashConfig &patch, RouteMode routeMode);

// The host of a URL text; a text without "://" is taken as a host; none for an empty or
// unparsable text.
std::optional<QString> hostOf(const QString &text);

template <class T>
QCoro::Task<std::optional<T>> AppController::safeRun(std::function<QCoro::Task<T>()> task,
                                                     bool needLoading, bool silence,
                                                     std::optional<QString> title)
{
    std::optional<T> result;
    // Named: g++ 12 may destroy a lambda temporary of a co_await expression twice.
    std::function<QCoro::Task<>()> run = [&result, task = std::move(task)]() -> QCoro::Task<> {
        result.emplace(co_await task());
    };
    const bool ok = co_await safeRunVoid(run, needLoading, silence, std::move(title));
    if (!ok)
        co_return std::nullopt;
    co_return result;
}

} // namespace ovra
