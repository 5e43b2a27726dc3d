/*
 * AppController cases run on a fresh RunningApp each, so no state carries from one case to the
 * next. Each case also runs under a ScopedTimeScale of 0.01 that init creates and cleanup drops.
 * The fakes' records are the evidence: core call counts, queued authorisation answers, shown
 * notifiers and dialogs, and the config.yaml written to the fixture's folder. Data-driven cases
 * take their rows from the matching _data method. Update-check rows hold their manifests as JSON
 * text, because the column type is std::string.
 */
#include <QFile>
#include <QTest>

#include "app/app_controller.h"
#include "app/update_check.h"
#include "app/global_state.h"
#include "services/deployment_settings.h"
#include "support/app_fakes.h"
#include "support/await_task.h"
#include "support/scoped_language.h"
#include "support/test_support.h"

// Applying the settings to the core (TUN authorisation, runtime updates, panel-host rules, a
// missing profile file) and the update check with the remaining small operations.

using namespace ovra;
using namespace ovra::test;

// Needed so these types can serve as QTest data columns read back by QFETCH.
Q_DECLARE_METATYPE(AuthorizeCode)
Q_DECLARE_METATYPE(std::optional<bool>)
Q_DECLARE_METATYPE(std::string)

namespace {

// An unreadable or missing file gives an empty array, so `contains` checks on it fail instead of
// erroring.
QByteArray configYaml(RunningApp &app)
{
    QFile file(app.fx.dir.filePath(QStringLiteral("config.yaml")));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Builds the shape that FakeAppAccount::windowsRelease reads: platforms, then windows, then the
// entry.
Json manifestWith(const Json &windows)
{
    return Json{{"platforms", Json{{"windows", windows}}}};
}

// Of these fields, the fake account reads only version, releaseNotes and downloadUrl.
Json release(const std::string &version, const std::string &url = "https://dl.example/o.exe")
{
    return Json{{"buildNumber", 5},         {"version", version},    {"downloadUrl", url},
                {"size", "1 MB"},           {"releaseNotes", "notes"}, {"hash", "h"}};
}

} // namespace

class TstAppApply : public QObject
{
    Q_OBJECT

private slots:
    void init() { m_scale.emplace(0.01); }
    void cleanup() { m_scale.reset(); }

    // wanted is the user's TUN setting; answers are the queued authorisation results; asked and
    // restarts are the expected authorisation calls and core shutdowns; realTun is the TUN state
    // expected to take effect.
    void tunOn_data()
    {
        QTest::addColumn<bool>("wanted");
        QTest::addColumn<QList<AuthorizeCode>>("answers");
        QTest::addColumn<int>("asked");
        QTest::addColumn<int>("restarts");
        QTest::addColumn<bool>("realTun");

        QTest::newRow("helper already runs")
            << true << QList<AuthorizeCode>{AuthorizeCode::none} << 1 << 0 << true;
        // Trace: success restarts the core, so it is shut down once and preloaded twice; the
        // second authorisation answers none and TUN goes on.
        QTest::newRow("installed: restart, then on")
            << true << QList<AuthorizeCode>{AuthorizeCode::success, AuthorizeCode::none} << 2 << 1
            << true;
        QTest::newRow("elevation declined")
            << true << QList<AuthorizeCode>{AuthorizeCode::error} << 1 << 0 << false;
        QTest::newRow("off: nothing asked") << false << QList<AuthorizeCode>{} << 0 << 0 << false;
    }

    void tunOn()
    {
        QFETCH(bool, wanted);
        QFETCH(QList<AuthorizeCode>, answers);
        QFETCH(int, asked);
        QFETCH(int, restarts);
        QFETCH(bool, realTun);

        RunningApp app;
        app.addProfile("1");
        app.state->config.patchClashConfig.tun.enable = wanted;
        app.authorizeAnswers = answers;
        awaitTask(app.controller->init());
        QCOMPARE(app.authorizeCalls, asked);
        QCOMPARE(app.fx.core.count("shutdown"), restarts);
        QCOMPARE(app.fx.core.count("preload"), 1 + restarts);
        // One setup: an apply interrupted by the restart stops before it.
        QCOMPARE(app.fx.core.count("setupConfig"), 1);
        QCOMPARE(app.state->appState.realTunEnable, realTun);
        QVERIFY(app.ui.notifiers.isEmpty());
        // The generated file carries the TUN state that took effect, not the user's setting.
        QVERIFY(configYaml(app).contains(realTun ? "tun:\n  enable: true"
                                                 : "tun:\n  enable: false"));
        // The TUN setting itself stays as the user set it.
        QCOMPARE(app.state->config.patchClashConfig.tun.enable, wanted);
    }

    // The first update takes the queued error, so TUN is sent as off. The queue is then empty, so
    // the second update gets none and sends TUN on.
    void runtimeUpdateSendsTheRealTunFlag()
    {
        RunningApp app;
        app.state->config.patchClashConfig.tun.enable = true;
        app.state->config.patchClashConfig.mode = Mode::global;
        app.authorizeAnswers = {AuthorizeCode::error};
        awaitTask(app.controller->updateClashConfig());
        QCOMPARE(app.fx.core.updates.size(), 1);
        QVERIFY(!app.fx.core.updates[0].tun.enable);
        QCOMPARE(app.fx.core.updates[0].mode, Mode::global);

        // Asked again on the next update; now the helper runs.
        awaitTask(app.controller->updateClashConfig());
        QCOMPARE(app.authorizeCalls, 2);
        QVERIFY(app.fx.core.updates[1].tun.enable);
        // Switching off asks nothing.
        app.state->config.patchClashConfig.tun.enable = false;
        awaitTask(app.controller->updateClashConfig());
        QCOMPARE(app.authorizeCalls, 2);
        QVERIFY(!app.fx.core.updates[2].tun.enable);
        QVERIFY(!app.state->appState.realTunEnable);
    }

    void runtimeUpdateErrorIsShown()
    {
        RunningApp app;
        // A non-empty answer from updateConfig is the error text expected as the only notifier,
        // with loading cleared afterwards.
        app.fx.core.updateAnswer = "port in use";
        awaitTask(app.controller->updateClashConfig());
        QCOMPARE(app.ui.notifiers, QStringList{"port in use"});
        QVERIFY(!app.state->appState.loading);
    }

    void runtimeUpdatesAreDebounced()
    {
        RunningApp app;
        for (int i = 0; i < 5; ++i)
            app.controller->updateClashConfigDebounce();
        // Five calls in a row give a single update; the extra wait checks that no trailing second
        // update follows.
        QTRY_COMPARE(app.fx.core.count("updateConfig"), 1);
        QTest::qWait(30);
        QCOMPARE(app.fx.core.count("updateConfig"), 1);
    }

    void bypassRules_data()
    {
        QTest::addColumn<QString>("apiBaseUrl");
        QTest::addColumn<QStringList>("rules");

        const QStringList builtIn{"DOMAIN,api.a.example,DIRECT", "DOMAIN,api.b.example,DIRECT"};
        QTest::newRow("chosen is a built-in one") << "https://api.a.example" << builtIn;
        QTest::newRow("chosen elsewhere")
            << "https://panel.c.example/base" << builtIn + QStringList{"DOMAIN,panel.c.example,DIRECT"};
        QTest::newRow("a bare host") << "panel.d.example"
                                     << builtIn + QStringList{"DOMAIN,panel.d.example,DIRECT"};
        QTest::newRow("empty") << "" << builtIn;
        QTest::newRow("unparsable") << "https://exa mple.com" << builtIn;
        // A comma in the host would inject a second rule, so no extra rule is expected.
        QTest::newRow("rule syntax in a bare host") << "x.example,MATCH" << builtIn;
    }

    void bypassRules()
    {
        QFETCH(QString, apiBaseUrl);
        QFETCH(QStringList, rules);

        // Installed before RunningApp is built, so the controller is made under these settings.
        DeploymentSettings settings;
        settings.panelBaseUrl = "https://api.a.example";
        settings.panelFallbackUrl = "https://api.b.example:8443/v";
        ovra::test::setDeploymentSettings(settings);
        RunningApp app;
        app.state->apiBaseUrl = apiBaseUrl;
        QCOMPARE(app.controller->authBypassRuleStrings(), rules);
        ovra::test::resetDeploymentSettings();
    }

    void bypassRulesLeadTheGeneratedRules()
    {
        RunningApp app;
        app.addProfile("1");
        app.state->apiBaseUrl = "https://panel.e.example";
        awaitTask(app.controller->applyProfile());
        const QByteArray yaml = configYaml(app);
        QByteArray expected = "rules:\n";
        for (const QString &rule : app.controller->authBypassRuleStrings())
            expected += "  - \"" + rule.toUtf8() + "\"\n";
        QVERIFY(expected.contains("DOMAIN,panel.e.example,DIRECT"));
        QVERIFY2(yaml.contains(expected), yaml.constData());
    }

    void missingProfileFileIsDownloadedFirst()
    {
        RunningApp app;
        const Profile profile = app.addProfile("1", "https://example.test/1.yaml");
        awaitTask(app.controller->applyProfile());
        // The missing profile file is first checked through checkAndUpdate with the profile id,
        // then set up once.
        QCOMPARE(app.fx.profiles.checks, QStringList{"1"});
        QCOMPARE(app.fx.core.count("setupConfig"), 1);

        // The download fails: shown, no setup, groups and providers still read.
        app.fx.profiles.failures.insert(profile.url, "HTTP 500");
        // Cleared so the counts below cover only the second apply.
        app.fx.core.calls.clear();
        awaitTask(app.controller->applyProfile());
        QCOMPARE(app.ui.notifiers, QStringList{"HTTP 500"});
        QCOMPARE(app.fx.core.count("setupConfig"), 0);
        QVERIFY(app.fx.core.calls.contains("getProxies"));
        QVERIFY(app.fx.core.calls.contains("getExternalProviders"));
    }

    void controllerReplacedWhileApplying()
    {
        RunningApp app;
        app.addProfile("1", "https://example.test/1.yaml");
        app.fx.profiles.holdChecks = true;
        // The held check parks the apply after it has set loading, which gives the test time to
        // drop the controller.
        QCoro::Task<> apply = app.controller->applyProfile();
        QTRY_COMPARE(app.fx.profiles.checks.size(), 1);
        QVERIFY(app.state->appState.loading);
        // The root view drops the controller while the setup waits.
        app.controller.reset();
        app.fx.core.calls.clear();
        app.fx.profiles.release();
        // The apply task outlives the controller; once released it must finish without any core
        // calls and with loading cleared.
        awaitTask(std::move(apply));
        QVERIFY(!app.fx.core.calls.contains("setupConfig"));
        QVERIFY(!app.fx.core.calls.contains("getProxies"));
        QVERIFY(!app.fx.core.calls.contains("getExternalProviders"));
        QVERIFY(!app.state->appState.loading);
    }

    // A profile switched while the previous setup is still under way: the second setup waits,
    // so the core ends on the profile switched to, whichever worker would have finished first.
    void setupsRunOneAtATime()
    {
        RunningApp app;
        app.addProfile("1", "https://example.test/1.yaml");
        app.addProfile("2", "https://example.test/2.yaml");
        app.fx.core.holdSetups = true;
        QCoro::Task<> first = app.controller->applyProfile(true);
        QTRY_COMPARE(app.fx.core.count("setupConfig"), 1);

        app.state->config.currentProfileId = QStringLiteral("2");
        QCoro::Task<> second = app.controller->applyProfile(true);
        // The second apply gets as far as its own check; the wait that follows shows its setup is
        // still queued behind the held one.
        QTRY_COMPARE(app.fx.profiles.checks, (QStringList{"1", "2"}));
        QTest::qWait(100);
        QCOMPARE(app.fx.core.count("setupConfig"), 1);

        // Release also clears holdSetups, so the queued second setup runs without waiting.
        app.fx.core.releaseSetups();
        awaitTask(std::move(first));
        awaitTask(std::move(second));
        QCOMPARE(app.fx.core.count("setupConfig"), 2);
        QVERIFY(app.state->lastSetupState);
        QCOMPARE(app.state->lastSetupState->profileId, std::optional<QString>("2"));
    }

    void compareVersion_data()
    {
        QTest::addColumn<QString>("local");
        QTest::addColumn<QString>("remote");
        // -1 means local is older, 1 means local is newer, 0 covers equal versions and versions
        // with different numbers of parts.
        QTest::addColumn<int>("result");

        QTest::newRow("older") << "1.2.3" << "1.2.4" << -1;
        QTest::newRow("newer minor") << "1.3.0" << "1.2.9" << 1;
        QTest::newRow("shorter remote") << "1.2.3" << "1.2" << 0;
        QTest::newRow("shorter local") << "1.2" << "1.2.1" << 0;
        // Compared as numbers per part: 10 is greater than 9, although "1.10" sorts before "1.9"
        // as text.
        QTest::newRow("numeric, not text") << "1.10.0" << "1.9.0" << 1;
    }

    void compareVersion()
    {
        QFETCH(QString, local);
        QFETCH(QString, remote);
        QFETCH(int, result);
        QCOMPARE(UpdateCheck::compareVersion(local, remote), result);
    }

    void updateCheck_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<std::string>("manifest");
        QTest::addColumn<bool>("dialog");

        // The fixture's local version is "1.2.3", so only the "1.2.4" row is newer; "1.2" has
        // fewer parts and compares as 0.
        const auto text = [](const Json &json) { return json.dump(); };
        QTest::newRow("newer") << true << text(manifestWith(release("1.2.4"))) << true;
        QTest::newRow("same") << true << text(manifestWith(release("1.2.3"))) << false;
        QTest::newRow("shorter") << true << text(manifestWith(release("1.2"))) << false;
        QTest::newRow("part not a number") << true << text(manifestWith(release("1.2.x"))) << false;
        QTest::newRow("no windows entry")
            << true << text(Json{{"platforms", Json{{"macos", release("9.0.0")}}}}) << false;
        QTest::newRow("no platforms") << true << text(Json{{"other", 1}}) << false;
        // An empty text leaves the fake's manifest empty, so the fetch answers nothing.
        QTest::newRow("no manifest") << true << std::string() << false;
        QTest::newRow("check off") << false << text(manifestWith(release("9.0.0"))) << false;
    }

    void updateCheck()
    {
        QFETCH(bool, enabled);
        QFETCH(std::string, manifest);
        QFETCH(bool, dialog);

        RunningApp app;
        app.state->config.appSetting.autoCheckUpdate = enabled;
        // Text is parsed back into Json here; rows with no manifest leave it unset.
        if (!manifest.empty())
            app.manifest = Json::parse(manifest);
        awaitTask(app.controller->init());
        // With the check off, the manifest is never fetched.
        QCOMPARE(app.manifestFetches, enabled ? 1 : 0);
        // Waited for, since the dialog may appear after init has returned.
        QTRY_COMPARE(app.ui.updateDialogs.size(), dialog ? 1 : 0);
        if (dialog)
            QCOMPARE(app.ui.updateDialogs[0], QString("New version: 1.2.4 \nnotes"));
        // Start-up went on either way.
        QCOMPARE(app.state->appState.coreStatus, CoreStatus::connected);
        QVERIFY(app.state->appState.isInit);
    }

    // The version line of the update dialog reads in the interface language.
    void updateVersionLineFollowsTheLanguage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("shown");
        QTest::newRow("en") << "en" << "New version: 2.0.0 \nnotes";
        QTest::newRow("ja") << "ja" << "新しいバージョン: 2.0.0 \nnotes";
        QTest::newRow("ru") << "ru" << "Новая версия: 2.0.0 \nnotes";
        QTest::newRow("zh_CN") << "zh_CN" << "新版本: 2.0.0 \nnotes";
    }

    void updateVersionLineFollowsTheLanguage()
    {
        QFETCH(QString, language);
        QFETCH(QString, shown);
        // Set before RunningApp is built, and kept for the whole case.
        const ScopedLanguage scoped(language);
        RunningApp app;
        app.manifest = manifestWith(release("2.0.0"));
        awaitTask(app.controller->updateCheck().run());
        QTRY_COMPARE(app.ui.updateDialogs, QStringList{shown});
    }

    void downloadOpensOnlyWebAddresses_data()
    {
        QTest::addColumn<std::string>("url");
        QTest::addColumn<bool>("opened");
        QTest::newRow("https") << std::string("https://dl.example/o.exe") << true;
        QTest::newRow("file") << std::string("file:///etc/passwd") << false;
        QTest::newRow("unparsable") << std::string("https://dl example/ o") << false;
    }

    void downloadOpensOnlyWebAddresses()
    {
        QFETCH(std::string, url);
        QFETCH(bool, opened);
        RunningApp app;
        // The user accepts the dialog. The short wait after it appears gives the controller time
        // to open, or refuse, the download URL.
        app.ui.updateAnswer = true;
        app.manifest = manifestWith(release("2.0.0", url));
        awaitTask(app.controller->updateCheck().run());
        QTRY_COMPARE(app.ui.updateDialogs.size(), 1);
        QTest::qWait(10);
        QCOMPARE(app.ui.openedUrls.size(), opened ? 1 : 0);
    }

    void localIpReadsNoneFirst()
    {
        RunningApp app;
        app.state->appState.localIp = "10.0.0.9";
        // The task's body runs up to its first suspension when called, so the old address is
        // already cleared before the await.
        auto update = app.controller->updateLocalIp();
        QVERIFY(!app.state->appState.localIp);
        awaitTask(std::move(update));
        QVERIFY(app.state->appState.localIp.has_value());
    }

    void visibility_data()
    {
        QTest::addColumn<std::optional<bool>>("visible");
        QTest::addColumn<int>("hidden");
        QTest::addColumn<int>("shown");
        QTest::newRow("shown: hide") << std::optional<bool>(true) << 1 << 0;
        QTest::newRow("hidden: show") << std::optional<bool>(false) << 0 << 1;
        // An unknown visibility is handled as visible: the window is hidden.
        QTest::newRow("unknown: hide") << std::optional<bool>() << 1 << 0;
    }

    void visibility()
    {
        QFETCH(std::optional<bool>, visible);
        QFETCH(int, hidden);
        QFETCH(int, shown);
        RunningApp app;
        app.ui.windowVisibleAnswer = visible;
        app.controller->updateVisible();
        QCOMPARE(app.ui.hidden, hidden);
        QCOMPARE(app.ui.windowVisible.size(), shown);
    }

    void pageAndBackBlockAreAnnounced()
    {
        RunningApp app;
        QStringList pages;
        QList<bool> blocks;
        // Each change signal records the page and back block current at that moment; two signals
        // are expected, one per call.
        QObject::connect(app.state.get(), &GlobalState::changed, app.state.get(), [&] {
            pages << app.state->appState.pageLabel;
            blocks << app.state->appState.backBlock;
        });
        app.controller->toPage(PageLabel::proxies);
        app.controller->backBlock();
        // toPage announces "proxies" with no block, then backBlock announces the same page with
        // the block on.
        QCOMPARE(pages, (QStringList{"proxies", "proxies"}));
        QCOMPARE(blocks, (QList<bool>{false, true}));
    }

private:
    // Optional so init can build a fresh scale for each case and cleanup can drop it.
    std::optional<ScopedTimeScale> m_scale;
};

// Runs the cases without a GUI application.
QTEST_GUILESS_MAIN(TstAppApply)
#include "tst_app_apply.moc"
