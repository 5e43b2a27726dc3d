#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include "app/app_state.h"
#include "app/package_info.h"
#include "app/setup_state.h"
#include "model/clash_config.h"
#include "model/config.h"

namespace ovra {

class AppController;
class AppCore;
class ConfigCore;
class Preferences;
class ProfileSource;

// The accent colour the theme falls back on when the platform gives none.
inline constexpr quint32 kFallbackAccentColor = 0xFFD8C0C3u;

// What the global state works with; the program gives the process-wide services, tests give
// fakes and a settings store in a temporary folder.
struct GlobalStateServices
{
    Preferences *preferences = nullptr;
    AppCore *core = nullptr;
    // The core the configuration generator asks; may be none when setupConfig is not used.
    ConfigCore *configCore = nullptr;
    QString profilesPath;
    QString providersRootPath;
    QString configFilePath;
    // The settings file, deleted when the user agrees after the store could not be opened.
    QString settingsFilePath;
    std::function<PackageInfo()> packageInfo;
    // Downloads and stores profile files; none: profiles cannot be downloaded.
    ProfileSource *profileSource = nullptr;
    // The window start-up (single instance, URL schemes, geometry); none: nothing to do.
    std::function<QCoro::Task<>(const Config &)> initWindow;
};

// The desktop's light or dark choice now (the platform's appearance facility).
PlatformBrightness platformBrightness();

// The single process-wide store: the persisted configuration and the runtime state, the start
// time of the proxy's run, the sign-in state and the setup state last applied to the core. What
// runs the core (the update loop, the set-up of its configuration) is the controller's part
// `CoreRun`; the store calls no controller. Lives on the user-interface thread for the life of
// the process.
class GlobalState : public QObject
{
    Q_OBJECT

public:
    explicit GlobalState(GlobalStateServices services, QObject *parent = nullptr);
    ~GlobalState() override;

    Config config;
    AppState appState;
    PackageInfo packageInfo;
    std::optional<QString> expectedHelperReply;
    std::optional<QDateTime> startTime;
    bool coreRestarting = false;
    bool isService = false;
    bool isLoggedIn = false;
    std::optional<QString> accessToken;
    QString apiBaseUrl;
    std::optional<SetupState> lastSetupState;
    // The locale chosen at start-up ("zh_CN"); empty for the platform's.
    QString localeName;

    // Builds the runtime state, loads the settings, initialises the window and starts pruning
    // orphaned profile files without waiting. Throws what init throws.
    QCoro::Task<> initApp(int version);
    // Loads and migrates the stored configuration and the sign-in state. Throws
    // CorruptPreferencesException when the stored configuration cannot be read.
    QCoro::Task<> init();
    QCoro::Task<> migrateOldData();
    // Deletes, through the core, profile files and provider folders of ids no profile has.
    QCoro::Task<> pruneOrphanedProfiles();

    bool isStart() const;
    QString ua() const;

    QCoro::Task<std::optional<bool>> showMessage(QString message, QString title = {},
                                                 QString confirmText = {}, bool cancelable = true);
    void showNotifier(const QString &text);

    void login(const QString &token);
    void logout();

    SetupState getSetupState(const std::optional<QString> &profileId) const;

    // The controller that serves views, managers and the panel at the time, as the root view
    // registers it; none before and after. The store only holds it and never calls it.
    AppController *appController() const;
    void setAppController(AppController *controller);

    AppCore &core() const { return *m_services.core; }
    Preferences &preferences() const { return *m_services.preferences; }
    const GlobalStateServices &services() const { return m_services; }

    // Tells the state layer that `config` or `appState` was written. Whoever writes either store
    // calls this once after the write (one call may cover several fields); the state layer's
    // notifiers then compare their field with what they last saw and signal only on a change.
    void notifyChanged() { emit changed(); }

    // Shows or hides the busy indicator. The view layer may take the requests over (it keeps a
    // shown indicator up for a minimum time); else the flag is written at once.
    void setLoading(bool loading);
    void setLoadingSink(std::function<void(bool)> sink) { m_loadingSink = std::move(sink); }

signals:
    // The observable signed-in flag.
    void loginStateChanged(bool loggedIn);
    // The user signed out (logout); what the account keeps of the session goes with it.
    void signedOut();
    // `config` or `appState` was written; see notifyChanged.
    void changed();

private:
    std::function<void(bool)> m_loadingSink;
    void setLoginState(bool loggedIn);

    GlobalStateServices m_services;
    QPointer<AppController> m_appController;
};

// The fixed answer the helper service gives to its ping.
QString expectedHelperReplyValue();

} // namespace ovra
