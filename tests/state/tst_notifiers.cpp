/*
 * Tests RuntimeNotifiers and SettingNotifiers over a GlobalState. Each notifier writes its own
 * field of appState or config, the store announces the write through its changed signal, and the
 * notifier emits its own changed only when its value differs. Writes made below this layer reach
 * the notifiers through notifyChanged, and only the fields that changed signal. Further tests
 * cover the capped lists, the delay map, providers, counters, per-tag entries, view mode from
 * size, the loading minimum, profile label clashes, scripts, the listen helper and notifiers built
 * from an already written store.
 */
#include <QSignalSpy>
#include <QTest>

#include <cmath>
#include <algorithm>
#include <functional>
#include <limits>
#include <optional>

#include "app/global_state.h"
#include "common/timing.h"
#include "state/notifiers.h"
#include "support/test_support.h"

using namespace ovra;

namespace {

// A fresh store and its notifiers, with a count of the store's change announcements.
struct Fixture
{
    GlobalState store{GlobalStateServices{}};
    RuntimeNotifiers rt{store};
    SettingNotifiers st{store};
    // Counts store announcements; a write that changes nothing must leave it unchanged.
    QSignalSpy storeChanges{&store, &GlobalState::changed};
};

using Step = std::function<void(Fixture &)>;
using Probe = std::function<Observable &(Fixture &)>;

// A log entry with only its payload set.
Log logLine(const QString &payload)
{
    Log log;
    log.payload = payload;
    return log;
}

Profile labelledProfile(const QString &id, std::optional<QString> label)
{
    Profile p;
    p.id = id;
    p.label = std::move(label);
    return p;
}

QStringList labels(const QList<Profile> &profiles)
{
    QStringList out;
    for (const Profile &p : profiles)
        out << (p.label ? *p.label : QStringLiteral("<none>"));
    return out;
}

} // namespace

Q_DECLARE_METATYPE(Step)
Q_DECLARE_METATYPE(Probe)
Q_DECLARE_METATYPE(ovra::Profile)
Q_DECLARE_METATYPE(ovra::ViewMode)

class TstNotifiers : public QObject
{
    Q_OBJECT

private slots:
    // Writing a value the store already holds writes nothing and tells nobody.
    void equalValueNeitherWritesNorSignals_data()
    {
        // Each row names the notifier to watch and a step that writes the value it already holds.
        QTest::addColumn<Probe>("notifier");
        QTest::addColumn<Step>("setEqual");

        QTest::newRow("flag") << Probe([](Fixture &f) -> Observable & { return f.rt.init; })
                              << Step([](Fixture &f) { f.rt.init.setValue(false); });
        QTest::newRow("optional number absent")
            << Probe([](Fixture &f) -> Observable & { return f.rt.runTime; })
            << Step([](Fixture &f) { f.rt.runTime.setValue(std::nullopt); });
        QTest::newRow("enumeration")
            << Probe([](Fixture &f) -> Observable & { return f.rt.coreStatus; })
            << Step([](Fixture &f) { f.rt.coreStatus.setValue(CoreStatus::connecting); });
        QTest::newRow("record") << Probe([](Fixture &f) -> Observable & {
            return f.rt.totalTraffic;
        }) << Step([](Fixture &f) { f.rt.totalTraffic.setValue(Traffic{}); });
        QTest::newRow("size") << Probe([](Fixture &f) -> Observable & { return f.rt.viewSize; })
                              << Step([](Fixture &f) { f.rt.viewSize.setValue(QSizeF(0, 0)); });
        QTest::newRow("same capped list")
            << Probe([](Fixture &f) -> Observable & { return f.rt.logs; })
            << Step([](Fixture &f) { f.rt.logs.setValue(f.store.appState.logs); });
        QTest::newRow("same group list")
            << Probe([](Fixture &f) -> Observable & { return f.rt.groups; })
            << Step([](Fixture &f) { f.rt.groups.setValue(f.store.appState.groups); });
        QTest::newRow("setting record")
            << Probe([](Fixture &f) -> Observable & { return f.st.appSetting; })
            << Step([](Fixture &f) { f.st.appSetting.setValue(AppSettingProps{}); });
        QTest::newRow("absent profile id")
            << Probe([](Fixture &f) -> Observable & { return f.st.currentProfileId; })
            << Step([](Fixture &f) { f.st.currentProfileId.setValue(std::nullopt); });
        QTest::newRow("patch left alone") << Probe([](Fixture &f) -> Observable & {
            return f.st.patchClashConfig;
        }) << Step([](Fixture &f) {
            // Returning nullopt from updateState means leave the patch as it is.
            f.st.patchClashConfig.updateState(
                [](const ClashConfig &) -> std::optional<ClashConfig> { return std::nullopt; });
        });
        QTest::newRow("search text already empty")
            << Probe([](Fixture &f) -> Observable & { return f.rt.query(QueryTag::proxies); })
            << Step([](Fixture &f) { f.rt.query(QueryTag::proxies).setValue(QString()); });
    }
    // Besides no signal and no announcement, isSharedWith shows that the collections were not even
    // reassigned.
    void equalValueNeitherWritesNorSignals()
    {
        QFETCH(Probe, notifier);
        QFETCH(Step, setEqual);
        Fixture f;
        QSignalSpy spy(&notifier(f), &Observable::changed);
        const AppState before = f.store.appState;
        const Config configBefore = f.store.config;
        setEqual(f);
        QCOMPARE(spy.count(), 0);
        QCOMPARE(f.storeChanges.count(), 0);
        QVERIFY(f.store.appState == before);
        QVERIFY(f.store.config == configBefore);
        // The very same collections are still in place.
        QVERIFY(f.store.appState.groups.isSharedWith(before.groups));
        QVERIFY(f.store.config.rules.isSharedWith(configBefore.rules));
    }

    // A different value is in the store before the first listener runs, and only its own
    // notifier signals, once.
    void listenerSeesNewValueInStore()
    {
        Fixture f;
        std::optional<qint64> seen;
        // Reads the store inside the handler, which proves the write lands before the signal.
        QObject::connect(&f.rt.runTime, &Observable::changed, &f.rt.runTime,
                         [&] { seen = f.store.appState.runTime; });
        QSignalSpy others(&f.rt.totalTraffic, &Observable::changed);
        QSignalSpy settings(&f.st.appSetting, &Observable::changed);

        f.rt.runTime.setValue(1500);
        QCOMPARE(seen, std::optional<qint64>(1500));
        QCOMPARE(f.rt.runTime.value(), std::optional<qint64>(1500));
        QCOMPARE(f.storeChanges.count(), 1);
        QCOMPARE(others.count(), 0);
        QCOMPARE(settings.count(), 0);

        // The updater gets a copy of the record and returns the new one.
        f.st.appSetting.updateState([](AppSettingProps p) {
            p.testUrl = QStringLiteral("https://example.test/generate_204");
            return p;
        });
        QCOMPARE(settings.count(), 1);
        QCOMPARE(f.store.config.appSetting.testUrl,
                 QStringLiteral("https://example.test/generate_204"));
    }

    // Writers below this layer write the store and announce it; only the fields that changed
    // signal.
    void writeBelowReachesOnlyItsNotifiers()
    {
        Fixture f;
        QSignalSpy runTime(&f.rt.runTime, &Observable::changed);
        QSignalSpy coreStatus(&f.rt.coreStatus, &Observable::changed);
        QSignalSpy groups(&f.rt.groups, &Observable::changed);
        QSignalSpy mode(&f.st.patchClashConfig, &Observable::changed);

        // Written straight into the store, bypassing the notifiers.
        f.store.appState.runTime = 0;
        f.store.appState.coreStatus = CoreStatus::connected;
        f.store.notifyChanged();
        QCOMPARE(runTime.count(), 1);
        QCOMPARE(coreStatus.count(), 1);
        QCOMPARE(groups.count(), 0);

        // An announcement with nothing new tells nobody.
        f.store.notifyChanged();
        QCOMPARE(runTime.count(), 1);

        // A list changed in place is another list.
        f.store.appState.groups.append(Group{});
        // The patch notifier signals when a field inside the patch, such as the mode, changes.
        f.store.config.patchClashConfig.mode = Mode::global;
        f.store.notifyChanged();
        QCOMPARE(groups.count(), 1);
        QCOMPARE(mode.count(), 1);
        QCOMPARE(runTime.count(), 1);
    }

    // NaN never equals itself, so writing NaN again counts as a change: two signals and two
    // announcements.
    void notANumberWidthWritesBothTimes()
    {
        Fixture f;
        QSignalSpy spy(&f.rt.sideWidth, &Observable::changed);
        f.rt.sideWidth.setValue(std::numeric_limits<double>::quiet_NaN());
        f.rt.sideWidth.setValue(std::numeric_limits<double>::quiet_NaN());
        QCOMPARE(spy.count(), 2);
        QCOMPARE(f.storeChanges.count(), 2);
        QVERIFY(std::isnan(f.store.appState.sideWidth));
        // Another field's change does not count the NaN again.
        f.rt.backBlock.setValue(true);
        QCOMPARE(spy.count(), 2);
    }

    void cappedListsAndListsCompareByIdentity()
    {
        Fixture f;
        QSignalSpy logs(&f.rt.logs, &Observable::changed);
        // copyWith gives a new list object with the same items, which counts as a change.
        f.rt.logs.setValue(f.store.appState.logs.copyWith());
        QCOMPARE(logs.count(), 1);

        QSignalSpy rules(&f.st.rules, &Observable::changed);
        Rule rule;
        rule.id = "1";
        rule.value = "DOMAIN,example.com,DIRECT";
        f.st.rules.setValue({rule});
        QCOMPARE(rules.count(), 1);
        // Equal items in another list object are a change; the very same list is not.
        f.st.rules.setValue(QList<Rule>{rule});
        QCOMPARE(rules.count(), 2);
        // Passing the stored list object itself is not a change.
        f.st.rules.setValue(f.store.config.rules);
        QCOMPARE(rules.count(), 2);
    }

    void appendsShareItemsAndSignal()
    {
        Fixture f;
        QSignalSpy spy(&f.rt.logs, &Observable::changed);
        // A copy taken before the append; after it, the copy has the new item as well.
        const FixedList<Log> before = f.store.appState.logs;
        f.rt.logs.addLog(logLine("a"));
        QCOMPARE(spy.count(), 1);
        QVERIFY(!(f.store.appState.logs == before));
        // The earlier list object sees the item too.
        QCOMPARE(before.size(), 1);
        QCOMPARE(f.store.appState.logs.at(0).payload, QStringLiteral("a"));

        QSignalSpy requests(&f.rt.requests, &Observable::changed);
        f.rt.requests.addRequest(TrackerInfo{});
        QCOMPARE(requests.count(), 1);
        QCOMPARE(f.store.appState.requests.size(), 1);
    }

    void cappedListsAfterProfileChange()
    {
        Fixture f;
        // Traffic is capped at 30: after 31 appends the oldest, with up 0, is dropped, so the
        // first now has up 1.
        for (int i = 0; i < 31; ++i)
            f.rt.traffics.addTraffic(Traffic{i, i});
        QCOMPARE(f.store.appState.traffics.size(), 30);
        QCOMPARE(f.store.appState.traffics.at(0).up, 1);

        // The profile change replaces the lists with ones capped at 500.
        f.rt.logs.setValue(FixedList<Log>(kChangedProfileListCapacity));
        f.rt.requests.setValue(FixedList<TrackerInfo>(kChangedProfileListCapacity));
        // 501 appends into lists of 500 drop the entry "0", leaving "1" to "500".
        for (int i = 0; i < 501; ++i) {
            f.rt.logs.addLog(logLine(QString::number(i)));
            f.rt.requests.addRequest(TrackerInfo{});
        }
        QCOMPARE(f.store.appState.logs.size(), 500);
        QCOMPARE(f.store.appState.logs.at(0).payload, QStringLiteral("1"));
        QCOMPARE(f.store.appState.logs.at(499).payload, QStringLiteral("500"));
        QCOMPARE(f.store.appState.requests.size(), 500);

        QSignalSpy spy(&f.rt.traffics, &Observable::changed);
        f.rt.traffics.clear();
        QCOMPARE(spy.count(), 1);
        QVERIFY(f.store.appState.traffics.isEmpty());
    }

    // The delay map is URL to proxy name to delay. Spy counts: one first write, none for the same
    // value, three more writes give 4, and the reset gives 5.
    void delayStore()
    {
        Fixture f;
        QSignalSpy spy(&f.rt.delayDataSource, &Observable::changed);
        const QString url = QStringLiteral("https://t.test/204");
        f.rt.delayDataSource.setDelay(Delay{"a", url, 120});
        QCOMPARE(spy.count(), 1);
        QCOMPARE(f.store.appState.delayMap.value(url).value("a"), std::optional<int>(120));

        // The stored value again: nothing written.
        f.rt.delayDataSource.setDelay(Delay{"a", url, 120});
        QCOMPARE(spy.count(), 1);
        QCOMPARE(f.storeChanges.count(), 1);

        // No answer, another proxy, another URL.
        f.rt.delayDataSource.setDelay(Delay{"a", url, -1});
        f.rt.delayDataSource.setDelay(Delay{"b", url, 80});
        f.rt.delayDataSource.setDelay(Delay{"a", "https://other.test", 30});
        QCOMPARE(spy.count(), 4);
        const DelayMap &map = f.store.appState.delayMap;
        QCOMPARE(map.size(), 2);
        QCOMPARE(map.value(url).value("a"), std::optional<int>(-1));
        QCOMPARE(map.value(url).value("b"), std::optional<int>(80));
        QCOMPARE(map.value("https://other.test").value("a"), std::optional<int>(30));

        // The profile change's reset.
        f.rt.delayDataSource.setValue(DelayMap{});
        QVERIFY(f.store.appState.delayMap.isEmpty());
        QCOMPARE(spy.count(), 5);
    }

    // setProvider replaces the entry with the same name at its position; an unknown name or
    // nullopt changes nothing and signals nothing.
    void setProviderReplacesOnly()
    {
        Fixture f;
        ExternalProvider a;
        a.name = "a";
        ExternalProvider b;
        b.name = "b";
        f.rt.providers.setValue({a, b});
        QSignalSpy spy(&f.rt.providers, &Observable::changed);

        ExternalProvider unknown;
        unknown.name = "c";
        f.rt.providers.setProvider(unknown);
        f.rt.providers.setProvider(std::nullopt);
        QCOMPARE(spy.count(), 0);
        QCOMPARE(f.store.appState.providers.size(), 2);

        ExternalProvider updating = b;
        updating.isUpdating = true;
        f.rt.providers.setProvider(updating);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(f.store.appState.providers.size(), 2);
        QVERIFY(f.store.appState.providers.at(1).isUpdating);
        QCOMPARE(f.store.appState.providers.at(0).name, QStringLiteral("a"));
    }

    // add returns the count before it increments: 0, then 1, leaving 2.
    void countersReturnTheCountBefore()
    {
        Fixture f;
        QSignalSpy spy(&f.rt.sortNum, &Observable::changed);
        QCOMPARE(f.rt.sortNum.add(), 0);
        QCOMPARE(f.rt.sortNum.add(), 1);
        QCOMPARE(f.store.appState.sortNum, 2);
        QCOMPARE(spy.count(), 2);
        QCOMPARE(f.rt.checkIpNum.add(), 0);
        QCOMPARE(f.store.appState.checkIpNum, 1);
    }

    void familyEntries()
    {
        Fixture f;
        // query returns the same object for the same tag each time.
        Query &search = f.rt.query(QueryTag::proxies);
        QCOMPARE(&search, &f.rt.query(QueryTag::proxies));
        QCOMPARE(search.value(), QString());
        search.setValue("hk");
        QCOMPARE(f.store.appState.queryMap.value(QueryTag::proxies), QStringLiteral("hk"));
        // An emptied search keeps its tag.
        search.setValue(QString());
        QVERIFY(f.store.appState.queryMap.contains(QueryTag::proxies));

        SelectedItem &script = f.rt.selectedItem("scripts");
        SelectedItem &other = f.rt.selectedItem("other");
        QSignalSpy otherSpy(&other, &Observable::changed);
        script.setValue("id1");
        QCOMPARE(f.store.appState.selectedItemMap.value("scripts"), QStringLiteral("id1"));
        QCOMPARE(otherSpy.count(), 0);
        // An emptied selection removes its key, unlike an emptied search.
        script.setValue(QString());
        QVERIFY(!f.store.appState.selectedItemMap.contains("scripts"));

        SelectedItems &rules = f.rt.selectedItems("rules");
        QSignalSpy spy(&rules, &Observable::changed);
        rules.update([](QSet<QString> s) {
            s.insert("r1");
            return s;
        });
        QCOMPARE(rules.value(), QSet<QString>({"r1"}));
        QCOMPARE(spy.count(), 1);
        // An empty set also removes the key, and reading it back gives an empty set.
        rules.setValue({});
        QVERIFY(!f.store.appState.selectedItemsMap.contains("rules"));
        QCOMPARE(rules.value(), QSet<QString>());
        QCOMPARE(spy.count(), 2);
    }

    void viewMode_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<ViewMode>("mode");
        QTest::newRow("start-up") << 0.0 << ViewMode::mobile;
        QTest::newRow("600") << 600.0 << ViewMode::mobile;
        QTest::newRow("600.5") << 600.5 << ViewMode::laptop;
        QTest::newRow("840") << 840.0 << ViewMode::laptop;
        QTest::newRow("840.5") << 840.5 << ViewMode::desktop;
        QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN() << ViewMode::desktop;
    }
    void viewMode()
    {
        QFETCH(double, width);
        QFETCH(ViewMode, mode);
        Fixture f;
        // Only the width decides the mode; the height plays no part.
        f.rt.viewSize.setValue(QSizeF(width, 500));
        QCOMPARE(f.rt.viewMode.value(), mode);
        QCOMPARE(f.rt.isMobileView.value(), mode == ViewMode::mobile);
        QCOMPARE(appStateViewMode(f.store.appState), mode);
    }

    // 300 and 500 both stay mobile, so nothing signals. 700 is laptop and 1200 is desktop, two
    // mode changes, but isMobileView flips only once.
    void viewModeSignalsOnlyWhenCrossing()
    {
        Fixture f;
        QSignalSpy mode(&f.rt.viewMode, &Observable::changed);
        QSignalSpy mobile(&f.rt.isMobileView, &Observable::changed);
        f.rt.viewSize.setValue(QSizeF(300, 500));
        f.rt.viewSize.setValue(QSizeF(500, 400));
        QCOMPARE(mode.count(), 0);
        f.rt.viewSize.setValue(QSizeF(700, 400));
        f.rt.viewSize.setValue(QSizeF(1200, 400));
        QCOMPARE(mode.count(), 2);
        QCOMPARE(mobile.count(), 1);
    }

    // start/stop at nominal milliseconds after the first start. Load on the machine can only
    // make the steps and checks late, so the test checks a lower bound on the hide and, for the
    // rows that stay shown, the flag after the last timer is due.
    void loadingMinimum_data()
    {
        QTest::addColumn<QList<int>>("startsAt");
        QTest::addColumn<QList<int>>("stopsAt");
        QTest::addColumn<bool>("stillShown");

        QTest::newRow("stop early waits for the minimum")
            << QList<int>{0} << QList<int>{200} << false;
        QTest::newRow("new start cancels the pending stop")
            << QList<int>{0, 500} << QList<int>{200} << true;
        QTest::newRow("first pending stop leaves a newer start shown")
            << QList<int>{0, 500} << QList<int>{200, 300} << true;
    }
    void loadingMinimum()
    {
        QFETCH(QList<int>, startsAt);
        QFETCH(QList<int>, stopsAt);
        QFETCH(bool, stillShown);
        // ScopedTimeScale shortens the timers, and nominal times are multiplied by the same
        // factor.
        constexpr double kScale = 0.3;
        ovra::test::ScopedTimeScale scale(kScale);
        Fixture f;
        QElapsedTimer clock;
        std::optional<qint64> hiddenAt;
        QObject::connect(&f.rt.loading, &Observable::changed, &f.rt.loading, [&] {
            if (!f.rt.loading.value())
                hiddenAt = clock.elapsed();
        });
        auto waitUntil = [&](int nominalMs) {
            while (clock.elapsed() < qint64(nominalMs * kScale))
                QTest::qWait(1);
        };
        QList<std::pair<int, bool>> steps;
        for (int t : startsAt)
            steps.append({t, true});
        for (int t : stopsAt)
            steps.append({t, false});
        // Merges starts and stops into one timeline ordered by nominal time.
        std::sort(steps.begin(), steps.end());
        clock.start();
        for (const auto &[at, isStart] : steps) {
            waitUntil(at);
            if (isStart)
                f.rt.loading.start();
            else
                f.rt.loading.stop();
            // A stop within the minimum never hides at once.
            QVERIFY(f.store.appState.loading);
        }
        if (stillShown) {
            // Waits well past the last timer, then checks that the newer start is still showing.
            waitUntil(1600);
            QVERIFY(f.store.appState.loading);
            QVERIFY(!hiddenAt);
        } else {
            QTRY_VERIFY(!f.store.appState.loading);
            // The hide must come no earlier than the minimum, with one millisecond of slack.
            QVERIFY2(*hiddenAt >= qint64(timing::kLoadingMinimum.ms()) - 1,
                     qPrintable(QString::number(*hiddenAt)));
        }
    }

    void loadingLateStopHidesAtOnce()
    {
        ovra::test::ScopedTimeScale scale(0.01);
        Fixture f;
        f.rt.loading.start();
        // Waits past the minimum, so the stop below does not have to wait.
        QTest::qWait(timing::kLoadingMinimum.ms() + 5);
        f.rt.loading.stop();
        QVERIFY(!f.store.appState.loading);
    }

    void loadingStopWithoutStartHidesAtOnce()
    {
        Fixture f;
        // Loading set from below without start: a stop hides it at once.
        f.store.appState.loading = true;
        f.store.notifyChanged();
        f.rt.loading.stop();
        QVERIFY(!f.store.appState.loading);
    }

    // A clashing label gets "(1)", and the counter is raised until the label is free. A trailing
    // counter is raised in place ("Work(9)" to "Work(10)"). Replacing the same id keeps its own
    // label. A missing label stays missing unless the id clashes with an existing label, in which
    // case the id gets a counter.
    void profileLabels_data()
    {
        QTest::addColumn<QList<Profile>>("stored");
        QTest::addColumn<Profile>("added");
        QTest::addColumn<QStringList>("labels");

        QTest::newRow("clash gets (1)") << QList<Profile>{labelledProfile("1", "Home")}
                                        << labelledProfile("2", "Home") << QStringList{"Home", "Home(1)"};
        QTest::newRow("counter raised until free")
            << QList<Profile>{labelledProfile("1", "Home"), labelledProfile("2", "Home(1)")} << labelledProfile("3", "Home")
            << QStringList{"Home", "Home(1)", "Home(2)"};
        QTest::newRow("trailing counter raised")
            << QList<Profile>{labelledProfile("1", "Work(9)")} << labelledProfile("2", "Work(9)")
            << QStringList{"Work(9)", "Work(10)"};
        QTest::newRow("own label kept on replace")
            << QList<Profile>{labelledProfile("1", "Home"), labelledProfile("2", "Other")} << labelledProfile("1", "Home")
            << QStringList{"Home", "Other"};
        QTest::newRow("no label stays without")
            << QList<Profile>{labelledProfile("1", "Home")} << labelledProfile("2", std::nullopt)
            << QStringList{"Home", "<none>"};
        QTest::newRow("no label clashing with the id")
            << QList<Profile>{labelledProfile("1", "2")} << labelledProfile("2", std::nullopt)
            << QStringList{"2", "2(1)"};
    }
    void profileLabels()
    {
        QFETCH(QList<Profile>, stored);
        QFETCH(Profile, added);
        QFETCH(QStringList, labels);
        Fixture f;
        f.st.profiles.setValue(stored);
        // Set before storing; afterwards no stored profile has it set.
        added.isUpdating = true;
        f.st.profiles.setProfile(added);
        QCOMPARE(::labels(f.store.config.profiles), labels);
        for (const Profile &p : f.store.config.profiles)
            QVERIFY(!p.isUpdating);
    }

    void profilesReplaceInPlaceAndDelete()
    {
        Fixture f;
        f.st.profiles.setValue({labelledProfile("1", "a"), labelledProfile("2", "b"), labelledProfile("3", "c")});
        // A profile with an existing id is replaced at its own position.
        f.st.profiles.setProfile(labelledProfile("2", "B"));
        QCOMPARE(::labels(f.store.config.profiles), (QStringList{"a", "B", "c"}));

        QSignalSpy spy(&f.st.profiles, &Observable::changed);
        f.st.profiles.deleteProfileById("2");
        QCOMPARE(::labels(f.store.config.profiles), (QStringList{"a", "c"}));
        // Nothing with that id: still a new list, so still a change.
        f.st.profiles.deleteProfileById("9");
        QCOMPARE(spy.count(), 2);
        QCOMPARE(f.store.config.profiles.size(), 2);
    }

    void scripts()
    {
        Fixture f;
        f.st.scripts.setScript(Script{"1", "Main", "function main(c){return c}"});
        f.st.scripts.setScript(Script{"2", "Other", ""});
        // Same id: the content is replaced, and the count stays 2.
        f.st.scripts.setScript(Script{"1", "Main", "changed"});
        QCOMPARE(f.store.config.scripts.size(), 2);
        QCOMPARE(f.store.config.scripts.at(0).content, QStringLiteral("changed"));
        // isExits matches the label with case.
        QVERIFY(f.st.scripts.isExits("Main"));
        QVERIFY(!f.st.scripts.isExits("main"));
        f.st.scripts.del("1");
        QCOMPARE(f.store.config.scripts.size(), 1);
        QCOMPARE(f.store.config.scripts.at(0).id, QStringLiteral("2"));
    }

    void currentProfileIdAcceptsNone()
    {
        Fixture f;
        f.st.currentProfileId.setValue(QStringLiteral("1"));
        QSignalSpy spy(&f.st.currentProfileId, &Observable::changed);
        f.st.currentProfileId.setValue(std::nullopt);
        QCOMPARE(spy.count(), 1);
        QVERIFY(!f.store.config.currentProfileId);
    }

    void listenGivesPreviousAndNext()
    {
        Fixture f;
        QList<std::pair<std::optional<bool>, bool>> calls;
        // With the third argument true the callback runs at once with no previous value. After
        // that it runs only on changes, so the repeated true is skipped and there are three calls
        // in all.
        listen(
            f.rt.backBlock,
            [&](const std::optional<bool> &previous, bool next) {
                calls.append({previous, next});
            },
            true);
        f.rt.backBlock.setValue(true);
        f.rt.backBlock.setValue(true);
        f.rt.backBlock.setValue(false);
        QCOMPARE(calls.size(), 3);
        QCOMPARE(calls.at(0).first, std::nullopt);
        QCOMPARE(calls.at(0).second, false);
        QCOMPARE(calls.at(1).first, std::optional<bool>(false));
        QCOMPARE(calls.at(1).second, true);
        QCOMPARE(calls.at(2).first, std::optional<bool>(true));
        QCOMPARE(calls.at(2).second, false);
    }

    // A notifier made after the store was written starts from the store.
    void freshNotifierBuildsFromStore()
    {
        GlobalState store{GlobalStateServices{}};
        store.appState.localIp = QStringLiteral("192.168.1.2");
        store.config.overrideDns = true;
        Notifiers all(store);
        QCOMPARE(all.runtime.localIp.value(), std::optional<QString>("192.168.1.2"));
        QVERIFY(all.settings.overrideDns.value());
        // firstConnect stays null until an account is installed.
        QVERIFY(!all.firstConnect());
    }
};

QTEST_GUILESS_MAIN(TstNotifiers)
#include "tst_notifiers.moc"
