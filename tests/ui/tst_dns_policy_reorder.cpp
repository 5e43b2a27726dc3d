/*
 * Checks that reordering nameserver policy entries in the map editor carries through to the global
 * state, the core's config.yaml and the saved preferences. Running wires a fake app, notifiers and
 * a CoreManager over one shared state. The test sets two policies and waits for the core's
 * setupConfig. It then drags the second entry to the top and applies the edited list through
 * PatchClashConfig. Finally it checks the key order in the state, in the file via writtenBefore,
 * and in the preferences read back after saving.
 */
#include <QFile>
#include <QTest>

#include "state/core_manager.h"
#include "state/derived_notifiers.h"
#include "state/notifiers.h"
#include "app/support/app_fakes.h"
#include "common/debouncer.h"
#include "core/core_event_manager.h"
#include "state/setting_notifiers.h"
#include "support/navigator_window.h"
#include "support/test_support.h"
#include "support/ui_test_support.h"
#include "ui/widgets/list_editor_model.h"
#include "ui/widgets/map_input_page.h"
#include "ui/widgets/theme.h"

// A nameserver policy reordered in the map editor is a change all the way to the saved settings
// and the configuration file the core reads.

using namespace ovra;
using namespace ovra::ui;

namespace {

struct Running
{
    test::RunningApp app;
    CoreEventManager events;
    GlobalState &state = *app.state;
    Notifiers notifiers{state};
    DerivedNotifiers derived{state, notifiers.runtime, notifiers.settings};
    std::unique_ptr<CoreManager> manager;

    Running()
    {
        // The profile is added before the CoreManager is built, so the manager is constructed over
        // state that already holds profile "1".
        app.addProfile(QStringLiteral("1"));
        manager = std::make_unique<CoreManager>(state, *app.controller, events, derived,
                                                notifiers.settings, app.debouncer);
    }

    QByteArray configYaml() const
    {
        QFile file(app.fx.dir.filePath(QStringLiteral("config.yaml")));
        // An unreadable file yields an empty array, so writtenBefore returns false and the check
        // fails instead of the test crashing.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

// Whether `first` is written before `second` in the file.
bool writtenBefore(const QByteArray &yaml, const char *first, const char *second)
{
    const qsizetype a = yaml.indexOf(first), b = yaml.indexOf(second);
    // Both keys must be present. For example, "corp.example" at 40 and "geosite:cn" at 90 gives
    // true, while a missing key gives -1 and false.
    return a >= 0 && b >= 0 && a < b;
}

} // namespace

class TestDnsPolicyReorder : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { test::applyUiTheme(test::UiTheme::light); }

    void reorderReachesSettingsAndConfigFile()
    {
        test::ScopedTimeScale fast(0.01);
        Running app;
        app.state.config.overrideDns = true;
        app.state.config.patchClashConfig.dns.nameserverPolicy = {
            {QStringLiteral("+.corp.example"), QStringLiteral("10.0.0.53")},
            {QStringLiteral("geosite:cn"), QStringLiteral("https://doh.example/dns-query")}};
        app.state.notifyChanged();
        // The first setupConfig shows the initial order was written; clearing the calls next makes
        // the later count of 1 refer only to the write caused by the reorder.
        QTRY_COMPARE(app.app.fx.core.count("setupConfig"), 1);
        QVERIFY(writtenBefore(app.configYaml(), "corp.example", "geosite:cn"));
        app.app.fx.core.calls.clear();

        // The map editor opened on the policy, its last entry dragged to the top, left.
        test::NavigatorWindow window(420, 640);
        QList<MapInputPage::Entry> entries;
        for (const auto &[key, value] : app.state.config.patchClashConfig.dns.nameserverPolicy)
            entries.push_back({key, value});
        std::optional<QList<MapInputPage::Entry>> edited;
        auto open = [&]() -> QCoro::Task<void> {
            edited = co_await MapInputPage::open(window.home, QStringLiteral("Policy"), entries);
        };
        auto task = open();
        auto shownPage = [&window]() -> MapInputPage * {
            QWidget *top = window.nav.topRoute()->widget();
            auto *page = qobject_cast<MapInputPage *>(top);
            return page ? page : top->findChild<MapInputPage *>();
        };
        MapInputPage *page = nullptr;
        QTRY_VERIFY((page = shownPage()));
        // Moving index 1 to index 0 puts "geosite:cn" ahead of "+.corp.example".
        page->model()->reorder(1, 0);
        // Leaving the page completes the open task, so edited receives the reordered entries.
        window.nav.maybePop();
        QTRY_VERIFY(edited.has_value());

        // The DNS screen hands the entries, in the order shown, to the setting.
        PatchClashConfig setting(app.state);
        setting.updateState([&](ClashConfig config) -> std::optional<ClashConfig> {
            OrderedMap<QString> policy;
            // Inserting in the edited list's order is what the later key comparison relies on,
            // since the expected keys follow the dragged order.
            for (const auto &[key, value] : *edited)
                policy.insert(key, value);
            config.dns.nameserverPolicy = policy;
            return config;
        });
        QCOMPARE(app.state.config.patchClashConfig.dns.nameserverPolicy.keys(),
                 (QList<QString>{"geosite:cn", "+.corp.example"}));

        QTRY_COMPARE(app.app.fx.core.count("setupConfig"), 1);
        QVERIFY(writtenBefore(app.configYaml(), "geosite:cn", "corp.example"));

        // Saving first means the config read back from the fake preferences reflects the reordered
        // policy.
        test::awaitTask(app.app.controller->savePreferences());
        const std::optional<Config> saved = test::awaitTask(app.app.fx.prefs->getConfig());
        QVERIFY(saved.has_value());
        QCOMPARE(saved->patchClashConfig.dns.nameserverPolicy.keys(),
                 (QList<QString>{"geosite:cn", "+.corp.example"}));
    }
};

QTEST_MAIN(TestDnsPolicyReorder)
#include "tst_dns_policy_reorder.moc"
