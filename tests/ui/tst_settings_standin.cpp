/*
 * Drives the settings pages of the running program against a real core child process launched with
 * a subscription, and checks that each user action reaches the core and config.yaml. Each test
 * builds a StandinSettings, launches it, pushes a page onto its navigator window and clicks
 * through the page or its dialog. It then reads three things: the core's recorded calls
 * (setupConfig counts), the updateConfig payloads collected by UpdateRecordingCoreService, and the
 * YAML written for the core. init creates a ScopedTimeScale and cleanup drops it, so every test
 * runs with shortened timers. initTestCase skips the whole suite when the core binary is not
 * built.
 */
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <yaml-cpp/yaml.h>

#include "app/support/recording_core_service.h"
#include "l10n/app_localizations.h"
#include "platform/posix/state_file.h"
#include "state/notifiers.h"
#include "support/await_task.h"
#include "support/standin_ui.h"
#include "support/test_support.h"
#include "ui/editor/code_editor.h"
#include "ui/editor/editor_icon_button.h"
#include "ui/editor/editor_page.h"
#include "ui/settings/added_rules_view.h"
#include "ui/settings/advanced_config_view.h"
#include "ui/settings/config_view.h"
#include "ui/settings/network_list_view.h"
#include "ui/settings/port_dialog.h"
#include "ui/settings/add_or_edit_rule_dialog.h"
#include "ui/settings/scripts_view.h"
#include "ui/shell/proxy_manager.h"
#include "ui/shell/system_proxy_calls.h"
#include "ui/widgets/dialog.h"
#include "ui/widgets/filled_button.h"
#include "ui/widgets/input.h"
#include "ui/widgets/list.h"
#include "viewmodel/shared_state.h"
#include "viewmodel/view_model_context.h"

// The configuration pages against the program's real core path: the stand-in core (a child
// process) with the subscription served by the scripted panel.

using namespace ovra;
using namespace ovra::test;
using namespace ovra::ui;

namespace {

// Time scale applied for each test in init, so debounces and animations finish in a twentieth of
// their usual time.
constexpr double kScale = 0.05;

// Notes the data of every updateConfig request too.
class UpdateRecordingCoreService : public RecordingCoreService
{
public:
    using RecordingCoreService::RecordingCoreService;
    // The JSON dump of each updateConfig request, oldest first; tests read last() for the newest
    // one.
    QList<std::string> updates;

    // Records before delegating, so the base class still counts and forwards every call; data is
    // dumped to a string before it is moved into the base call.
    QCoro::Task<CoreReply> _invoke(ActionMethod method, Json data,
                                   std::optional<timing::Millis> timeout) override
    {
        if (method == ActionMethod::updateConfig)
            updates << data.dump();
        return RecordingCoreService::_invoke(method, std::move(data), timeout);
    }
};

// The stand-in program with the settings pages shown in a navigator window.
struct StandinSettings : StandinUi<UpdateRecordingCoreService>
{
    // The context that settings views and view models are built on; it is the base's context()
    // under a name the tests read.
    ViewModelContext settings() { return context(); }

    // A page shown in the window.
    QWidget *show(QWidget *page)
    {
        // The page becomes the navigator's top route; returning it lets a caller push a page and
        // search it in one expression.
        window.nav.pushPage(page);
        return page;
    }

    // The window's top dialog when it is a T, otherwise null, so QTRY_VERIFY(!topDialog<T>())
    // waits for that dialog to close.
    template <class T> T *topDialog() const { return window.topDialog<T>(); }
};

// Returns the first ListItem under page that holds a QLabel whose text equals title exactly; the
// search is recursive and follows findChildren order, and the result is null when nothing matches,
// so callers check it with QVERIFY before use.
ListItem *rowTitled(QWidget *page, const QString &title)
{
    for (ListItem *row : page->findChildren<ListItem *>())
        for (QLabel *label : row->findChildren<QLabel *>())
            if (label->text() == title)
                return row;
    return nullptr;
}

} // namespace

class TstSettingsStandin : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Checked once per run: without the core binary every launch would fail, so the suite is
        // skipped instead.
        if (!StandinSettings::coreBuilt())
            QSKIP("the stand-in core is not built");
    }

    // A fresh scale for each test; cleanup also runs after a failed test, so the scale never
    // carries over to the next one.
    void init() { m_scale.emplace(kScale); }
    void cleanup() { m_scale.reset(); }

    // The port dialog's new mixed port reaches the running core at once and config.yaml with
    // the next setup; the port row shows it.
    void mixedPortFromThePortDialog()
    {
        StandinSettings s;
        QVERIFY(s.launchWithSubscription());
        // The launched config carries port 7890, so a later 7899 can only have come from the
        // dialog.
        QVERIFY(s.configYaml().contains("mixed-port: 7890"));
        QWidget *page = s.show(new ConfigView(s.settings()));
        ListItem *port = rowTitled(page, appLocalizations.port());
        QVERIFY(port);

        // Clicking the row's tile opens the PortDialog through the event loop, hence the QTRY
        // wait.
        QTest::mouseClick(port->tile(), Qt::LeftButton);
        QTRY_VERIFY(s.topDialog<PortDialog>());
        s.topDialog<PortDialog>()->field(PortField::mixedPort)->setText(QStringLiteral("7899"));
        QTest::mouseClick(s.topDialog<PortDialog>()->submitButton(), Qt::LeftButton);
        // The dialog closing shows the submit was accepted; a rejected value would keep it open.
        QTRY_VERIFY(!s.topDialog<PortDialog>());

        // The new port is sent to the running core as updateConfig, with no new setup; 5000 ms
        // allows for the round trip to the child process.
        QTRY_VERIFY_WITH_TIMEOUT(!s.service.updates.isEmpty(), 5000);
        const QString update = QString::fromStdString(s.service.updates.last());
        QVERIFY2(update.contains(QStringLiteral("mixed-port")) &&
                     update.contains(QStringLiteral("7899")),
                 qPrintable(update));
        // The row's value label is its last QLabel child, after the title.
        QCOMPARE(port->findChildren<QLabel *>().last()->text(), QStringLiteral("7899"));

        // A baseline, so the check proves exactly one new setupConfig for the apply rather than
        // just some.
        const int setups = s.count("setupConfig");
        awaitTask(s.app->applyProfile());
        QCOMPARE(s.count("setupConfig"), setups + 1);
        // Parsing the YAML, rather than matching text, requires 7899 to be the value of the
        // mixed-port key itself.
        QCOMPARE(YAML::Load(s.configYaml().toStdString())["mixed-port"].as<int>(), 7899);
    }

    // Switching the DNS override on applies the profile again, once, with the fake-IP mode.
    void dnsOverrideReappliesOnce()
    {
        StandinSettings s;
        QVERIFY(s.launchWithSubscription());
        QWidget *page = s.show(buildDnsPage(s.settings()));
        ListItem *overrideRow = rowTitled(page, appLocalizations.overrideDns());
        QVERIFY(overrideRow);
        const int setups = s.count("setupConfig");

        QTest::mouseClick(overrideRow->tile(), Qt::LeftButton);
        // The click writes the state at once; the reapply that follows is asynchronous.
        QVERIFY(s.state->config.overrideDns);
        QTRY_COMPARE_WITH_TIMEOUT(s.count("setupConfig"), setups + 1, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(!s.state->appState.loading, 5000);
        // Waits three debounce intervals after loading ends; a second reapply caused by the same
        // switch would land inside this window and change the next count.
        QTest::qWait(int(timing::kUpdateClashConfigDebounce.get().count() * 3));
        QCOMPARE(s.count("setupConfig"), setups + 1);
        const YAML::Node config = YAML::Load(s.configYaml().toStdString());
        // With the override on, the written DNS section uses the fake-ip enhanced mode.
        QCOMPARE(QString::fromStdString(config["dns"]["enhanced-mode"].as<std::string>()),
                 QStringLiteral("fake-ip"));
    }

    // With the proxy running, the system-proxy switch sets the system proxy to our mixed port.
    void systemProxySwitchSetsOurPort()
    {
        StandinSettings s;
        // Set before launch, so the program starts with the system proxy off and mixed port 7893;
        // notifyChanged publishes both edits.
        s.state->config.networkProps.systemProxy = false;
        s.state->config.patchClashConfig.mixedPort = 7893;
        s.state->notifyChanged();
        QVERIFY(s.launchWithSubscription());
        SharedState shared(*s.state, s.notifiers.get());
        // The ProxyManager, built with the platform plugin's calls over a SharedState, is the part
        // that reacts to the switch by setting the system proxy.
        ProxyManager proxies(shared.context(), pluginSystemProxyCalls());
        s.notifiers->installAccount(s.ready);
        emit s.state->loginStateChanged(true);
        // Logging in and updateStatus(true) start the proxy, so runTime is set, as the test's
        // premise of a running proxy needs.
        awaitTask(s.app->updateStatus(true));
        QVERIFY(s.state->appState.runTime.has_value());
        NetworkViewModel model(s.settings());
        QTRY_VERIFY(model.isReady());
        // systemProxyItem builds the row on its own; it is parented to the home widget and sized
        // here so that it can be clicked.
        ListItem *row = systemProxyItem(&model);
        row->setParent(s.window.home);
        row->resize(500, row->sizeHint().height());
        row->show();
        QCOMPARE(row->toolTip(), QString());

        QTest::mouseClick(row->tile(), Qt::LeftButton);
        QVERIFY(s.state->config.networkProps.systemProxy);
        // The platform layer records its action in the system_proxy state file; the defaults given
        // to value() would fail both checks if a key were missing.
        const nlohmann::ordered_json recorded = posix::readStateFile(QStringLiteral("system_proxy"));
        QCOMPARE(recorded.value("enabled", false), true);
        QCOMPARE(recorded.value("ownPort", 0), 7893);
        awaitTask(s.app->updateStatus(false));
        // Stopping the proxy must turn the system proxy off; the default of true here makes a
        // missing key fail the check.
        QCOMPARE(posix::readStateFile(QStringLiteral("system_proxy")).value("enabled", true), false);
    }

    // A rule added on the added rules page is the first added rule of the next config.yaml.
    void addedRuleReachesTheConfig()
    {
        StandinSettings s;
        // One existing rule before launch, so the position of the new rule relative to it can be
        // checked.
        s.state->config.rules = {Rule{QStringLiteral("old"), QStringLiteral("DOMAIN,old.example,REJECT")}};
        s.state->notifyChanged();
        QVERIFY(s.launchWithSubscription());
        auto *page = new AddedRulesView(s.settings());
        s.show(page);
        QTest::mouseClick(page->addButton(), Qt::LeftButton);
        QTRY_VERIFY(s.topDialog<AddOrEditRuleDialog>());
        AddOrEditRuleDialog *dialog = s.topDialog<AddOrEditRuleDialog>();
        dialog->contentField()->setText(QStringLiteral("ads.example"));
        dialog->targetField()->setText(QStringLiteral("REJECT"));
        QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
        QTRY_VERIFY(!s.topDialog<AddOrEditRuleDialog>());

        awaitTask(s.app->applyProfile());
        const YAML::Node rules = YAML::Load(s.configYaml().toStdString())["rules"];
        QStringList texts;
        for (const auto &rule : rules)
            texts << QString::fromStdString(rule.as<std::string>());
        const qsizetype added = texts.indexOf(QStringLiteral("DOMAIN,ads.example,REJECT"));
        const qsizetype old = texts.indexOf(QStringLiteral("DOMAIN,old.example,REJECT"));
        // indexOf gives -1 when a rule is absent; the check needs the new rule present and the old
        // one right after it, for example added at 0 and old at 1, so added rules go in front.
        QVERIFY2(added >= 0 && old == added + 1, qPrintable(texts.join(u'\n')));
    }

    // A script saved in the editor and chosen as the profile's override changes config.yaml.
    void savedScriptOverridesTheConfig()
    {
        StandinSettings s;
        QVERIFY(s.launchWithSubscription());
        auto *page = new ScriptsView(s.settings());
        s.show(page);
        // The add button pushes an editor route. The EditorPage may be that route's widget itself
        // or nested inside it, so the wait accepts both.
        QTest::mouseClick(page->addButton(), Qt::LeftButton);
        QTRY_VERIFY(s.window.nav.topRoute()->widget()->findChild<EditorPage *>() ||
                    qobject_cast<EditorPage *>(s.window.nav.topRoute()->widget()));
        auto *editor = qobject_cast<EditorPage *>(s.window.nav.topRoute()->widget());
        if (!editor)
            editor = s.window.nav.topRoute()->widget()->findChild<EditorPage *>();
        editor->titleField()->setText(QStringLiteral("Script rule"));
        // The script puts one rule before whatever rules the config has; config.rules || [] covers
        // a config with no rules.
        editor->editor()->replaceAllText(QStringLiteral(
            "const main = (config) => {\n"
            "  config.rules = ['DOMAIN,script.example,REJECT'].concat(config.rules || []);\n"
            "  return config;\n}"));
        QTest::mouseClick(editor->saveButton(), Qt::LeftButton);
        QTRY_COMPARE(s.state->config.scripts.size(), 1);
        // Saving stores one script and pops the editor, which leaves the navigator's first route
        // and the scripts page.
        QTRY_COMPARE(s.window.nav.routes().size(), 2);
        const Script script = s.state->config.scripts.first();
        QCOMPARE(script.label, QStringLiteral("Script rule"));

        // Points the first profile's overwrite at the saved script by its id; only the next
        // applyProfile runs the script into config.yaml.
        Profile profile = s.state->config.profiles.first();
        profile.overwrite.type = OverwriteType::script;
        profile.overwrite.scriptOverwrite.scriptId = script.id;
        s.notifiers->settings.profiles.setProfile(profile);
        awaitTask(s.app->applyProfile());
        QVERIFY(s.configYaml().contains("DOMAIN,script.example,REJECT"));
    }

private:
    std::optional<ScopedTimeScale> m_scale;
};

QTEST_MAIN(TstSettingsStandin)
#include "tst_settings_standin.moc"
