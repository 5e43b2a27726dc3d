#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "app/app_controller.h"
#include "app/profile_sync.h"
#include "app/app_core.h"
#include "app/core_manager.h"
#include "app/global_state.h"
#include "app/profile_source.h"
#include "app/support/app_fakes.h"
#include "app/support/recording_core_service.h"
#include "core/core_controller.h"
#include "core/core_event_manager.h"
#include "fakes/fake_panel.h"
#include "l10n/app_localizations.h"
#include "platform/secret_store.h"
#include "services/app_path.h"
#include "services/preferences.h"
#include "services/profile_extension.h"
#include "services/request.h"
#include "state/notifiers.h"
#include "support/await_task.h"
#include "support/navigator_window.h"
#include "support/test_support.h"
#include "ui/dashboard/dashboard_page.h"
#include "ui/dashboard/start_button.h"
#include "ui/dashboard/status_cards.h"
#include "ui/shell/page_registry.h"
#include "ui/widgets/line_chart.h"
#include "viewmodel/view_model_context.h"

// The dashboard against the program's real core path: the stand-in core (a child process)
// with the subscription served by the scripted panel.

using namespace ovra;
using namespace ovra::test;
using namespace ovra::ui;

namespace {

constexpr double kStandinScale = 0.05;
constexpr qint64 kClientMemory = 1000;

// Can make the core's memory answer junk.
class MemoryJunkCoreService : public RecordingCoreService
{
public:
    using RecordingCoreService::RecordingCoreService;
    bool junkMemory = false;

    QCoro::Task<CoreReply> _invoke(ActionMethod method, Json data,
                                   std::optional<timing::Millis> timeout) override
    {
        CoreReply reply = co_await RecordingCoreService::_invoke(method, std::move(data), timeout);
        if (method == ActionMethod::getMemory && junkMemory && reply.result)
            reply.result->data = Json("plenty");
        co_return reply;
    }
};

// A signed-in account with a usable subscription, so the stage is ready once a profile exists.
class ReadyAccount : public FirstConnectAccount
{
public:
    std::optional<SubscriptionAllowance> subscription() const override
    {
        return SubscriptionAllowance{};
    }
    QCoro::Task<SubscriptionFetchOutcome> fetchSubscription() override
    {
        co_return SubscriptionFetchOutcome::ok;
    }
    QCoro::Task<bool> autoAddProfileFromURL() override { co_return false; }
};

struct StandinDashboard
{
    QTemporaryDir home;
    CoreEventManager events;
    MemoryJunkCoreService service{events};
    CoreController controller{service, std::make_shared<HomeDirCorePaths>(home.path())};
    CoreControllerAppCore appCore{controller};
    CoreControllerConfigCore configCore{controller};
    Preferences prefs{home.filePath("shared_preferences.json"),
                      std::make_shared<InMemorySecretStore>()};
    AppPath paths{home.path(), home.path()};
    Request request;
    CoreProfileValidator validator{controller};
    ProfileExtension extension{validator, request, paths};
    ExtensionProfileSource profiles{extension};
    RecordingAppUi ui;
    FakeAppAccount account;
    FakePanel panel;
    Debouncer debouncer;
    ReadyAccount ready;
    std::unique_ptr<GlobalState> state;
    std::unique_ptr<AppController> app;
    std::unique_ptr<CoreManager> manager;
    std::unique_ptr<SharedState> shared;
    std::unique_ptr<PageRegistry> registry;
    NavigatorWindow window{QSize(1000, 700)};
    DashboardPage *page = nullptr;

    StandinDashboard()
    {
        service.setCorePath(QDir(binDir()).filePath("KorvenaCore"));
        controller.setAssetsDir(dataPath(QStringLiteral("../../assets")));
        GlobalStateServices services;
        services.preferences = &prefs;
        services.core = &appCore;
        services.configCore = &configCore;
        services.profileSource = &profiles;
        services.profilesPath = paths.profilesPath();
        services.providersRootPath = paths.getProvidersRootPath();
        services.configFilePath = home.filePath("config.yaml");
        services.settingsFilePath = home.filePath("shared_preferences.json");
        state = std::make_unique<GlobalState>(services);
        awaitTask(state->init());
        state->appState.version = 10;
        state->config.appSetting.dashboardWidgets = {DashboardWidget::networkSpeed,
                                                     DashboardWidget::trafficUsage,
                                                     DashboardWidget::memoryInfo};
        state->appState.viewSize = QSizeF(1000, 700);
        app = std::make_unique<AppController>(*state, AppControllerHooks{}, debouncer);
        state->setAppController(app.get());
        manager = std::make_unique<CoreManager>(*state, *app, events, debouncer);
        shared = std::make_unique<SharedState>(*state);
        registry = std::make_unique<PageRegistry>(shared->context());
    }

    ~StandinDashboard()
    {
        if (page)
            delete page;
        shared->context().notifiers.removeAccount(ready);
        manager.reset();
        awaitTask(service.shutdown());
    }

    // Launch, the account's subscription becomes the profile, and the dashboard opens.
    bool launch()
    {
        awaitTask(app->init());
        const int setups = service.count("setupConfig");
        state->isLoggedIn = true;
        state->apiBaseUrl = panel.baseUrl();
        AccountSubscription subscription;
        subscription.planId = 3;
        subscription.token = FakePanel::kSubscriptionToken;
        account.subscription = subscription;
        if (!awaitTask(app->profileSync().autoAddProfileFromURL()))
            return false;
        if (!QTest::qWaitFor(
                [&] { return service.count("setupConfig") > setups && !state->appState.loading; },
                5000))
            return false;
        Notifiers &notifiers = shared->context().notifiers;
        notifiers.installAccount(ready);
        emit state->loginStateChanged(true);
        page = new DashboardPage(registry->context(), {nullptr, [] { return kClientMemory; }});
        window.nav.pushPage(page);
        return true;
    }

    QAbstractButton *startStop() const
    {
        return qobject_cast<StartStopButton *>(page->startButton()->child());
    }
};

} // namespace

class TstDashboardStandin : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (!QFile::exists(QDir(binDir()).filePath("KorvenaCore")))
            QSKIP("the stand-in core is not built");
    }

    void init() { m_scale.emplace(kStandinScale); }
    void cleanup() { m_scale.reset(); }

    // Start: the run time appears and the button reads "Stop"; the speed chart follows the
    // traffic samples; the memory card adds the core's figure to the program's own.
    void startShowsLiveFigures()
    {
        StandinDashboard s;
        QVERIFY(s.launch());
        QTRY_VERIFY(s.startStop());
        QCOMPARE(s.startStop()->text(), appLocalizations.start());

        QTest::mouseClick(s.startStop(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(s.state->appState.runTime.has_value(), 5000);
        QTRY_VERIFY(s.startStop() && s.startStop()->text() == appLocalizations.stop());

        auto *speed = qobject_cast<NetworkSpeedCard *>(s.page->card(DashboardWidget::networkSpeed));
        QVERIFY(speed);
        QTRY_VERIFY_WITH_TIMEOUT(s.state->appState.traffics.size() >= 3, 5000);
        const QList<Traffic> samples = s.state->appState.traffics.list();
        QList<Point> expected{{0, 0}, {1, 0}};
        for (qsizetype i = 0; i < samples.size(); ++i)
            expected.push_back(Point{double(i + 2), samples[i].speed()});
        QCOMPARE(speed->chart()->points(), expected);

        auto *memory = qobject_cast<MemoryInfoCard *>(s.page->card(DashboardWidget::memoryInfo));
        QVERIFY(memory);
        QTRY_VERIFY_WITH_TIMEOUT(memory->model()->bytes() > kClientMemory, 5000);
        QVERIFY(s.service.count("getMemory") >= 1);

        QTest::mouseClick(s.startStop(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!s.state->appState.runTime.has_value(), 5000);
        QTRY_VERIFY(s.startStop() && s.startStop()->text() == appLocalizations.start());
        QTRY_COMPARE(speed->chart()->points().size(), 2);
    }

    // A core that answers the memory call with junk counts as 0; the refreshes go on.
    void junkMemoryKeepsTheCycle()
    {
        StandinDashboard s;
        s.service.junkMemory = true;
        QVERIFY(s.launch());
        auto *memory = qobject_cast<MemoryInfoCard *>(s.page->card(DashboardWidget::memoryInfo));
        QVERIFY(memory);
        QTRY_VERIFY_WITH_TIMEOUT(s.service.count("getMemory") >= 3, 10000);
        QTRY_VERIFY(memory->model()->cycles() >= 3);
        QCOMPARE(memory->model()->bytes(), kClientMemory);
    }

private:
    std::optional<ScopedTimeScale> m_scale;
};

QTEST_MAIN(TstDashboardStandin)
#include "tst_dashboard_standin.moc"
