#pragma once

#include <memory>

#include <QByteArray>
#include <QStringList>
#include <QTemporaryDir>

#include "app/app_controller.h"
#include "app/app_core.h"
#include "app/config_generator.h"
#include "app/app_ui.h"
#include "app/global_state.h"
#include "app/profile_source.h"
#include "app/support/recording_core_service.h"
#include "common/async.h"
#include "core/core_controller.h"
#include "core/core_event_manager.h"
#include "panel/panel_account.h"
#include "platform/secret_store.h"
#include "services/app_path.h"
#include "services/preferences.h"
#include "services/profile_extension.h"
#include "services/profile_validator.h"
#include "services/request.h"
#include "state/derived_notifiers.h"
#include "state/first_connection.h"
#include "state/notifiers.h"

namespace ovra::test {

// The program's messages during a launch: notices kept, questions answered "no".
class LaunchUi : public AppUi
{
public:
    QStringList notifiers;
    QStringList prompts;

    QCoro::Task<std::optional<bool>> showMessage(QString, QString, QString, bool) override
    {
        co_return std::optional<bool>();
    }
    void showNotifier(QString text) override { notifiers << text; }
    QCoro::Task<bool> showReloginPrompt(QString message) override
    {
        prompts << message;
        co_return false;
    }
};

// One launch of the program's account road over the scripted panel (see usePanel) and the
// stand-in core (KorvenaCore, built beside the tests): global state, controller, panel account
// and notifiers, built in the order the program builds them.
struct PanelLaunch
{
    PanelLaunch();
    ~PanelLaunch();
    PanelLaunch(const PanelLaunch &) = delete;
    PanelLaunch &operator=(const PanelLaunch &) = delete;

    // Whether the stand-in core is built (tests that launch skip without it).
    static bool coreBuilt();

    // Waits for the profile work in progress: the controller's work must not outlive the state
    // it writes to.
    void settle();
    // The sign-in page's steps: the answer's tokens stored, the state signed in, the account
    // information and then the subscription fetched.
    void signInAccount();
    // Those steps, then the subscription made the current profile and applied.
    void signIn();

    // The configuration written for the core; the current profile's file.
    QByteArray coreConfig() const;
    QByteArray currentProfile() const;

    LaunchUi ui;
    QTemporaryDir home;
    std::shared_ptr<InMemorySecretStore> secrets = std::make_shared<InMemorySecretStore>();
    CoreEventManager events;
    RecordingCoreService service;
    CoreController controller;
    CoreControllerAppCore appCore;
    CoreControllerConfigCore configCore;
    Preferences prefs;
    AppPath paths;
    Request request;
    CoreProfileValidator validator;
    ProfileExtension extension;
    ExtensionProfileSource profileSource;
    Debouncer debouncer;
    std::unique_ptr<GlobalState> state;
    std::unique_ptr<AppController> app;
    std::unique_ptr<PanelAccount> account;
    std::unique_ptr<Notifiers> notifiers;
    FirstConnectNotifier *firstConnect = nullptr;
    std::unique_ptr<DerivedNotifiers> derived;
};

} // namespace ovra::test
