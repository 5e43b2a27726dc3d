#pragma once

#include <functional>
#include <map>
#include <optional>

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <qcoro/qcorotask.h>

#include "common/app_log.h"
#include "common/debouncer.h"
#include "core/delay.h"
#include "core/external_provider.h"
#include "model/enums.h"
#include "model/profile.h"

namespace ovra {

class GlobalState;

// What the controller asks of the desktop around it. Each may be left empty: the step is then
// skipped (in tests, and until the shell is built).
struct AppControllerHooks
{
    // Ends the process with the code.
    std::function<void(int)> exitProcess;
    // Clears the system proxy through the plug-in, when there is one.
    std::function<QCoro::Task<>()> stopSystemProxy;
    // Start-up steps of the tray, the profile auto-update, the update check and start at login.
    std::function<void()> updateTray;
    std::function<void()> autoUpdateProfiles;
    std::function<QCoro::Task<>()> autoCheckUpdate;
    std::function<void(bool autoLaunch)> syncAutoLaunch;
    // Whether TUN may be switched on (the helper service runs); none: it may not.
    std::function<QCoro::Task<bool>()> mayEnableTun;
    // Clears the account panel's user information and subscription.
    std::function<void()> clearUserSession;
};

// The one object through which views, managers, the tray and the account panel drive the
// running application: start-up, start and stop of the proxy, applying the configuration,
// saving and exit. Lives on the user-interface thread.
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

    // Groups, proxies and delays.
    QCoro::Task<> updateGroups();
    void updateGroupsDebounce();
    std::optional<QString> getCurrentGroupName() const;
    void updateCurrentGroupName(const QString &groupName);
    void updateCurrentSelectedMap(const QString &groupName, const QString &proxyName);
    void updateCurrentUnfoldSet(const OrderedSet<QString> &unfoldSet);
    // Sends the choice once the choices in that group have stopped for the debounce time;
    // choices in other groups have their own countdown, so each group's last choice is sent.
    void changeProxyDebounce(const QString &groupName, const QString &proxyName);
    QCoro::Task<> changeProxy(QString groupName, QString proxyName);
    void changeMode(Mode mode);
    void updateMode();
    void setDelay(const Delay &delay);
    QString getRealTestUrl(const QString &url) const;
    int addSortNum();
    QCoro::Task<> updateProviders();
    void setProvider(const ExternalProvider &provider);
    void updateTun();
    void updateSystemProxy();
    void updateAutoLaunch();

    // Forgets the signed-in user's session data held by the controller.
    void clearUserSession();

    bool reloginPromptShown = false;

private:
    QCoro::Task<> _handlePreference();
    QCoro::Task<> _connectCore();
    QCoro::Task<> _initCore();
    QCoro::Task<> _initStatus();
    QCoro::Task<> _applyProfile();
    QCoro::Task<> _setupClashConfig();
    void reportFailure(const std::optional<QString> &title, const QString &error, bool silence);
    void exitProcess(int code);

    GlobalState &m_state;
    AppControllerHooks m_hooks;
    Debouncer &m_debouncer;
    void setProfile(const Profile &profile);
    QCoro::Task<> changeProxyAndRefresh(QString groupName, QString proxyName);

    bool m_exiting = false;
    // One countdown per group for the proxy changes.
    std::map<QString, QTimer *> m_changeProxyTimers;
};

QString safeRunErrorText(const std::exception_ptr &error);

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
