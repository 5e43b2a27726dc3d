#include <thread>

#include <QAction>
#include <QDir>
#include <QMenu>
#include <QScopeGuard>
#include <QSystemTrayIcon>
#include <QPushButton>
#include <QTest>

#include "app/app_account.h"
#include "app/detection_state.h"
#include "common/app_log.h"
#include "app/global_state.h"
#include "app/support/app_fakes.h"
#include "support/await_task.h"
#include "support/counting_ip_checker.h"
#include "support/test_support.h"
#include "ui/dashboard/dashboard_view.h"
#include "ui/shell/application.h"
#include "ui/shell/main_window.h"
#include "ui/shell/home_page.h"
#include "ui/shell/tray.h"
#include "services/app_path.h"
#include "state/notifiers.h"
#include "app/app_controller.h"
#include "app/group_selection.h"
#include "app/shell_actions.h"
#include "l10n/app_localizations.h"
#include "ui/widgets/dialog.h"
#include "ui/widgets/filled_button.h"
#include "ui/widgets/pop_scope.h"
#include "ui/widgets/scaffold_navigator.h"
#include "ui/widgets/theme.h"
#include "support/ui_test_support.h"

using namespace ovra;

namespace {

class FakeAccount : public AppAccount
{
public:
    FakeAccount() { setAppAccount(this); }
    ~FakeAccount() override { setAppAccount(nullptr); }
    std::optional<AccountSubscription> currentSubscription() const override { return subscription; }
    std::optional<UpdateRelease> windowsRelease(const Json &) const override
    {
        return std::nullopt;
    }
    std::optional<AccountSubscription> subscription;
};

AccountSubscription nearlyUsedUp()
{
    AccountSubscription s;
    s.planId = 3;
    s.token = QStringLiteral("t");
    s.transferEnable = 100;
    s.u = 95;
    return s;
}

// The dialogs shown over the window's navigator, by title.
QStringList dialogTitles(Application &app)
{
    QStringList titles;
    for (ui::Route *route : app.window()->navigator()->routes()) {
        if (auto *dialogRoute = qobject_cast<ui::DialogRoute *>(route)) {
            if (auto *dialog = qobject_cast<ui::CommonDialog *>(dialogRoute->dialog()))
                titles << dialog->title();
        }
    }
    return titles;
}

struct AppRig
{
    test::AppFixture fixture;
    GlobalState state{fixture.services()};
    FakeAccount account;
    QList<int> exits;
    std::unique_ptr<Application> app;

    void start(bool loggedIn)
    {
        state.isLoggedIn = loggedIn;
        ApplicationServices services;
        services.hooks.exitProcess = [this](int code) { exits << code; };
        app = std::make_unique<Application>(state, services);
    }
};

} // namespace

class TestApplication : public QObject
{
    Q_OBJECT

private slots:
    void startsControllerThenShowsWindowAndSignInReminderOnce();
    void planReminderWaitsForReadyAndShowsOnce();
    void replacingTheProfileIsNoMissingProfile();
    void autoUpdateTimerIsArmedAgain();
    void coreThatDoesNotConnectLeavesLinksAndPromptsOn();
    void searchModeHoldsBackTheExit();
    void linkBringsTheHiddenWindowForward();
    void coreManagerKeepsTheCoreInStep();
    void busyIndicatorStaysForItsMinimum();
    void programLogLinesReachTheLogList();
    void networkCheckRunsOnceTheStateExists();
    void windowTextsComeInTheChosenLanguage();
    void trayIconFollowsTheRunAndTun();
    void trayMenuFollowsTheLanguage();
    void remindersDrawTheirIconsInTheThemeOfTheMoment_data();
    void remindersDrawTheirIconsInTheThemeOfTheMoment();
};

void TestApplication::startsControllerThenShowsWindowAndSignInReminderOnce()
{
    test::ScopedTimeScale scale(0.01);
    AppRig rig;
    rig.start(false);
    QVERIFY(!rig.app->isReady());
    QVERIFY(!rig.app->window()->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(rig.app->isReady(), 5000);
    QVERIFY(rig.fixture.core.calls.contains(QStringLiteral("preload")));
    // Not a silent launch: the controller's start-up shows the window.
    QTRY_VERIFY(rig.app->window()->isVisible());
    QVERIFY(rig.app->signInReminderShown());
    QCOMPARE(dialogTitles(*rig.app), QStringList{QStringLiteral("Sign-in reminder")});
    // Its buttons are the kit's, not the desktop's stock push buttons.
    auto *route = qobject_cast<ui::DialogRoute *>(rig.app->window()->navigator()->topRoute());
    QVERIFY(route && route->dialog());
    QVERIFY(route->dialog()->findChildren<QPushButton *>().isEmpty());
    QStringList kitButtons;
    for (auto *button : route->dialog()->findChildren<ui::FilledButton *>())
        kitButtons << button->text();
    QCOMPARE(kitButtons, QStringList{appLocalizations.appSignInNow()});
    // The home page is the navigator's first page.
    QCOMPARE(rig.app->window()->navigator()->routes().size(), 2);
}

void TestApplication::planReminderWaitsForReadyAndShowsOnce()
{
    test::ScopedTimeScale scale(0.01);
    AppRig rig;
    rig.account.subscription = nearlyUsedUp();
    rig.start(true);
    // Arrives before the controller's start-up finished: remembered until it has.
    rig.app->onSubscriptionChanged(nearlyUsedUp());
    QVERIFY(!rig.app->planReminderShown());
    QTRY_VERIFY_WITH_TIMEOUT(rig.app->isReady(), 5000);
    QVERIFY(rig.app->planReminderShown());
    QVERIFY(!rig.app->signInReminderShown());
    // Signed in without profiles, with a usable subscription: the re-login prompt as well.
    QTRY_COMPARE(dialogTitles(*rig.app).count(QStringLiteral("Sign-in reminder")), 1);
    QCOMPARE(dialogTitles(*rig.app).count(QStringLiteral("Plan reminder")), 1);
    rig.app->onSubscriptionChanged(nearlyUsedUp());
    QCOMPARE(dialogTitles(*rig.app).count(QStringLiteral("Plan reminder")), 1);
}

// A plan bought after sign-in replaces its profile: the old one goes and the new one comes in one
// step. That is no "signed in without a profile" moment, so no re-login prompt; an empty list is.
void TestApplication::replacingTheProfileIsNoMissingProfile()
{
    test::ScopedTimeScale scale(0.01);
    AppRig rig;
    rig.account.subscription = nearlyUsedUp();
    // No current profile is chosen: only the list matters here, and a choice would start a
    // configuration run that outlives the rig.
    Profile held;
    held.id = QStringLiteral("old");
    rig.state.config.profiles.push_back(held);
    rig.start(true);
    QTRY_VERIFY_WITH_TIMEOUT(rig.app->isReady(), 5000);
    const QString prompt = QStringLiteral("Sign-in reminder");

    rig.state.config.profiles.clear();
    rig.state.notifyChanged();
    Profile bought;
    bought.id = QStringLiteral("new");
    rig.state.config.profiles.push_back(bought);
    rig.state.notifyChanged();
    QTest::qWait(100);
    QCOMPARE(dialogTitles(*rig.app).count(prompt), 0);

    rig.state.config.profiles.clear();
    rig.state.notifyChanged();
    QTRY_COMPARE(dialogTitles(*rig.app).count(prompt), 1);
}

void TestApplication::autoUpdateTimerIsArmedAgain()
{
    AppRig rig;
    rig.start(false);
    QVERIFY(rig.app->autoUpdateTimer().isActive());
    QCOMPARE(rig.app->autoUpdateTimer().interval(), 1200 * 1000);
    QVERIFY(rig.app->autoUpdateTimer().isSingleShot());
}

void TestApplication::coreThatDoesNotConnectLeavesLinksAndPromptsOn()
{
    test::ScopedTimeScale scale(0.01);
    AppRig rig;
    rig.fixture.core.preloadError = QStringLiteral("the core did not connect");
    int linkListeners = 0;
    rig.state.isLoggedIn = false;
    ApplicationServices services;
    services.hooks.exitProcess = [&rig](int code) { rig.exits << code; };
    services.hooks.listenInstallConfigLinks = [&linkListeners](std::function<void(QString)>) {
        ++linkListeners;
    };
    rig.app = std::make_unique<Application>(rig.state, services);
    QTRY_VERIFY_WITH_TIMEOUT(rig.app->isReady(), 5000);
    QCOMPARE(linkListeners, 1);
    QVERIFY(rig.app->signInReminderShown());
    QVERIFY(rig.exits.isEmpty());
    // The window says so: the dashboard's status control offers the restart, and the reason
    // is shown.
    auto *dashboard = rig.app->window()->findChild<ui::DashboardView *>();
    QVERIFY(dashboard);
    QTRY_COMPARE(dashboard->coreStatusButton()->objectName(), QStringLiteral("disconnected"));
    // (Shown for a moment at this time scale: the status layer's log line tells.)
    QTRY_VERIFY([&rig] {
        for (const Log &log : rig.state.appState.logs.list()) {
            if (log.payload.contains(QStringLiteral("message: the core did not connect")))
                return true;
        }
        return false;
    }());
}

void TestApplication::searchModeHoldsBackTheExit()
{
    test::ScopedTimeScale scale(0.01);
    AppRig rig;
    rig.start(true);
    QTRY_VERIFY_WITH_TIMEOUT(rig.app->isReady(), 5000);
    auto *block = new ui::SystemBackBlock;
    QTRY_VERIFY(rig.state.appState.backBlock);
    // Closing the window does nothing while the block stands.
    rig.app->controller()->handleBackOrExit();
    QTest::qWait(20);
    QVERIFY(rig.exits.isEmpty());
    delete block;
    QTRY_VERIFY(!rig.state.appState.backBlock);
}

void TestApplication::linkBringsTheHiddenWindowForward()
{
    test::ScopedTimeScale scale(0.01);
    AppRig rig;
    std::function<void(QString)> deliver;
    rig.state.isLoggedIn = true;
    ApplicationServices services;
    services.hooks.exitProcess = [&rig](int code) { rig.exits << code; };
    services.hooks.listenInstallConfigLinks = [&deliver](std::function<void(QString)> receiver) {
        deliver = std::move(receiver);
    };
    rig.app = std::make_unique<Application>(rig.state, services);
    QTRY_VERIFY_WITH_TIMEOUT(rig.app->isReady() && deliver, 5000);
    rig.app->window()->hide();
    deliver(QStringLiteral("https://example.com/sub"));
    QVERIFY(rig.app->window()->isVisible());
    QTRY_VERIFY(dialogTitles(*rig.app).contains(appLocalizations.importUrl()));
}

// The core manager is part of the window's stack: the log switch reaches the core at once and
// again on every change of the setting.
void TestApplication::coreManagerKeepsTheCoreInStep()
{
    test::ScopedTimeScale scale(0.01);
    AppRig rig;
    rig.state.config.appSetting.openLogs = false;
    rig.start(true);
    QCOMPARE(rig.fixture.core.count(QStringLiteral("stopLog")), 1);
    rig.state.config.appSetting.openLogs = true;
    rig.state.notifyChanged();
    QTRY_COMPARE(rig.fixture.core.count(QStringLiteral("startLog")), 1);
}

void TestApplication::busyIndicatorStaysForItsMinimum()
{
    test::ScopedTimeScale scale(0.05); // 50 ms
    AppRig rig;
    rig.start(true);
    QTRY_VERIFY_WITH_TIMEOUT(rig.app->isReady(), 5000);
    QTRY_VERIFY(!rig.state.appState.loading);
    rig.state.setLoading(true);
    rig.state.setLoading(false);
    // A quick task does not flash the indicator.
    QVERIFY(rig.state.appState.loading);
    QTRY_VERIFY(!rig.state.appState.loading);
}

void TestApplication::programLogLinesReachTheLogList()
{
    test::ScopedTimeScale scale(0.01);
    AppRig rig;
    rig.start(true);
    appLog(AppLogLevel::info, QStringLiteral("from the program"));
    const auto has = [&rig] {
        for (const Log &log : rig.state.appState.logs.list()) {
            if (log.payload.contains(QStringLiteral("from the program")))
                return true;
        }
        return false;
    };
    QVERIFY(has());
    // From another thread it arrives through the store's thread.
    std::thread([] { appLog(AppLogLevel::info, QStringLiteral("from a worker")); }).join();
    QTRY_VERIFY([&rig] {
        for (const Log &log : rig.state.appState.logs.list()) {
            if (log.payload.contains(QStringLiteral("from a worker")))
                return true;
        }
        return false;
    }());
    rig.app.reset();
    appLog(AppLogLevel::info, QStringLiteral("after the view"));
}

void TestApplication::networkCheckRunsOnceTheStateExists()
{
    test::ScopedTimeScale scale(0.01);
    AppRig rig;
    auto checker = std::make_shared<test::CountingIpChecker>();
    DetectionState detection(checker, {});
    ApplicationServices services;
    services.hooks.exitProcess = [&rig](int code) { rig.exits << code; };
    services.shell.detection = &detection;
    rig.state.isLoggedIn = true;
    rig.app = std::make_unique<Application>(rig.state, services);
    QTRY_VERIFY_WITH_TIMEOUT(rig.app->isReady(), 5000);
    QVERIFY(rig.state.appState.isInit);
    detection.startCheck();
    QTRY_VERIFY(checker->calls > 0);
    rig.app.reset();
}

void TestApplication::windowTextsComeInTheChosenLanguage()
{
    test::ScopedTimeScale scale(0.01);
    AppRig rig;
    rig.state.config.appSetting.locale = QStringLiteral("ru");
    rig.start(true);
    QCOMPARE(AppLocalizations().loading(), QStringLiteral("Загрузка..."));
    rig.app.reset();
    rig.state.config.appSetting.locale = QStringLiteral("en");
    rig.start(true);
    QCOMPARE(AppLocalizations().loading(), QStringLiteral("Loading..."));
}

// No tray host runs here: the icon is still kept in step, for a tray that appears later.
void TestApplication::trayIconFollowsTheRunAndTun()
{
    test::ScopedTimeScale scale(0.01);
    // The icons among the assets, as beside the installed program.
    test::setExecutableDirPath(test::dataPath(QStringLiteral("../..")));
    const auto reset = qScopeGuard([] { test::setExecutableDirPath(QString()); });
    AppRig rig;
    rig.start(true);
    QTRY_VERIFY_WITH_TIMEOUT(rig.app->isReady(), 5000);
    Tray *tray = rig.app->tray();
    QVERIFY(!QSystemTrayIcon::isSystemTrayAvailable());
    const QString stopped = QStringLiteral("assets/images/icon/status_1.ico");
    QTRY_COMPARE(tray->iconPath(), stopped);
    // Every size of the file, not a stand-in drawing.
    QCOMPARE(tray->icon().availableSizes().size(), 6);
    const qint64 stoppedIcon = tray->icon().cacheKey();

    AppController *controller = rig.app->controller();
    test::awaitTask(controller->updateStatus(true));
    QTRY_COMPARE(tray->iconPath(), QStringLiteral("assets/images/icon/status_2.ico"));
    QCOMPARE(tray->icon().availableSizes().size(), 6);
    QVERIFY(tray->icon().cacheKey() != stoppedIcon);
    controller->groupSelection().updateTun();
    QTRY_COMPARE(tray->iconPath(), QStringLiteral("assets/images/icon/status_3.ico"));
    controller->groupSelection().updateTun();
    QTRY_COMPARE(tray->iconPath(), QStringLiteral("assets/images/icon/status_2.ico"));
    test::awaitTask(controller->updateStatus(false));
    QTRY_COMPARE(tray->iconPath(), stopped);
}

// The language setting changes while the tray menu is built: the menu then shows what a menu
// built in the new language shows, the entries of the model and those of the menu alike.
void TestApplication::trayMenuFollowsTheLanguage()
{
    test::ScopedTimeScale scale(0.01);
    AppRig rig;
    rig.state.config.appSetting.locale = QStringLiteral("en");
    rig.start(true);
    const auto reset = qScopeGuard([] {
        AppLocalizations::load(l10n::Locale{"en", std::nullopt});
    });
    QTRY_VERIFY_WITH_TIMEOUT(rig.app->isReady(), 5000);
    Tray *tray = rig.app->tray();
    const auto shown = [tray] {
        QStringList texts;
        for (const TrayMenuItem &item : tray->items())
            texts << item.text;
        return texts;
    };
    const auto inMenu = [tray] {
        QStringList texts;
        for (QAction *action : tray->menu()->actions())
            texts << action->text();
        return texts;
    };
    const auto builtNow = [tray] {
        QStringList texts;
        for (const TrayMenuItem &item : buildTrayMenu(tray->state()))
            texts << item.text;
        return texts;
    };
    QTRY_VERIFY(!tray->items().isEmpty());
    const QStringList english = shown();
    QVERIFY(english.contains(QStringLiteral("Exit")));

    Notifiers &notifiers = rig.app->pages().context().state.notifiers;
    for (const QString &locale : {QStringLiteral("ja"), QStringLiteral("en")}) {
        notifiers.settings.appSetting.updateState([&](AppSettingProps p) {
            p.locale = locale;
            return p;
        });
        // The catalogue in that language, then the menu.
        QTRY_COMPARE(AppLocalizations().exit() == QLatin1String("Exit"),
                     locale == QLatin1String("en"));
        QTRY_COMPARE(shown(), builtNow());
        QCOMPARE(inMenu(), builtNow());
        QCOMPARE(shown() == english, locale == QLatin1String("en"));
    }
    QCOMPARE(shown(), english);
}

void TestApplication::remindersDrawTheirIconsInTheThemeOfTheMoment_data()
{
    QTest::addColumn<bool>("signedIn");
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("width");
    // Narrower than 420 the icon stands above the texts.
    QTest::newRow("sign-in reminder, 400") << false << QStringLiteral("Sign-in reminder") << 400;
    QTest::newRow("plan reminder, 900") << true << QStringLiteral("Plan reminder") << 900;
}

// A reminder left open while the theme changes (the desktop's dark mode, which the theme follows
// live) draws its icon on a box in the primary container colour of the theme of the moment.
void TestApplication::remindersDrawTheirIconsInTheThemeOfTheMoment()
{
    QFETCH(bool, signedIn);
    QFETCH(QString, title);
    QFETCH(int, width);
    test::ScopedTimeScale scale(0.01);
    AppRig rig;
    if (signedIn)
        rig.account.subscription = nearlyUsedUp();
    rig.start(signedIn);
    rig.app->window()->resize(width, 700);
    const auto restore = qScopeGuard([] { test::applyUiTheme(test::UiTheme::light); });
    test::applyUiTheme(test::UiTheme::light);
    QTRY_VERIFY_WITH_TIMEOUT(rig.app->isReady(), 5000);
    if (signedIn)
        rig.app->onSubscriptionChanged(nearlyUsedUp());
    ui::CommonDialog *dialog = nullptr;
    QTRY_VERIFY([&] {
        for (ui::Route *route : rig.app->window()->navigator()->routes()) {
            auto *dialogRoute = qobject_cast<ui::DialogRoute *>(route);
            auto *shown =
                dialogRoute ? qobject_cast<ui::CommonDialog *>(dialogRoute->dialog()) : nullptr;
            if (shown && shown->title() == title)
                dialog = shown;
        }
        return dialog && dialog->isVisible();
    }());
    // The icon is the content's first item; its left edge is clear of the glyph.
    QWidget *box = dialog->child()->layout()->itemAt(0)->widget();
    QVERIFY(box);
    const ui::SchemeColors &colors = ui::theme().colors();
    const auto picture = [&] { return box->grab().toImage(); };
    const auto fill = [&] { return picture().pixelColor(3, box->height() / 2); };
    const auto ink = [&] {
        const QImage shot = picture();
        int count = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                count += test::nearColor(shot.pixelColor(x, y), colors.onPrimaryContainer) ? 1 : 0;
        return count;
    };
    for (const test::UiTheme theme : {test::UiTheme::light, test::UiTheme::dark}) {
        test::applyUiTheme(theme);
        QTRY_VERIFY2(test::nearColor(fill(), colors.primaryContainer),
                     qPrintable(test::uiThemeName(theme) + ": " + fill().name() +
                                " != " + colors.primaryContainer.name()));
        QTRY_VERIFY2(ink() > 20,
                     qPrintable(test::uiThemeName(theme) + ": " + QString::number(ink())));
        // A picture for a look by eye when OVRA_SHOT_DIR names a folder.
        if (const QString dir = qEnvironmentVariable("OVRA_SHOT_DIR"); !dir.isEmpty()) {
            QTest::qWait(300);
            rig.app->window()->grab().save(QDir(dir).filePath(
                QStringLiteral("%1-%2.png").arg(QString::fromLatin1(QTest::currentDataTag()),
                                                test::uiThemeName(theme))));
        }
    }
}

QTEST_MAIN(TestApplication)
#include "tst_application.moc"
