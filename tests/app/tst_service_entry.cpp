#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "app/app_core.h"
#include "app/config_generator.h"
#include "app/core_run.h"
#include "app/global_state.h"
#include "app/service_entry.h"
#include "core/core_controller.h"
#include "core/core_event_manager.h"
#include "core/core_service.h"
#include "platform/secret_store.h"
#include "services/preferences.h"
#include "support/app_fakes.h"
#include "support/await_task.h"
#include "support/recording_core_service.h"
#include "support/test_support.h"

// The headless entry against the stand-in core: settings loaded, core started and initialised,
// the current profile applied with TUN off and the listeners started; a corrupt settings file
// stops it before the core is touched.

using namespace ovra;
using namespace ovra::test;

namespace {

// One home folder with the stand-in core behind a global state.
struct Harness
{
    QTemporaryDir home;
    CoreEventManager events;
    RecordingCoreService service{events};
    CoreController controller{service, std::make_shared<HomeDirCorePaths>(home.path())};
    CoreControllerAppCore appCore{controller};
    CoreControllerConfigCore configCore{controller};
    // Made with the first state, so a test can write the settings file before it is read.
    std::unique_ptr<Preferences> prefs;
    std::unique_ptr<GlobalState> state;
    std::unique_ptr<CoreRun> run;

    Harness()
    {
        service.setCorePath(QDir(binDir()).filePath("KorvenaCore"));
        controller.setAssetsDir(dataPath(QStringLiteral("../../assets")));
    }

    void makeState()
    {
        if (!prefs)
            prefs = std::make_unique<Preferences>(home.filePath("shared_preferences.json"),
                                                  std::make_shared<InMemorySecretStore>());
        GlobalStateServices services;
        services.preferences = prefs.get();
        services.core = &appCore;
        services.configCore = &configCore;
        services.profilesPath = home.filePath("profiles");
        services.providersRootPath = home.filePath("profiles/providers");
        services.configFilePath = home.filePath("config.yaml");
        services.settingsFilePath = home.filePath("shared_preferences.json");
        run.reset();
        state = std::make_unique<GlobalState>(services);
        run = std::make_unique<CoreRun>(*state);
    }
};

} // namespace

class TstServiceEntry : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (!QFile::exists(QDir(binDir()).filePath("KorvenaCore")))
            QSKIP("the stand-in core is not built");
    }

    void runsTheCurrentProfileWithTunOff()
    {
        ScopedTimeScale scale(0.05);
        Harness h;
        // A stored configuration with one profile and TUN on.
        {
            h.makeState();
            awaitTask(h.state->init());
            QDir().mkpath(h.home.filePath("profiles"));
            QFile file(h.home.filePath("profiles/1.yaml"));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(kStandinProfile);
            file.close();
            Profile profile;
            profile.id = "1";
            h.state->config.profiles = {profile};
            h.state->config.currentProfileId = "1";
            h.state->config.patchClashConfig.tun.enable = true;
            awaitTask(h.prefs->saveConfig(h.state->config));
        }
        h.makeState();

        awaitTask(runHeadlessService(*h.run, 10));
        QVERIFY(h.state->isService);
        QTRY_VERIFY(h.service.methods.contains("startListener"));
        QTRY_VERIFY(h.state->isStart());

        // The listeners are asked for as soon as the configuration request has begun, so only
        // the order of the configuration steps themselves is fixed.
        const QStringList &m = h.service.methods;
        QCOMPARE(m.value(0), QStringLiteral("initClash"));
        QVERIFY(m.indexOf("getConfig") > 0);
        // The configuration request is encoded on a worker, so it may reach the core after the
        // listeners.
        QTRY_VERIFY(m.contains("setupConfig"));
        QVERIFY(m.indexOf("setupConfig") > m.indexOf("getConfig"));
        QFile config(h.home.filePath("config.yaml"));
        QVERIFY(config.open(QIODevice::ReadOnly));
        const QByteArray yaml = config.readAll();
        QVERIFY(yaml.contains("MATCH,Proxy"));
        const qsizetype tun = yaml.indexOf("\ntun:\n");
        QVERIFY2(tun >= 0, yaml.constData());
        QVERIFY2(yaml.mid(tun, 40).contains("enable: false"), yaml.mid(tun, 40).constData());
        // The stored setting itself is left as it was.
        QVERIFY(h.state->config.patchClashConfig.tun.enable);

        awaitTask(h.run->handleStop());
        awaitTask(h.service.shutdown());
    }

    void corruptSettingsStopBeforeTheCore()
    {
        Harness h;
        QFile file(h.home.filePath("shared_preferences.json"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("{\"config\":\"[1,2,3]\"}");
        file.close();
        h.makeState();

        awaitTask(runHeadlessService(*h.run, 10));
        QVERIFY(h.service.methods.isEmpty());
        QVERIFY(!h.state->isStart());
    }
};

QTEST_GUILESS_MAIN(TstServiceEntry)
#include "tst_service_entry.moc"
