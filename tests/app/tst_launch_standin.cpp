/*
 * Runs the whole AppController::init() launch against a real core executable found in binDir and
 * started through RecordingCoreService. Preferences, profiles and the generated config.yaml all
 * live in a temporary home. One profile file is written and made current before app.init(). The
 * test then checks the exact order of core calls, that the core is connected but has no run time,
 * that no notifier was shown, that the groups come from the profile, and that config.yaml exists.
 * initTestCase skips every test when the executable is absent.
 */
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "app/app_controller.h"
#include "app/app_core.h"
#include "app/config_generator.h"
#include "app/global_state.h"
#include "core/core_controller.h"
#include "core/core_event_manager.h"
#include "core/core_service.h"
#include "platform/secret_store.h"
#include "services/preferences.h"
#include "support/app_fakes.h"
#include "support/await_task.h"
#include "support/recording_core_service.h"
#include "support/test_support.h"

// The launch sequence with auto-run off, driven against the stand-in core (KorvenaCore, built
// beside the tests' executables) started as a child process.

using namespace ovra;
using namespace ovra::test;

class TstLaunchStandin : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (!QFile::exists(QDir(binDir()).filePath("KorvenaCore")))
            QSKIP("the stand-in core is not built");
    }

    void launchWithAutoRunOff()
    {
        // Scales time by 0.05 while the launch runs.
        ScopedTimeScale scale(0.05);
        RecordingAppUi ui;
        QTemporaryDir home;
        CoreEventManager events;
        RecordingCoreService service(events);
        service.setCorePath(QDir(binDir()).filePath("KorvenaCore"));
        CoreController controller(service, std::make_shared<HomeDirCorePaths>(home.path()));
        controller.setAssetsDir(dataPath(QStringLiteral("../../assets")));
        CoreControllerAppCore appCore(controller);
        CoreControllerConfigCore configCore(controller);
        Preferences prefs(home.filePath("shared_preferences.json"),
                          std::make_shared<InMemorySecretStore>());

        GlobalStateServices services;
        services.preferences = &prefs;
        services.core = &appCore;
        services.configCore = &configCore;
        services.profilesPath = home.filePath("profiles");
        services.providersRootPath = home.filePath("profiles/providers");
        services.configFilePath = home.filePath("config.yaml");
        services.settingsFilePath = home.filePath("shared_preferences.json");
        GlobalState state(services);
        // init() runs on the empty home first, so the profile below is added to a config that
        // already exists.
        awaitTask(state.init());
        QDir().mkpath(home.filePath("profiles"));
        QFile file(home.filePath("profiles/1.yaml"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(kStandinProfile);
        file.close();
        Profile profile;
        profile.id = "1";
        state.config.profiles = {profile};
        state.config.currentProfileId = "1";
        state.appState.version = 10;

        Debouncer debouncer;
        AppControllerHooks hooks;
        // exitProcess does nothing, so no path through the launch can end the test process.
        hooks.exitProcess = [](int) {};
        AppController app(state, hooks, debouncer);
        state.setAppController(&app);
        awaitTask(app.init());

        // The list ends with stopListener and resetTraffic and contains no startListener. That is
        // why runTime stays empty while coreStatus is connected.
        QCOMPARE(service.methods,
                 (QStringList{"getIsInit", "initClash", "getConfig", "setupConfig", "getProxies",
                              "getExternalProviders", "stopListener", "resetTraffic"}));
        QVERIFY(state.appState.isInit);
        QCOMPARE(state.appState.coreStatus, CoreStatus::connected);
        QVERIFY(!state.appState.runTime);
        QVERIFY(ui.notifiers.isEmpty());
        QStringList groups;
        for (const Group &group : state.appState.groups)
            groups << group.name;
        QCOMPARE(groups, (QStringList{"GLOBAL", "Proxy"}));
        QVERIFY(QFile::exists(home.filePath("config.yaml")));

        // Shuts the core child process down so it does not outlive the test.
        awaitTask(service.shutdown());
    }
};

QTEST_GUILESS_MAIN(TstLaunchStandin)
#include "tst_launch_standin.moc"
