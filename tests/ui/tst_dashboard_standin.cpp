#include <QTest>

#include "app/support/recording_core_service.h"
#include "l10n/app_localizations.h"
#include "support/await_task.h"
#include "support/standin_ui.h"
#include "support/test_support.h"
#include "ui/dashboard/dashboard_view.h"
#include "ui/dashboard/start_button.h"
#include "ui/dashboard/status_cards.h"
#include "ui/shell/page_registry.h"
#include "ui/widgets/line_chart.h"

// The dashboard against the program's real core path: the stand-in core (a child process)
// with the subscription served by the scripted panel.

using namespace ovra;
using namespace ovra::test;
using namespace ovra::ui;

namespace {

// Scale handed to ScopedTimeScale in init for every test in this file.
constexpr double kStandinScale = 0.05;
// Fixed figure from the client-memory callback: the memory card must exceed it once the core's
// figure is added, and equal it when the core's answer counts as 0.
constexpr qint64 kClientMemory = 1000;

// Can make the core's memory answer junk.
class MemoryJunkCoreService : public RecordingCoreService
{
public:
    using RecordingCoreService::RecordingCoreService;
    bool junkMemory = false;

    // Forwards every call to the recording base first, so the call counts include junked calls;
    // only the reply is altered afterwards.
    QCoro::Task<CoreReply> _invoke(ActionMethod method, Json data,
                                   std::optional<timing::Millis> timeout) override
    {
        CoreReply reply = co_await RecordingCoreService::_invoke(method, std::move(data), timeout);
        // Only a reply that carries a result is rewritten; a failed reply passes through
        // unchanged.
        if (method == ActionMethod::getMemory && junkMemory && reply.result)
            reply.result->data = Json("plenty");
        co_return reply;
    }
};

struct StandinDashboard : StandinUi<MemoryJunkCoreService>
{
    std::unique_ptr<PageRegistry> registry;
    DashboardView *page = nullptr;

    StandinDashboard()
    {
        // Only these three widgets are configured, so card() finds the speed and memory cards the
        // tests look up.
        state->config.appSetting.dashboardWidgets = {DashboardWidget::networkSpeed,
                                                     DashboardWidget::trafficUsage,
                                                     DashboardWidget::memoryInfo};
        state->appState.viewSize = QSizeF(1000, 700);
        // Publishes the new config and view size before the registry and page are built from the
        // context.
        state->notifyChanged();
        registry = std::make_unique<PageRegistry>(context());
    }

    ~StandinDashboard() { delete page; }

    // Launch, the account's subscription becomes the profile, and the dashboard opens.
    bool launch()
    {
        // When the subscription launch fails, no page is built and the caller's QVERIFY fails.
        if (!launchWithSubscription())
            return false;
        signInReady();
        page = new DashboardView(registry->context(), {nullptr, [] { return kClientMemory; }});
        window.nav.pushPage(page);
        return true;
    }

    QAbstractButton *startStop() const
    {
        // Null until the start button's child is a StartStopButton, which is why the tests poll it
        // with QTRY_VERIFY before reading its text.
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
        if (!StandinDashboard::coreBuilt())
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
        // The chart begins with two zero points; each traffic sample i follows at x = i + 2 with
        // its speed, so three samples land at x = 2, 3 and 4.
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
        // After the stop only the two leading zero points remain.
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
        // Three or more getMemory calls show the refresh loop keeps going after junk answers.
        QTRY_VERIFY_WITH_TIMEOUT(s.service.count("getMemory") >= 3, 10000);
        QTRY_VERIFY(memory->model()->cycles() >= 3);
        // Exactly kClientMemory: the junk answer added 0 to the program's own figure.
        QCOMPARE(memory->model()->bytes(), kClientMemory);
    }

private:
    std::optional<ScopedTimeScale> m_scale;
};

QTEST_MAIN(TstDashboardStandin)
#include "tst_dashboard_standin.moc"
