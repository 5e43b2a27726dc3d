/*
 * Checks the shell managers that turn state changes into side effects: retrying the IP check,
 * reacting to network changes, debounced saving, refreshing proxy groups, theme changes and
 * loading locales. Each test makes a ManagerRig, edits its GlobalState and builds one manager over
 * rig.context(). It then drives the manager through notifyChanged, emitted application-state
 * signals or platform sources, and reads the fixture core's call counts, the settings file or the
 * theme state. Most tests set a ScopedTimeScale to shorten or lengthen the timers involved.
 */
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QTest>
#include <QWidget>

#include "app/app_controller.h"
#include "app/detection_state.h"
#include "app/global_state.h"
#include "app/support/app_fakes.h"
#include "common/timing.h"
#include "platform/fakes/fake_platform.h"
#include "support/counting_ip_checker.h"
#include "support/test_support.h"
#include "ui/shell/app_state_manager.h"
#include "ui/shell/connectivity_manager.h"
#include "l10n/app_localizations.h"
#include "ui/shell/locale_manager.h"
#include "app/shell_actions.h"
#include "ui/shell/theme_manager.h"
#include "ui/widgets/theme.h"

#include "viewmodel/shared_state.h"
#include "viewmodel/view_model_context.h"

using namespace ovra;

namespace {

// Members are built in declaration order: the fixture, then the state on its services, then a
// controller on that state.
struct ManagerRig
{
    test::AppFixture fixture;
    GlobalState state{fixture.services()};
    AppController controller{state};

    std::unique_ptr<SharedState> shared;

    ManagerRig()
    {
        // Links the state to its controller and marks the fixture's core as connected before any
        // manager is made.
        state.setAppController(&controller);
        fixture.core.connected = true;
    }

    // The shared notifiers, made over the state as the test has set it up.
    ViewModelContext context()
    {
        // The SharedState is made on the first call, so it sees the state as the test set it up;
        // later calls reuse it.
        if (!shared)
            shared = std::make_unique<SharedState>(state);
        return shared->context();
    }
};

} // namespace

class TestShellManagers : public QObject
{
    Q_OBJECT

private slots:
    // First: it needs an application that has not been in the foreground yet.
    void onlyAReturnToTheApplicationRetriesTheIpCheck();
    void networkChangeClosesConnectionsUnlessVpn_data();
    void networkChangeClosesConnectionsUnlessVpn();
    void configurationIsSavedOnceAfterTheLastChange();
    void proxiesPageSortOrTypeRefreshGroupsOnce();
    void firstThemeAtOnceLaterChangesBlend();
    void autoThemeFollowsTheDesktopAfterTheFrame();
    void viewLocaleResolution_data();
    void viewLocaleResolution();
    void languageSettingLoadsItsTexts();
};

void TestShellManagers::onlyAReturnToTheApplicationRetriesTheIpCheck()
{
    // QtTest runs slots in declaration order, so no activation has happened yet in this process.
    QVERIFY(QGuiApplication::applicationState() != Qt::ApplicationActive);
    test::ScopedTimeScale scale(0.01);
    ManagerRig rig;
    // The dashboard shows no network card: nothing may check at launch.
    rig.state.config.appSetting.dashboardWidgets.removeAll(DashboardWidget::networkDetection);
    auto checker = std::make_shared<test::CountingIpChecker>();
    DetectionState detection(checker, [] { return DetectionRuntime{true, false}; });
    // A check that got no answer: a retry would run.
    detection.startCheck();
    QTRY_VERIFY_WITH_TIMEOUT(!detection.state().isLoading, 2000);
    QCOMPARE(checker->calls, 1);

    // The first activation is not a return to the application, so after 50 ms calls is still 1.
    AppStateManager manager(nullptr, rig.context(), &detection);
    // The window's first activation at launch.
    emit qGuiApp->applicationStateChanged(Qt::ApplicationActive);
    QTest::qWait(50);
    QCOMPARE(checker->calls, 1);

    // Leaving the application and coming back.
    emit qGuiApp->applicationStateChanged(Qt::ApplicationInactive);
    // Inactive then active counts as a return and retries the check (2 calls); hidden then active
    // does the same (3 calls).
    emit qGuiApp->applicationStateChanged(Qt::ApplicationActive);
    QTRY_COMPARE_WITH_TIMEOUT(checker->calls, 2, 2000);
    QTRY_VERIFY_WITH_TIMEOUT(!detection.state().isLoading, 2000);
    emit qGuiApp->applicationStateChanged(Qt::ApplicationHidden);
    emit qGuiApp->applicationStateChanged(Qt::ApplicationActive);
    QTRY_COMPARE_WITH_TIMEOUT(checker->calls, 3, 2000);
}

void TestShellManagers::networkChangeClosesConnectionsUnlessVpn_data()
{
    QTest::addColumn<QList<ConnectivityKind>>("kinds");
    QTest::addColumn<bool>("closes");
    QTest::newRow("wifi") << QList<ConnectivityKind>{ConnectivityKind::wifi} << true;
    QTest::newRow("none") << QList<ConnectivityKind>{ConnectivityKind::none} << true;
    QTest::newRow("wifi and vpn") << QList<ConnectivityKind>{ConnectivityKind::wifi,
                                                             ConnectivityKind::vpn}
                                  << false;
}

void TestShellManagers::networkChangeClosesConnectionsUnlessVpn()
{
    QFETCH(QList<ConnectivityKind>, kinds);
    QFETCH(bool, closes);
    test::ScopedTimeScale scale(0.01);
    ManagerRig rig;
    auto source = std::make_shared<fake::FakeConnectivity>();
    ConnectivityManager manager(source, ConnectivityManager::defaultReaction(rig.state));
    const int before = rig.state.appState.checkIpNum;
    source->report(kinds);
    // Counted right after report, so closing connections is synchronous; a list that holds vpn
    // closes none.
    QCOMPARE(rig.fixture.core.count(QStringLiteral("closeConnections")), closes ? 1 : 0);
    // The IP check is re-armed once the changes have settled.
    QTRY_COMPARE_WITH_TIMEOUT(rig.state.appState.checkIpNum, before + 1, 2000);
}

void TestShellManagers::configurationIsSavedOnceAfterTheLastChange()
{
    test::ScopedTimeScale scale(0.02);
    ManagerRig rig;
    AppStateManager manager(nullptr, rig.context(), nullptr);
    // No settings file exists before any change, so a file that appears later comes from the
    // manager's save.
    QVERIFY(!QFile::exists(rig.fixture.settingsPath()));
    QElapsedTimer sinceChange;
    for (int i = 0; i < 3; ++i) {
        rig.state.config.appSetting.showLabel = !rig.state.config.appSetting.showLabel;
        rig.state.notifyChanged();
        sinceChange.start();
        QTest::qWait(10);
        // Each iteration must stay under 90 % of the save debounce; if the event loop is slower, a
        // save could land between changes, so the test skips instead of failing.
        if (sinceChange.elapsed() >= timing::kSavePreferencesDebounce.get().count() * 9 / 10)
            QSKIP("the event loop was too slow to keep the changes inside one save delay");
    }
    // Not before the save delay has passed after the last change.
    QVERIFY(!QFile::exists(rig.fixture.settingsPath()));
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(rig.fixture.settingsPath()), 2000);
}

void TestShellManagers::proxiesPageSortOrTypeRefreshGroupsOnce()
{
    test::ScopedTimeScale scale(0.02);
    ManagerRig rig;
    Group group;
    group.name = QStringLiteral("Proxy");
    rig.fixture.core.groups = {group};
    AppStateManager manager(nullptr, rig.context(), nullptr);
    // Changing to the proxies page, a bump to sortNum and a new sort type each notify, and
    // together they give a single getProxies call.
    shell::toPage(rig.state, PageLabel::proxies);
    rig.state.appState.sortNum += 1;
    rig.state.notifyChanged();
    rig.state.config.proxiesStyle.sortType = ProxiesSortType::delay;
    rig.state.notifyChanged();
    QTRY_COMPARE_WITH_TIMEOUT(rig.fixture.core.count(QStringLiteral("getProxies")), 1, 2000);
    QTest::qWait(50);
    // The recheck after 50 ms rules out a late second refresh.
    QCOMPARE(rig.fixture.core.count(QStringLiteral("getProxies")), 1);
}

void TestShellManagers::firstThemeAtOnceLaterChangesBlend()
{
    test::ScopedTimeScale scale(0.05);
    ManagerRig rig;
    rig.state.config.themeProps.themeMode = ThemeMode::light;
    ThemeManager manager(rig.context(), 1.0, std::nullopt);
    // Nothing to blend from at start-up: the saved theme is simply there.
    QVERIFY(!ui::theme().isDark());
    QVERIFY(!ui::theme().isAnimating());

    rig.state.config.themeProps.themeMode = ThemeMode::dark;
    rig.state.notifyChanged();
    // A later change turns the theme dark and starts a blend; when the blend ends, the surface
    // colour equals the scheme's.
    QTRY_VERIFY_WITH_TIMEOUT(ui::theme().isDark(), 2000);
    QVERIFY(ui::theme().isAnimating());
    QTRY_VERIFY_WITH_TIMEOUT(!ui::theme().isAnimating(), 2000);
    QCOMPARE(ui::theme().colors().surface, ui::toQColor(ui::theme().scheme().surface));
}

void TestShellManagers::autoThemeFollowsTheDesktopAfterTheFrame()
{
    // A blend long enough to be seen running once the brightness is written.
    test::ScopedTimeScale scale(2);
    fake::ScopedDesktopAppearance desktop;
    ManagerRig rig;
    rig.state.config.themeProps.themeMode = ThemeMode::system;
    // AppStateManager reads brightness from the given desktop appearance, and ThemeManager follows
    // it in system mode.
    AppStateManager appState(nullptr, rig.context(), nullptr, desktop.get());
    ThemeManager theme(rig.context(), 1.0, std::nullopt);
    QVERIFY(!ui::theme().isDark());

    for (const bool dark : {true, false}) {
        desktop->set(dark);
        // Written after the frame being built, not from inside the desktop's notice.
        QCOMPARE(rig.state.appState.brightness == PlatformBrightness::dark, !dark);
        QTRY_COMPARE_WITH_TIMEOUT(rig.state.appState.brightness == PlatformBrightness::dark,
                                  dark, 2000);
        // Once brightness is written, the theme matches it and is already blending; the scale of 2
        // keeps the blend running long enough to see.
        QCOMPARE(ui::theme().isDark(), dark);
        QVERIFY(ui::theme().isAnimating());
        QTRY_VERIFY_WITH_TIMEOUT(!ui::theme().isAnimating(), 2000);
    }
}

void TestShellManagers::viewLocaleResolution_data()
{
    QTest::addColumn<std::optional<QString>>("setting");
    QTest::addColumn<QString>("platform");
    QTest::addColumn<QString>("expected");
    using S = std::optional<QString>;
    // The setting wins, and any zh variant resolves to zh_CN. A missing or empty setting takes the
    // platform's language without its country (ru_RU gives ru), and a language with no catalogue
    // (de) gives en from either source.
    QTest::newRow("setting wins") << S("ja") << "ru_RU" << "ja";
    QTest::newRow("language and country") << S("zh_CN") << "en_US" << "zh_CN";
    QTest::newRow("other Chinese") << S("zh_TW") << "en_US" << "zh_CN";
    QTest::newRow("no setting: the platform's") << S() << "ru_RU" << "ru";
    QTest::newRow("empty setting: the platform's") << S("") << "ja_JP" << "ja";
    QTest::newRow("no catalogue: English") << S("de") << "ja_JP" << "en";
    QTest::newRow("platform without one") << S() << "de_DE" << "en";
}

void TestShellManagers::viewLocaleResolution()
{
    QFETCH(std::optional<QString>, setting);
    QFETCH(QString, platform);
    QFETCH(QString, expected);
    // The platform string becomes a QLocale and then an l10n::Locale, and the resolved locale's
    // toString is compared.
    QCOMPARE(viewLocaleFor(setting, l10n::Locale::fromQLocale(QLocale(platform))).toString(),
             expected);
}

void TestShellManagers::languageSettingLoadsItsTexts()
{
    ManagerRig rig;
    rig.state.config.appSetting.locale = QStringLiteral("ja");
    // Constructing the manager loads the catalogue for the ja setting at once; the en locale
    // passed here is the platform's, used when there is no setting.
    LocaleManager manager(rig.context(), l10n::Locale{QStringLiteral("en"), std::nullopt,
                                                  std::nullopt});
    QCOMPARE(AppLocalizations().loading(), QStringLiteral("読み込み中..."));

    // Views re-read their texts on the language-change event that follows.
    struct TextView : QWidget
    {
        int changes = 0;
        void changeEvent(QEvent *event) override
        {
            if (event->type() == QEvent::LanguageChange)
                ++changes;
            QWidget::changeEvent(event);
        }
    };
    QWidget window;
    auto *view = new TextView;
    view->setParent(&window);
    window.show();
    QCoreApplication::processEvents();
    // Showing the window and processing events flushes any earlier change events, and zeroing the
    // count makes only the later switch count.
    view->changes = 0;

    rig.state.config.appSetting.locale = QStringLiteral("ru");
    rig.state.notifyChanged();
    // The catalogue switches synchronously on notifyChanged, while the LanguageChange event
    // reaches views later, so it is awaited with QTRY.
    QCOMPARE(AppLocalizations().loading(), QStringLiteral("Загрузка..."));
    QTRY_VERIFY(view->changes > 0);

    // Back to following the platform.
    rig.state.config.appSetting.locale.reset();
    rig.state.notifyChanged();
    QCOMPARE(AppLocalizations().loading(), QStringLiteral("Loading..."));
    // With the setting reset, the loaded locale is the platform's en given at construction.
    QCOMPARE(manager.loaded().toString(), QStringLiteral("en"));
}

QTEST_MAIN(TestShellManagers)
#include "tst_shell_managers.moc"
