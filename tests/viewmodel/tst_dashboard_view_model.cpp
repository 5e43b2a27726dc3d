/*
 * Tests the dashboard's view models over a GlobalState built on fake services: the page layout,
 * the start button, and the status, memory, mode and switch cards. MemoryCore scripts the core's
 * memory call as a figure, a thrown error or a wait held on a Completer, and counts memory and GC
 * calls. ScriptedAccount feeds the first-connection stage with a set subscription and queued fetch
 * results. DashFixture wires the fake core into the state, installs a controller, optionally adds
 * a current profile whose group is Proxy, and builds the SharedState whose context every view
 * model is made from. init and cleanup hold a ScopedTimeScale of 0.05 for the length of each test.
 */
#include <deque>

#include <QSignalSpy>
#include <QTest>

#include "app/support/app_fakes.h"
#include "support/await_task.h"
#include "support/test_support.h"

#include "l10n/app_localizations.h"
#include "state/derived_notifiers.h"
#include "state/notifiers.h"
#include "viewmodel/dashboard/dashboard_view_model.h"
#include "viewmodel/dashboard/setting_cards_view_model.h"
#include "viewmodel/dashboard/start_button_view_model.h"
#include "viewmodel/dashboard/status_cards_view_model.h"
#include "viewmodel/shared_state.h"
#include "viewmodel/view_model_context.h"

using namespace ovra;
using namespace ovra::test;

namespace {

using W = DashboardWidget;

// A core that answers the memory call from a script: a figure, a failure, or a wait.
class MemoryCore : public FakeAppCore
{
public:
    // Bytes answered by getMemory when it neither fails nor waits.
    qint64 memory = 0;
    bool memoryFails = false;
    // While this is set, getMemory waits on memoryReleased, so a test can keep a refresh in
    // flight.
    bool holdMemory = false;
    Completer<bool> memoryReleased;
    int memoryCalls = 0;
    int gcCalls = 0;

    QCoro::Task<qint64> getMemory() override
    {
        // Counted before any wait, so a call that is being held is already visible to the retrying
        // checks.
        ++memoryCalls;
        if (holdMemory) {
            const Completer<bool> gate = memoryReleased;
            auto wait = gate.future();
            co_await std::move(wait);
        }
        // Thrown after any wait; memoryCycle's failing row expects the view model to count it as 0
        // and keep refreshing.
        if (memoryFails)
            throw CoreError("the core's memory is not a decimal integer: lots");
        co_return qint64(memory);
    }
    QCoro::Task<> requestGc() override
    {
        ++gcCalls;
        co_return;
    }
};

// The first-connection account with scripted fetch results.
class ScriptedAccount : public FirstConnectAccount
{
public:
    // What subscription() returns; empty means no subscription is loaded.
    std::optional<SubscriptionAllowance> loaded;
    // Outcomes handed out from the front; once the queue is empty every fetch reports ok.
    std::deque<SubscriptionFetchOutcome> fetchResults;
    bool fetchThrows = false;

    std::optional<SubscriptionAllowance> subscription() const override { return loaded; }
    QCoro::Task<SubscriptionFetchOutcome> fetchSubscription() override
    {
        // Throws before producing any outcome, to check that a failing retry is contained.
        if (fetchThrows)
            throw std::runtime_error("network down");
        const SubscriptionFetchOutcome result =
            fetchResults.empty() ? SubscriptionFetchOutcome::ok : fetchResults.front();
        if (!fetchResults.empty())
            fetchResults.pop_front();
        co_return result;
    }
    QCoro::Task<bool> autoAddProfileFromURL() override { co_return false; }
};

struct DashFixture
{
    AppFixture fx;
    MemoryCore core;
    RecordingAppUi ui;
    Debouncer debouncer;
    // Outlives the notifiers, which may hold a first-connection state over it.
    ScriptedAccount account;
    std::unique_ptr<GlobalState> state;
    std::unique_ptr<AppController> controller;
    std::unique_ptr<SharedState> shared;

    // Passing false leaves the config without profiles, which the start-button tests need in order
    // to walk the stages before a profile exists.
    explicit DashFixture(bool withProfile = true)
    {
        GlobalStateServices services = fx.services();
        services.core = &core;
        services.configCore = &core;
        state = std::make_unique<GlobalState>(services);
        controller = std::make_unique<AppController>(*state, AppControllerHooks{}, debouncer);
        state->setAppController(controller.get());
        if (withProfile) {
            Profile profile;
            profile.id = QStringLiteral("1");
            profile.currentGroupName = QStringLiteral("Proxy");
            state->config.profiles = {profile};
            state->config.currentProfileId = QStringLiteral("1");
        }
        // Made after the profile is set, over the finished config.
        shared = std::make_unique<SharedState>(*state);
    }
    ViewModelContext context() const { return shared->context(); }
    Notifiers &notifiers() const { return context().notifiers; }
    void setWidth(double width)
    {
        state->appState.viewSize = QSizeF(width, 600);
        state->appState.sideWidth = 0;
        state->notifyChanged();
    }
};

// The nine cards this page can show, in the order addableWidgets lists them; vpnButton is not
// among them.
QList<W> allWindowsCards()
{
    return {W::networkSpeed,      W::outboundModeV2,   W::outboundMode,
            W::trafficUsage,      W::networkDetection, W::tunButton,
            W::systemProxyButton, W::intranetIp,       W::memoryInfo};
}

} // namespace

// Registers the enums so they can be used as data columns.
Q_DECLARE_METATYPE(ovra::SwitchCardViewModel::Kind)
Q_DECLARE_METATYPE(ovra::CoreStatus)

class TstDashboardViewModel : public QObject
{
    Q_OBJECT

private slots:
    void init() { m_scale.emplace(0.05); }
    void cleanup() { m_scale.reset(); }

    void columnsForWidth_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<int>("columns");
        // Up to 560 gives 8 columns, then 4 more for each started 280 beyond it: 841 is 281 past
        // 560, two steps, so 8 + 8 = 16. Negative and NaN widths fall back to 8.
        QTest::newRow("0") << 0.0 << 8;
        QTest::newRow("280") << 280.0 << 8;
        QTest::newRow("560") << 560.0 << 8;
        QTest::newRow("561") << 561.0 << 12;
        QTest::newRow("840") << 840.0 << 12;
        QTest::newRow("841") << 841.0 << 16;
        QTest::newRow("1121") << 1121.0 << 20;
        QTest::newRow("negative") << -50.0 << 8;
        QTest::newRow("not a number") << std::nan("") << 8;
    }

    // The page's column count follows the content width (view less side bar).
    void columnsForWidth()
    {
        QFETCH(double, width);
        QFETCH(int, columns);
        QCOMPARE(dashboardColumns(width), columns);
        // Only finite, non-negative widths are also pushed through the view model.
        if (!std::isfinite(width) || width < 0)
            return;
        DashFixture f;
        DashboardViewModel vm(f.context());
        // The view is made 72 wider than the content and the side bar takes those 72 back, leaving
        // the tested width.
        f.state->appState.viewSize = QSizeF(width + 72, 600);
        f.state->appState.sideWidth = 72;
        f.state->notifyChanged();
        QCOMPARE(vm.columns(), columns);
    }

    void shownAndAddableCards_data()
    {
        QTest::addColumn<QList<W>>("stored");
        QTest::addColumn<QList<W>>("shown");
        QTest::addColumn<QList<W>>("addable");
        // The default stored list in the order it is shown, leaving outboundModeV2 and memoryInfo
        // to add.
        const QList<W> defaults{W::networkSpeed, W::systemProxyButton, W::tunButton,
                                W::outboundMode, W::networkDetection,  W::trafficUsage,
                                W::intranetIp};
        QTest::newRow("defaults") << defaultDashboardWidgets() << defaults
                                  << QList<W>{W::outboundModeV2, W::memoryInfo};
        QTest::newRow("empty") << QList<W>{} << QList<W>{} << allWindowsCards();
        QTest::newRow("all nine") << allWindowsCards() << allWindowsCards() << QList<W>{};
        // vpnButton is stored but not offered on this page, so it is neither shown nor addable.
        QTest::newRow("vpn skipped")
            << QList<W>{W::vpnButton, W::memoryInfo} << QList<W>{W::memoryInfo}
            << QList<W>{W::networkSpeed,      W::outboundModeV2,   W::outboundMode,
                        W::trafficUsage,      W::networkDetection, W::tunButton,
                        W::systemProxyButton, W::intranetIp};
    }

    void shownAndAddableCards()
    {
        QFETCH(QList<W>, stored);
        QFETCH(QList<W>, shown);
        QFETCH(QList<W>, addable);
        DashFixture f;
        f.state->config.appSetting.dashboardWidgets = stored;
        f.state->notifyChanged();
        DashboardViewModel vm(f.context());
        QCOMPARE(vm.widgets(), shown);
        QCOMPARE(vm.addableWidgets(), addable);
    }

    // A save writes only the arrangement; cards not offered here leave the stored list.
    void saveWritesOnlyTheArrangement()
    {
        DashFixture f;
        // A stored vpnButton and an unrelated locale make any write beyond the offered cards
        // visible.
        f.state->config.appSetting.dashboardWidgets = {W::vpnButton, W::memoryInfo};
        f.state->config.appSetting.locale = QStringLiteral("ja");
        f.state->notifyChanged();
        DashboardViewModel vm(f.context());
        QSignalSpy changed(&vm, &DashboardViewModel::widgetsChanged);
        AppSettingProps expected = f.state->config.appSetting;
        expected.dashboardWidgets = {W::memoryInfo, W::networkSpeed};

        // vpnButton is dropped and the rest keep their given order, memoryInfo then networkSpeed,
        // with a single widgetsChanged.
        vm.saveWidgets({W::memoryInfo, W::vpnButton, W::networkSpeed});

        // Comparing the whole settings checks that the locale and every other field are untouched.
        QCOMPARE(f.state->config.appSetting, expected);
        QCOMPARE(vm.widgets(), expected.dashboardWidgets);
        QCOMPARE(changed.count(), 1);
    }

    void restartAsksFirst_data()
    {
        QTest::addColumn<CoreStatus>("status");
        QTest::addColumn<std::optional<bool>>("answer");
        QTest::addColumn<QString>("asked");
        QTest::addColumn<bool>("restarted");
        // While connecting nothing is asked and nothing restarts; a connected core gets the
        // force-restart question and a disconnected one the plain restart question.
        QTest::newRow("connecting: nothing")
            << CoreStatus::connecting << std::optional<bool>(true) << QString() << false;
        QTest::newRow("connected, confirmed") << CoreStatus::connected << std::optional<bool>(true)
                                              << appLocalizations.forceRestartCoreTip() << true;
        QTest::newRow("disconnected, confirmed")
            << CoreStatus::disconnected << std::optional<bool>(true)
            << appLocalizations.restartCoreTip() << true;
        QTest::newRow("cancelled") << CoreStatus::connected << std::optional<bool>(false)
                                   << appLocalizations.forceRestartCoreTip() << false;
        QTest::newRow("dismissed") << CoreStatus::disconnected << std::optional<bool>()
                                   << appLocalizations.restartCoreTip() << false;
    }

    // The core-status control asks before restarting, and restarts only on Confirm.
    void restartAsksFirst()
    {
        QFETCH(CoreStatus, status);
        QFETCH(std::optional<bool>, answer);
        QFETCH(QString, asked);
        QFETCH(bool, restarted);
        DashFixture f;
        f.core.connected = true;
        f.state->appState.coreStatus = status;
        f.state->notifyChanged();
        f.ui.answer = answer;
        DashboardViewModel vm(f.context());
        QCOMPARE(vm.coreStatus(), status);

        // requestRestart resolves to whether the restart went ahead.
        QCOMPARE(awaitTask(vm.requestRestart()), restarted);

        if (asked.isEmpty()) {
            QVERIFY(f.ui.messages.isEmpty());
        } else {
            QCOMPARE(f.ui.messages.size(), 1);
            QCOMPARE(f.ui.messages[0].text, asked);
            QCOMPARE(f.ui.messages[0].title, appLocalizations.tip());
            QVERIFY(f.ui.messages[0].cancelable);
        }
        // The shutdown call is waited for with a retrying check; on a refusal the check that none
        // was made is done at once.
        if (restarted)
            QTRY_VERIFY(f.core.calls.contains(QStringLiteral("shutdown")));
        else
            QVERIFY(!f.core.calls.contains(QStringLiteral("shutdown")));
    }

    // A screen asks through its context's messages: a context made with messages of its own asks
    // those, and the installed interface sees nothing.
    void restartAsksThroughTheContextsMessages()
    {
        DashFixture f;
        f.core.connected = true;
        f.state->appState.coreStatus = CoreStatus::connected;
        f.state->notifyChanged();
        RecordingMessages messages;
        messages.answer = true;
        // A second SharedState over the same state and notifiers, but with its own messages; the
        // installed UI must record nothing.
        SharedState own(*f.state, &f.notifiers(), &messages);
        DashboardViewModel vm(own.context());

        QVERIFY(awaitTask(vm.requestRestart()));

        QCOMPARE(messages.asked.size(), 1);
        QCOMPARE(messages.asked[0].text, appLocalizations.forceRestartCoreTip());
        QCOMPARE(messages.asked[0].title, appLocalizations.tip());
        QVERIFY(f.ui.messages.isEmpty());
        QTRY_VERIFY(f.core.calls.contains(QStringLiteral("shutdown")));
    }

    // ---- Start button ----

    void startButtonFollowsTheStage()
    {
        DashFixture f(false);
        ScriptedAccount &account = f.account;
        f.notifiers().installAccount(account);
        StartButtonViewModel vm(f.context());
        QSignalSpy opened(&vm, &StartButtonViewModel::openPlansRequested);

        // Signed out.
        QCOMPARE(vm.kind(), StartButtonViewModel::Kind::login);
        QCOMPARE(vm.key(), QStringLiteral("login"));
        QCOMPARE(vm.loginText(), appLocalizations.startButtonLoginToConnect());
        // Its tap opens the user centre, which holds the sign-in form (no prompt: nobody is
        // signed in to be asked again).
        f.state->appState.pageLabel = QStringLiteral("dashboard");
        vm.loginAction();
        QCOMPARE(f.state->appState.pageLabel, QStringLiteral("userInfo"));
        QVERIFY(f.ui.reloginPrompts.isEmpty());
        QCOMPARE(opened.count(), 0);

        // Signed in without a subscription: syncing it.
        f.state->isLoggedIn = true;
        // The flag is set and the signal emitted by hand, as a sign-in would do.
        emit f.state->loginStateChanged(true);
        QCOMPARE(vm.kind(), StartButtonViewModel::Kind::progress);
        QCOMPARE(vm.progressText(), appLocalizations.startButtonSyncingSubscription());

        // A usable subscription without profiles: syncing the nodes.
        account.loaded = SubscriptionAllowance{};
        emit account.subscriptionChanged();
        QCOMPARE(vm.kind(), StartButtonViewModel::Kind::progress);
        QCOMPARE(vm.progressText(), appLocalizations.startButtonSyncingProfile());

        // Used up: the cart call to action, whose tap asks for the plan list.
        account.loaded = SubscriptionAllowance{0, 10, 10, 5};
        emit account.subscriptionChanged();
        QCOMPARE(vm.kind(), StartButtonViewModel::Kind::subscriptionInvalid);
        QCOMPARE(vm.key(), QStringLiteral("sub-invalid"));
        QCOMPARE(vm.loginText(), appLocalizations.startButtonSubscriptionExpired());
        // In this stage the same loginAction emits openPlansRequested instead of changing page.
        vm.loginAction();
        QCOMPARE(opened.count(), 1);

        // A profile: ready; the run time makes it the stop button.
        Profile profile;
        profile.id = QStringLiteral("2");
        // Setting a profile turns the button into start/stop, with a key built from ready and
        // whether it runs.
        f.notifiers().settings.profiles.setProfile(profile);
        QCOMPARE(vm.kind(), StartButtonViewModel::Kind::startStop);
        QCOMPARE(vm.key(), QStringLiteral("ready-false"));
        QCOMPARE(vm.startStopLabel(), appLocalizations.start());
        // A run time of 1000 makes running true and turns the label into stop.
        f.notifiers().runtime.runTime.setValue(1000);
        QCOMPARE(vm.key(), QStringLiteral("ready-true"));
        QVERIFY(vm.running());
        QCOMPARE(vm.startStopLabel(), appLocalizations.stop());
    }

    // A failing retry is recorded by the first-connection state and never escapes the button;
    // each failure makes a new key.
    void failingRetryIsContained()
    {
        DashFixture f(false);
        ScriptedAccount &account = f.account;
        FirstConnectNotifier &stage = f.notifiers().installAccount(account);
        f.state->isLoggedIn = true;
        emit f.state->loginStateChanged(true);
        StartButtonViewModel vm(f.context());
        QCOMPARE(vm.kind(), StartButtonViewModel::Kind::progress);

        // One transient outcome gives the network error text.
        account.fetchResults = {SubscriptionFetchOutcome::transient};
        awaitTask(vm.retry());
        QCOMPARE(vm.kind(), StartButtonViewModel::Kind::error);
        QCOMPARE(vm.errorText(), appLocalizations.startButtonErrorNetwork());
        const QString first = vm.key();

        // A thrown fetch is caught: the kind stays error, the key changes, and the stage counts
        // both retries.
        account.fetchThrows = true;
        awaitTask(vm.retry()); // must not throw
        QCOMPARE(vm.kind(), StartButtonViewModel::Kind::error);
        QVERIFY2(vm.key() != first, qPrintable(vm.key()));
        QCOMPARE(stage.value().retryCount, 2);
    }

    // ---- Status cards ----

    void speedPoints()
    {
        // With no samples the chart has two zero points. Each sample adds a point at the next x
        // whose y is up plus down, so {10, 20} adds (3, 30).
        QCOMPARE(speedChartPoints({}), (QList<QPointF>{{0, 0}, {1, 0}}));
        QCOMPARE(speedChartPoints({Traffic{1536, 0}}), (QList<QPointF>{{0, 0}, {1, 0}, {2, 1536}}));
        DashFixture f;
        NetworkSpeedViewModel vm(f.context());
        QCOMPARE(vm.speedText(), QStringLiteral("↑ 0B/s   ↓ 0B/s"));
        f.notifiers().runtime.traffics.addTraffic(Traffic{1536, 0});
        // 1536 bytes per second shows as 1.5KB/s, dividing by 1024.
        QCOMPARE(vm.speedText(), QStringLiteral("↑ 1.5KB/s   ↓ 0B/s"));
        f.notifiers().runtime.traffics.addTraffic(Traffic{10, 20});
        QCOMPARE(vm.points().size(), 4);
        QCOMPARE(vm.points().last(), QPointF(3, 30));
    }

    void flags_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("shown");
        // Each letter of a two-letter code maps to its regional indicator symbol, in either case;
        // us and DE give their flags.
        QTest::newRow("us") << "us" << QString::fromUtf8("\U0001F1FA\U0001F1F8");
        QTest::newRow("DE") << "DE" << QString::fromUtf8("\U0001F1E9\U0001F1EA");
        // Wrong lengths, digits, markup and letters outside A to Z come back unchanged.
        QTest::newRow("three letters") << "USA"
                                       << "USA";
        QTest::newRow("one letter") << "u"
                                    << "u";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("digits") << "1a"
                                << "1a";
        QTest::newRow("markup") << "<b"
                                << "<b";
        QTest::newRow("accented") << QString::fromUtf8("éu") << QString::fromUtf8("éu");
    }

    // Only two letters A to Z become a flag; anything else shows as it came.
    void flags()
    {
        QFETCH(QString, code);
        QFETCH(QString, shown);
        QCOMPARE(countryFlag(code), shown);
    }

    void memoryCycle_data()
    {
        QTest::addColumn<bool>("connected");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<qint64>("expected");
        // The client reports 1000 bytes; a connected core adds its 1073741824, and a failing one
        // adds 0.
        QTest::newRow("before the core connected") << false << false << qint64(1000);
        QTest::newRow("core added") << true << false << qint64(1000 + 1073741824);
        QTest::newRow("core fails: counts 0") << true << true << qint64(1000);
    }

    // Each refresh shows the client's figure plus the core's; a failing core counts 0 and the
    // refreshes go on.
    void memoryCycle()
    {
        QFETCH(bool, connected);
        QFETCH(bool, fails);
        QFETCH(qint64, expected);
        DashFixture f;
        f.core.connected = connected;
        f.core.memory = 1073741824;
        f.core.memoryFails = fails;
        // The third argument supplies the client's own figure; with an empty frame gate the
        // refreshes go ahead without waiting for a frame.
        MemoryViewModel vm(f.context(), {}, [] { return qint64(1000); });
        vm.start();
        QTRY_VERIFY(vm.cycles() >= 1);
        QCOMPARE(vm.bytes(), expected);
        // Still armed after a cycle, even when the core threw, so refreshes go on to a third
        // cycle.
        QVERIFY(vm.isArmed());
        QTRY_VERIFY(vm.cycles() >= 3);
        // The core is asked for memory only while it is connected.
        QCOMPARE(f.core.memoryCalls >= 3, connected);
        // The same sum is published through memoryFigure.
        QCOMPARE(memoryFigure().value(), expected);
    }

    void memoryUnits()
    {
        DashFixture f;
        MemoryViewModel vm(f.context(), {}, [] { return qint64(1073741824); });
        vm.start();
        QTRY_VERIFY(vm.cycles() >= 1);
        // 1073741824 bytes shows as 1 with unit GB.
        QCOMPARE(vm.shown().value, QStringLiteral("1"));
        QCOMPARE(vm.shown().unit, TrafficUnit::GB);
    }

    // A card removed while its refresh waits for the core arms no further refresh.
    void memoryStopsWithTheCard()
    {
        DashFixture f;
        f.core.connected = true;
        f.core.holdMemory = true;
        auto vm = std::make_unique<MemoryViewModel>(f.context(), MemoryViewModel::FrameGate{},
                                                    [] { return qint64(5); });
        vm->start();
        // Waits until the first request is held in the core, then destroys the card before
        // releasing it.
        QTRY_COMPARE(f.core.memoryCalls, 1);
        vm.reset();
        f.core.holdMemory = false;
        f.core.memoryReleased.safeCompleter(true);
        // Three refresh intervals pass without a second call, so the request that finished late
        // armed nothing.
        QTest::qWait(kMemoryRefreshInterval.ms() * 3);
        QCOMPARE(f.core.memoryCalls, 1);
    }

    // The refresh waits for the card's next frame.
    void memoryWaitsForAFrame()
    {
        DashFixture f;
        std::function<void()> pending;
        // The gate stores the refresh instead of running it, as if the card's next frame had not
        // come.
        MemoryViewModel vm(
            f.context(), [&pending](std::function<void()> run) { pending = std::move(run); },
            [] { return qint64(7); });
        vm.start();
        QTest::qWait(kMemoryRefreshInterval.ms() * 2);
        QCOMPARE(vm.cycles(), 0);
        QVERIFY(pending);
        // Runs the stored refresh once and empties pending, which lets the first cycle finish.
        std::exchange(pending, {})();
        QTRY_COMPARE(vm.cycles(), 1);
    }

    void gcOnlyWhenConnected()
    {
        DashFixture f;
        MemoryViewModel vm(f.context(), {}, [] { return qint64(1); });
        // While not connected no GC call reaches the core; once connected, one does.
        vm.requestGc();
        QCOMPARE(f.core.gcCalls, 0);
        f.core.connected = true;
        vm.requestGc();
        QTRY_COMPARE(f.core.gcCalls, 1);
    }

    // ---- Mode and switch cards ----

    void modeCards()
    {
        DashFixture f;
        // Direct, a mode the card does not offer, still shows as the current mode.
        f.state->config.patchClashConfig.mode = Mode::direct;
        f.state->notifyChanged();
        OutboundModeViewModel vm(f.context());
        QSignalSpy changed(&vm, &OutboundModeViewModel::modeChanged);
        QCOMPARE(vm.mode(), Mode::direct);
        QVERIFY(!OutboundModeViewModel::offeredModes().contains(vm.mode()));

        vm.choose(Mode::rule);
        QCOMPARE(vm.mode(), Mode::rule);
        // Rule mode keeps the profile's group as Proxy; global switches it to GLOBAL.
        QCOMPARE(f.state->config.profiles[0].currentGroupName, QStringLiteral("Proxy"));
        vm.choose(Mode::global);
        QCOMPARE(vm.mode(), Mode::global);
        QCOMPARE(f.state->config.profiles[0].currentGroupName, QStringLiteral("GLOBAL"));
        QCOMPARE(changed.count(), 2);

        // Other changes of the core settings do not reach the cards.
        f.notifiers().settings.patchClashConfig.updateState([](ClashConfig patch) {
            patch.mixedPort = 7999;
            return std::optional<ClashConfig>(patch);
        });
        QCOMPARE(changed.count(), 2);
    }

    void switchChangesOneField_data()
    {
        QTest::addColumn<SwitchCardViewModel::Kind>("kind");
        QTest::newRow("tun") << SwitchCardViewModel::Kind::tun;
        QTest::newRow("system proxy") << SwitchCardViewModel::Kind::systemProxy;
        QTest::newRow("vpn") << SwitchCardViewModel::Kind::vpn;
    }

    // Each switch writes its one field and leaves every other setting as it was.
    void switchChangesOneField()
    {
        QFETCH(SwitchCardViewModel::Kind, kind);
        DashFixture f;
        // Non-default values in unrelated fields make any stray write show up in the whole-config
        // comparison.
        f.state->config.networkProps.bypassDomain = {QStringLiteral("example.test")};
        f.state->config.patchClashConfig.tun.stack = TunStack::gvisor;
        f.state->notifyChanged();
        SwitchCardViewModel vm(f.context(), kind);
        QSignalSpy changed(&vm, &SwitchCardViewModel::valueChanged);
        Config expected = f.state->config;
        // Flipping whatever the switch shows lets the test work from either starting value.
        const bool next = !vm.value();
        switch (kind) {
        case SwitchCardViewModel::Kind::tun:
            expected.patchClashConfig.tun.enable = next;
            break;
        case SwitchCardViewModel::Kind::systemProxy:
            expected.networkProps.systemProxy = next;
            break;
        case SwitchCardViewModel::Kind::vpn:
            expected.vpnProps.enable = next;
            break;
        }

        vm.setValue(next);

        QCOMPARE(f.state->config, expected);
        QCOMPARE(vm.value(), next);
        QCOMPARE(changed.count(), 1);
    }

private:
    std::optional<ScopedTimeScale> m_scale;
};

QTEST_MAIN(TstDashboardViewModel)
#include "tst_dashboard_view_model.moc"
