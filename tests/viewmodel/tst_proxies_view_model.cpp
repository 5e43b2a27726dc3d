/*
 * Exercises the proxies page view model against a fake core and the shared state. VmFixture builds
 * the notifiers, the derived notifiers and the view model over that state. setGroups puts a group
 * list in both the fake core and the runtime notifier, which is how every test feeds groups in.
 * Each test then works the view model (query, mode, proxy choice, delay test, visibility, size)
 * and checks the model's shown groups, rows, roles and signals, the stored app state and what the
 * fake core was asked. Results that are delivered after the event loop turn are waited for with
 * QTRY_ or processEvents.
 */
#include <QSignalSpy>
#include <QTest>

#include "support/proxies_fakes.h"
#include "support/test_support.h"

#include "app/group_selection.h"
#include "l10n/app_localizations.h"
#include "state/derived_notifiers.h"
#include "state/notifiers.h"
#include "viewmodel/proxies/proxies_view_model.h"

using namespace ovra;
using namespace ovra::test;

namespace {

// Members are built in declaration order, so notifiers must come before derived, which takes its
// runtime and settings parts, and vm must come last because its context takes both.
struct VmFixture : ProxiesFixture
{
    Notifiers notifiers{*state};
    DerivedNotifiers derived{*state, notifiers.runtime, notifiers.settings};
    ProxiesViewModel vm{viewModelContext(*state, notifiers, derived)};

    // As read from the core, which answers the same on the next refresh.
    void setGroups(QList<Group> groups)
    {
        // The core gets its copy before the move below, so a later refresh from the core returns
        // the same list instead of undoing it.
        core.groups = groups;
        notifiers.runtime.groups.setValue(std::move(groups));
    }
    // Names of the groups the model shows now, after mode, hidden flag and query are applied.
    QStringList shownGroups() const { return vm.model()->groupNames(); }
};

// Five groups in this order: GLOBAL, Hidden, Pick, Auto, Balance; tests index them by that
// position, for example Auto is index 3.
QList<Group> sampleGroups()
{
    Group global = makeGroup("GLOBAL", GroupType::Selector, {"Auto", "Pick"});
    Group hidden = makeGroup("Hidden", GroupType::Selector, {"x"});
    hidden.hidden = true;
    Group pick = makeGroup("Pick", GroupType::Selector, {"HK-01", "HK-02", "JP-01"});
    Group autoGroup = makeGroup("Auto", GroupType::URLTest, {"JP-01", "US-01"});
    // Auto's current proxy is US-01, its second entry, so row (1, 1) of the shown groups is the
    // selected one.
    autoGroup.now = QStringLiteral("US-01");
    Group balance = makeGroup("Balance", GroupType::LoadBalance, {"US-01"});
    return {global, hidden, pick, autoGroup, balance};
}

} // namespace

class TstProxiesViewModel : public QObject
{
    Q_OBJECT

private slots:
    // Loads English so localized tips compare against appLocalizations.
    void initTestCase() { AppLocalizations::load(l10n::Locale{QStringLiteral("en"), std::nullopt, std::nullopt}); }

    void groupsOfTheModeAndSearch()
    {
        VmFixture f;
        f.setGroups(sampleGroups());
        // In rule mode GLOBAL and Hidden are left out; the others keep their list order.
        QCOMPARE(f.shownGroups(), (QStringList{"Pick", "Auto", "Balance"}));

        // The query is also stored under QueryTag::proxies in app state. Matching ignores case:
        // "hk" finds HK-01 and HK-02 in Pick only, so Auto and Balance drop out.
        f.vm.setQuery(QStringLiteral("hk"));
        QCOMPARE(f.state->appState.queryMap.value(QueryTag::proxies), QStringLiteral("hk"));
        QCOMPARE(f.shownGroups(), QStringList{"Pick"});
        // Rows index the shown groups, so 0 is Pick here.
        QCOMPARE(f.vm.model()->shownProxyNames(0), (QStringList{"HK-01", "HK-02"}));

        f.vm.setQuery(QStringLiteral("Jp"));
        QCOMPARE(f.shownGroups(), (QStringList{"Pick", "Auto"}));
        f.vm.setQuery(QString());
        QCOMPARE(f.shownGroups(), (QStringList{"Pick", "Auto", "Balance"}));

        // Global mode shows every group; direct none.
        f.notifiers.settings.patchClashConfig.updateState([](ClashConfig c) {
            c.mode = Mode::global;
            return std::optional<ClashConfig>(c);
        });
        // Global mode shows all five sample groups.
        QCOMPARE(f.shownGroups().size(), 5);
        // A search made over other groups does not leak into the new ones.
        f.vm.setQuery(QStringLiteral("01"));
        // With "01", GLOBAL and Hidden have no matching entry and drop out; Auto, now row 1, keeps
        // JP-01 and US-01.
        QCOMPARE(f.shownGroups(), (QStringList{"Pick", "Auto", "Balance"}));
        QCOMPARE(f.vm.model()->shownProxyNames(1), (QStringList{"JP-01", "US-01"}));
        f.notifiers.settings.patchClashConfig.updateState([](ClashConfig c) {
            c.mode = Mode::rule;
            return std::optional<ClashConfig>(c);
        });
        // Returning to rule mode keeps the query, so Pick shows only its entries containing "01"
        // and Balance shows US-01.
        QCOMPARE(f.shownGroups(), (QStringList{"Pick", "Auto", "Balance"}));
        QCOMPARE(f.vm.model()->shownProxyNames(0), (QStringList{"HK-01", "JP-01"}));
        QCOMPARE(f.vm.model()->shownProxyNames(2), QStringList{"US-01"});
        f.vm.setQuery(QString());
        f.notifiers.settings.patchClashConfig.updateState([](ClashConfig c) {
            c.mode = Mode::direct;
            return std::optional<ClashConfig>(c);
        });
        QVERIFY(f.shownGroups().isEmpty());
    }

    void searchFindsWhatAPlainSearchOfEachNameFinds_data()
    {
        // Every row runs against the same name list, so only the query varies.
        QTest::addColumn<QString>("query");
        // Single units and pairs, found exactly; longer needles whose rarest pair lies at their
        // start, middle or end; a rare pair with no match around it; needles that would run
        // across two names; repeated units; text outside the basic plane; no match at all.
        for (const char *query :
             {"k", "hk", "k-0", "02", "-", "--", "aa", "aaa", "1h", "01a", "\U0001F1ED",
              "\U0001F1ED\U0001F1F0 ", "香港", "ÄB", "zz", "01hk"})
            QTest::newRow(query) << QString::fromUtf8(query);
    }
    void searchFindsWhatAPlainSearchOfEachNameFinds()
    {
        QFETCH(QString, query);
        VmFixture f;
        const QStringList names{"HK-01", "hk-02", "JP-01", "aa-k", "k", "01", "Kaa", "xaaa",
                                "\U0001F1ED\U0001F1F0 香港 01", "äb", "b-HK", "--", "a-"};
        // The first seven names go to One and the rest to Two, so "01" and "Kaa" sit at the end of
        // One next to "xaaa". A needle such as "01hk" must not match across two names.
        f.setGroups({makeGroup("GLOBAL", GroupType::Selector, {"One", "Two"}),
                     makeGroup("One", GroupType::Selector, names.mid(0, 7)),
                     makeGroup("Two", GroupType::Selector, names.mid(7))});
        // The expected list is a plain case-folded substring test of each name, taken in group
        // order.
        f.vm.setQuery(query);
        QStringList expected;
        for (const QString &name : names)
            if (name.toLower().contains(query.toLower()))
                expected << name;
        QStringList found;
        // Concatenates the shown rows of every shown group; GLOBAL is not shown in rule mode, so
        // each name appears at most once.
        for (int row = 0; row < f.vm.model()->groupCount(); ++row)
            found << f.vm.model()->shownProxyNames(row);
        QCOMPARE(found, expected);
    }

    void refreshKeepsTheModelAndDefersWhileHidden()
    {
        VmFixture f;
        f.setGroups(sampleGroups());
        // Spies on resets versus data changes, to tell an in-place update from a rebuilt model.
        QSignalSpy resets(f.vm.model(), &QAbstractItemModel::modelReset);
        QSignalSpy changes(f.vm.model(), &QAbstractItemModel::dataChanged);
        // Auto's US-01; it is selected because Auto.now is US-01.
        const QModelIndex us = f.vm.model()->proxyIndex(1, 1);
        QVERIFY(us.data(ProxiesModel::SelectedRole).toBool());

        // The core now uses another proxy: only data changes.
        QList<Group> moved = sampleGroups();
        // Index 3 is Auto; only its current proxy moves to JP-01.
        moved[3].now = QStringLiteral("JP-01");
        f.setGroups(moved);
        // Same groups with a new selection: no reset, so the index taken earlier stays valid and
        // now reads unselected.
        QCOMPARE(resets.count(), 0);
        QVERIFY(changes.count() > 0);
        QVERIFY(!us.data(ProxiesModel::SelectedRole).toBool());
        QVERIFY(f.vm.model()->proxyIndex(1, 0).data(ProxiesModel::SelectedRole).toBool());

        // Hidden: a new group list waits for the page to come back.
        f.vm.setActive(false);
        QList<Group> grown = sampleGroups();
        grown.push_back(makeGroup("New", GroupType::Selector, {"n"}));
        f.setGroups(grown);
        QCOMPARE(resets.count(), 0);
        QCOMPARE(f.shownGroups().size(), 3);
        f.vm.setActive(true);
        // Reactivation applies the held list with one reset, and the new group shows last.
        QCOMPARE(resets.count(), 1);
        QCOMPARE(f.shownGroups().last(), QStringLiteral("New"));
    }

    void choicesInTwoGroupsAreBothSent()
    {
        ScopedTimeScale scale(0.05);
        VmFixture f;
        f.setGroups(sampleGroups());
        f.vm.changeProxy("Pick", "HK-02");
        f.vm.changeProxy("Auto", "JP-01");
        // The choice is written to the first profile's selected map at once; sending to the core
        // happens later, hence QTRY.
        QCOMPARE(*f.state->config.profiles[0].selectedMap.find("Pick"), QStringLiteral("HK-02"));
        // Both sends arrive, recorded as "group/proxy", so the second choice does not replace the
        // first.
        QTRY_COMPARE(f.core.proxyChanges.size(), 2);
        QVERIFY(f.core.proxyChanges.contains("Pick/HK-02"));
        QVERIFY(f.core.proxyChanges.contains("Auto/JP-01"));

        // Pressing the pinned proxy of a group where the core picks unpins it.
        QVERIFY(f.vm.model()->proxyIndex(1, 0).data(ProxiesModel::PinnedRole).toBool());
        f.vm.changeProxy("Auto", "JP-01");
        // Choosing the pinned proxy again stores an empty choice, and the core is sent an empty
        // proxy name.
        QCOMPARE(*f.state->config.profiles[0].selectedMap.find("Auto"), QString());
        QTRY_VERIFY(f.core.proxyChanges.contains("Auto/"));

        // A load-balance group cannot be chosen in.
        f.vm.changeProxy("Balance", "US-01");
        // The refusal shows notSelectedTip, and no entry for Balance is stored.
        QCOMPARE(f.ui.notifiers, QStringList{appLocalizations.notSelectedTip()});
        QVERIFY(!f.state->config.profiles[0].selectedMap.find("Balance"));
    }

    void groupTestRestoresItsFlagOnFailure()
    {
        VmFixture f;
        f.setGroups(sampleGroups());
        // All three Pick proxies fail, and holdDelays keeps their requests pending until
        // releaseDelays.
        f.core.failingDelays = {"HK-01", "HK-02", "JP-01"};
        f.core.holdDelays = true;
        QSignalSpy flags(&f.vm, &ProxiesViewModel::testingChanged);
        // The first task is kept unawaited so the test is still running when the second press
        // comes.
        auto first = f.vm.testGroup("Pick");
        QVERIFY(f.vm.isTesting("Pick"));
        // A second press while the test runs starts nothing.
        awaitTask(f.vm.testGroup("Pick"));
        QCOMPARE(f.core.delayRequests.size(), 3);

        f.core.releaseDelays();
        awaitTask(std::move(first));
        QVERIFY(!f.vm.isTesting("Pick"));
        // Two flag signals: one on start, one on finish.
        QCOMPARE(flags.count(), 2);
        // A failed test stores -1 under the app test URL, since Pick has no URL of its own here.
        QCOMPARE(f.delay("HK-01", "https://app.test/204"), std::optional<int>(-1));
        // Each finished group test increments sortNum.
        QCOMPARE(f.state->appState.sortNum, 1);
        QCOMPARE(f.vm.model()->proxyIndex(0, 0).data(ProxiesModel::DelayRole), QVariant(-1));
    }

    void delayBurstSignalsOncePerTurn()
    {
        VmFixture f;
        f.setGroups(sampleGroups());
        QSignalSpy changes(f.vm.model(), &QAbstractItemModel::dataChanged);
        // 500 updates of one proxy with delays 1 to 500, all within one turn.
        for (int i = 0; i < 500; ++i)
            f.controller->groupSelection().setDelay(Delay{"HK-01", "https://app.test/204", i + 1});
        // Nothing is signalled synchronously.
        QCOMPARE(changes.count(), 0);
        // One signal once the turn is over, for the one row whose delay changed.
        QTRY_COMPARE(changes.count(), 1);
        const QModelIndex hk = f.vm.model()->proxyIndex(0, 0);
        QCOMPARE(changes[0][0].value<QModelIndex>(), hk);
        QCOMPARE(changes[0][1].value<QModelIndex>(), hk);
        // Only the last value is shown: 500, from i = 499.
        QCOMPARE(hk.data(ProxiesModel::DelayRole), QVariant(500));
    }

    // Each changed delay is signalled on the rows that show it, runs of rows as one range;
    // rows whose shown delay stays put are not signalled.
    void delaysSignalOnlyTheChangedRows_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QStringList>("ranges");
        const QString app = QStringLiteral("https://app.test/204");
        // Rows as "group:first-last" in the shown groups Pick (0), Auto (1), Balance (2) and
        // Chain (3), whose entry "Auto" shows the delay of Auto's selection US-01.
        QTest::newRow("one proxy in two groups")
            << QStringList{"JP-01"} << app << QStringList{"0:2-2", "1:0-0"};
        QTest::newRow("neighbours in one range")
            << QStringList{"HK-01", "HK-02"} << app << QStringList{"0:0-1", "3:1-1"};
        QTest::newRow("through a nested group")
            << QStringList{"US-01"} << app << QStringList{"1:1-1", "2:0-0", "3:0-0"};
        QTest::newRow("under another URL") << QStringList{"HK-01"}
                                           << QStringLiteral("https://other.test") << QStringList{};
        QTest::newRow("a name no group shows") << QStringList{"ZZ"} << app << QStringList{};
    }

    void delaysSignalOnlyTheChangedRows()
    {
        QFETCH(QStringList, names);
        QFETCH(QString, url);
        QFETCH(QStringList, ranges);
        VmFixture f;
        QList<Group> groups = sampleGroups();
        groups.push_back(makeGroup("Chain", GroupType::Selector, {"Auto", "HK-02"}));
        f.setGroups(groups);
        QSignalSpy changes(f.vm.model(), &QAbstractItemModel::dataChanged);
        for (const QString &name : names)
            f.controller->groupSelection().setDelay(Delay{name, url, 120});
        // The store hears of the results once the turn is over.
        QCoreApplication::processEvents();
        QVERIFY(f.state->appState.delayRevision > 0);
        QStringList seen;
        for (const QList<QVariant> &change : changes) {
            const auto first = change[0].value<QModelIndex>();
            const auto last = change[1].value<QModelIndex>();
            // A range never spans two groups.
            QCOMPARE(first.parent(), last.parent());
            // Only DelayRole is named as changed.
            QCOMPARE(change[2].value<QList<int>>(), QList<int>{ProxiesModel::DelayRole});
            seen << QStringLiteral("%1:%2-%3").arg(first.parent().row()).arg(first.row()).arg(
                        last.row());
        }
        QCOMPARE(seen, ranges);
    }

    void testURLChangeSignalsTheRowsItMoves()
    {
        VmFixture f;
        QList<Group> groups = sampleGroups();
        // Index 2 is Pick; its own test URL keeps it apart from the app setting.
        groups[2].testUrl = QStringLiteral("https://pick.test");
        f.setGroups(groups);
        // The same delay under both URLs for HK-01; only the app URL has one for US-01.
        f.controller->groupSelection().setDelay(Delay{"HK-01", "https://pick.test", 80});
        f.controller->groupSelection().setDelay(Delay{"US-01", "https://app.test/204", 90});
        f.controller->groupSelection().setDelay(Delay{"US-01", "https://new.test", 90});
        f.controller->groupSelection().setDelay(Delay{"JP-01", "https://new.test", 70});
        QCoreApplication::processEvents();
        // Before the change, US-01 shows its app-URL delay, 90.
        QCOMPARE(f.vm.model()->proxyIndex(1, 1).data(ProxiesModel::DelayRole), QVariant(90));
        QSignalSpy changes(f.vm.model(), &QAbstractItemModel::dataChanged);
        f.notifiers.settings.appSetting.updateState([](AppSettingProps s) {
            s.testUrl = QStringLiteral("https://new.test");
            return s;
        });
        // Pick keeps its own URL; in Auto only JP-01 shows a new value.
        QCOMPARE(changes.count(), 1);
        QCOMPARE(changes[0][0].value<QModelIndex>(), f.vm.model()->proxyIndex(1, 0));
        QCOMPARE(changes[0][1].value<QModelIndex>(), f.vm.model()->proxyIndex(1, 0));
        QCOMPARE(f.vm.model()->proxyIndex(1, 0).data(ProxiesModel::DelayRole), QVariant(70));
    }

    void tabInputsAreProperties()
    {
        VmFixture f;
        f.setGroups(sampleGroups());
        f.state->appState.viewSize = QSizeF(1280, 800);
        f.state->notifyChanged();
        QVERIFY(!f.vm.isMobile());
        QSignalSpy mobile(&f.vm, &ProxiesViewModel::mobileChanged);
        QSignalSpy keys(&f.vm, &ProxiesViewModel::scrollKeyChanged);
        f.state->appState.viewSize = QSizeF(500, 800);
        // 500 wide is still not mobile and 480 is, so the flag changes once.
        f.state->notifyChanged();
        f.state->appState.viewSize = QSizeF(480, 800);
        f.state->notifyChanged();
        QVERIFY(f.vm.isMobile());
        QCOMPARE(mobile.count(), 1);

        // Scroll keys are the current profile id, "_proxiesTabList_" and the group name.
        QCOMPARE(f.vm.scrollKey("Pick"), QStringLiteral("1_proxiesTabList_Pick"));
        f.notifiers.settings.currentProfileId.setValue(QStringLiteral("2"));
        // Changing the profile id signals once that the keys changed.
        QCOMPARE(keys.count(), 1);
        QCOMPARE(f.vm.scrollKey("Pick"), QStringLiteral("2_proxiesTabList_Pick"));
        f.notifiers.settings.currentProfileId.setValue(std::nullopt);
        // With no profile id the prefix is "null".
        QCOMPARE(f.vm.scrollKey("Pick"), QStringLiteral("null_proxiesTabList_Pick"));
    }

    void currentGroupTestRunsOnTheShownGroupOnly()
    {
        VmFixture f;
        f.setGroups(sampleGroups());
        f.vm.setCurrentGroupName("Auto");
        awaitTask(f.vm.testCurrentGroup());
        // Only the current group's proxies are tested, in list order.
        QCOMPARE(f.core.delayRequests, (QStringList{"JP-01", "US-01"}));
        QCOMPARE(f.state->appState.sortNum, 1);

        // Searched away: nothing is tested, the sort is still asked for.
        f.vm.setQuery("hk");
        awaitTask(f.vm.testCurrentGroup());
        QCOMPARE(f.core.delayRequests.size(), 2);
        QCOMPARE(f.state->appState.sortNum, 2);
    }

    void scrollOffsetFollowsTheSelection()
    {
        VmFixture f;
        QList<Group> groups;
        QStringList names;
        for (int i = 0; i < 10; ++i)
            names << QStringLiteral("p%1").arg(i);
        groups << makeGroup("G", GroupType::Selector, names);
        f.setGroups(groups);
        f.state->appState.viewSize = QSizeF(600, 800); // 3 columns
        f.state->notifyChanged();
        // The view size is set to give three columns.
        QCOMPARE(f.vm.columns(), 3);
        f.vm.setTextHeights(TextHeights{20, 16, 14, 22});
        f.vm.updateStyle([](ProxiesStyle s) {
            s.cardType = ProxyCardType::shrink;
            return s;
        });
        // p7 is index 7, which is the third row with three columns.
        f.vm.changeProxy("G", "p7");
        QCOMPARE(f.vm.scrollToSelectedOffset("G"), 176.0);
        // Searched away: the first row.
        f.vm.setQuery("p1");
        // With "p1" the selected p7 is not shown.
        QCOMPARE(f.vm.scrollToSelectedOffset("G"), -8.0);
    }
};

QTEST_GUILESS_MAIN(TstProxiesViewModel)
#include "tst_proxies_view_model.moc"
