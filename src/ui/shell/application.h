#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <qcoro/qcorotask.h>

#include "app/app_account.h"
#include "app/app_controller.h"
#include "ui/shell/locale_manager.h"
#include "ui/shell/main_window.h"
#include "ui/shell/shell_ui.h"

namespace ovra {

class Loading;
class Notifiers;
class PageRegistry;
class PanelAccount;
class SharedState;

class GlobalState;
class Tray;
struct RootViewContext;

// What the root view is given by the program's entry.
struct ApplicationServices
{
    // The controller's desktop hooks (exit, tray, start at login, deep links ...).
    AppControllerHooks hooks;
    ShellServices shell;
    // Starts the account panel's choice of API base URL (not awaited).
    std::function<void()> initializePanel;
    // Loads the stored subscription of the account panel.
    std::function<QCoro::Task<>()> loadSubscription;
    // Whether the first connection is syncing the subscription (profile updates wait then).
    std::function<bool()> isFirstConnectSyncing;
    // The process-wide notifiers over the store; none: the application makes its own.
    Notifiers *notifiers = nullptr;
    // The account the account pages serve; none: they show nothing.
    PanelAccount *account = nullptr;
};

// The root of the program's views: creates the controller and the main window, runs the
// controller's start-up after the first frame, updates the profiles every 20 minutes, and shows
// the re-login, plan and sign-in prompts that apply.
class Application : public QObject
{
public:
    Application(GlobalState &state, ApplicationServices services, QObject *parent = nullptr);
    ~Application() override;

    MainWindow *window() const { return m_window.get(); }
    AppController *controller() const { return m_controller.get(); }
    bool isReady() const { return m_ready; }
    bool planReminderShown() const { return m_planReminderShown; }
    bool signInReminderShown() const { return m_signInReminderShown; }
    QTimer &autoUpdateTimer() { return m_autoUpdate; }
    Tray *tray() const { return m_tray.get(); }
    PageRegistry &pages() const { return *m_pages; }

    // A new subscription state of the account panel: schedules the plan reminder.
    void onSubscriptionChanged(std::optional<AccountSubscription> subscription);
    // A new profile list: runs the profile check.
    void checkProfiles();

private:
    void build();
    // Takes back what this view handed to process-wide parts.
    void unregister();
    QCoro::Task<> startAfterFirstFrame();
    QCoro::Task<> loadStoredSubscription();
    QCoro::Task<> runAutoUpdate();
    void flushPlanReminder();
    void showPlanReminder(const AccountSubscription &subscription);
    void showSignInReminder();
    void makeTray();

    GlobalState &m_state;
    ApplicationServices m_services;
    QTimer m_autoUpdate;
    bool m_signInReminderShown = false;
    bool m_planReminderShown = false;
    bool m_ready = false;
    std::optional<AccountSubscription> m_pendingSubscription;
    std::unique_ptr<AppController> m_controller;
    // Built once and shared by every screen; outlives the window.
    std::unique_ptr<SharedState> m_shared;
    std::unique_ptr<PageRegistry> m_pages;
    std::unique_ptr<LocaleManager> m_locale;
    // Keeps a shown busy indicator up for its minimum time.
    std::unique_ptr<Loading> m_loading;
    std::unique_ptr<MainWindow> m_window;
    ShellUi m_ui;
    std::unique_ptr<Tray> m_tray;
    std::function<void()> m_updateTray;
    int m_profileCount = -1;
};

// The root view over the process-wide services: the boot sequence's hook-up.
std::unique_ptr<QObject> startApplication(RootViewContext context);

} // namespace ovra
