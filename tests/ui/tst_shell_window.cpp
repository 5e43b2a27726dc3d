/*
 * Qt Test suite that drives the shell's main window end to end. ShellFixture wires a fake-core
 * app, a GlobalState, an AppController whose exit requests are recorded instead of ending the
 * process, and the ShellUi installed as the app's interface. Each test builds its own fixture and
 * acts on the window through header buttons, keys, synthetic mouse events or state changes. It
 * then polls with the QTRY macros for the effect on state, the settings file, the global renderer
 * or an open dialog. ScopedTimeScale shortens the app's timers so debounced saves and render
 * pauses land within the timeouts, and the data-driven tests take their rows from the matching
 * _data slots through QFETCH.
 */
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QGuiApplication>
#include <QScreen>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLayout>
#include <QScopeGuard>
#include <QTest>
#include <QToolButton>

#include "app/app_controller.h"
#include "app/global_state.h"
#include "app/support/app_fakes.h"
#include "common/app_log.h"
#include "common/render.h"
#include "common/timing.h"
#include "platform/fakes/fake_platform.h"
#include "services/window_ext_manager.h"
#include "support/test_support.h"
#include "ui/shell/main_window.h"
#include "ui/shell/shell_ui.h"
#include "ui/shell/status_manager.h"
#include "ui/shell/window_header.h"
#include "ui/shell/window_manager.h"
#include "ui/widgets/dialog.h"
#include "ui/widgets/scaffold_navigator.h"
#include "ui/widgets/theme.h"
#include "support/scoped_language.h"
#include "support/ui_test_support.h"

using namespace ovra;

namespace {

// A window over a store with a fake core, a controller whose exit is recorded, and the shell's
// user-interface implementation installed.
struct ShellFixture
{
    // Declared first, so it is constructed before state, which takes its services, and destroyed
    // after every other member.
    test::AppFixture app;
    GlobalState state{app.services()};
    // Exit codes the controller asked for, in order; an empty list means the process would not
    // have ended.
    QList<int> exits;
    // Every value handed to the auto-launch service, in order, so a test can count how often the
    // setting was applied.
    QList<bool> autoLaunch;
    // Declared before window, so on destruction the window goes first while the controller
    // registered in state still exists.
    std::unique_ptr<AppController> controller;
    // Held by pointer so a test can destroy the window early with reset() and check that its
    // listeners go with it.
    std::unique_ptr<MainWindow> window;
    ShellUi ui;

    // A null windowExt leaves the window without an extension manager; only the terminate test
    // passes one.
    explicit ShellFixture(WindowExtManager *windowExt = nullptr)
    {
        AppControllerHooks hooks;
        // Records the code instead of exiting, so a close that would end the app can be checked
        // and the test process keeps running.
        hooks.exitProcess = [this](int code) { exits << code; };
        controller = std::make_unique<AppController>(state, hooks);
        // The controller is registered with the state before the window is constructed.
        state.setAppController(controller.get());
        ShellServices services;
        services.updateAutoLaunch = [this](bool on) { autoLaunch << on; };
        services.windowExt = windowExt;
        window = std::make_unique<MainWindow>(state, services);
        // Binding the UI to this window and installing it globally routes prompts such as
        // showReloginPrompt into this window's navigator.
        ui.setWindow(window.get());
        setAppUi(&ui);
        // A fixed 800 by 600 start before showing, so geometry checks begin from known values.
        window->resize(800, 600);
        window->showWindow();
    }
    // The wait's result is discarded: a timeout here must not fail the test. The global UI is
    // cleared before the ui member is destroyed, so nothing reaches a destroyed ShellUi.
    ~ShellFixture()
    {
        // The window reads the intranet address a moment after it opens: let that end too.
        (void)QTest::qWaitFor([this] { return state.appState.localIp.has_value(); }, 5000);
        setAppUi(nullptr);
    }

    // Returns an empty object when the file cannot be opened. The config may be stored as a JSON
    // string to parse again, e.g. {"config":"{\"windowProps\":{}}"}, or as a nested object; both
    // yield the same QJsonObject.
    QJsonObject savedConfig() const
    {
        QFile file(app.settingsPath());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        const QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
        const QJsonValue config = root.value(QStringLiteral("config"));
        return config.isString() ? QJsonDocument::fromJson(config.toString().toUtf8()).object()
                                 : config.toObject();
    }
};

// Delivers the event synchronously with sendEvent, so the header's handlers have run by the next
// line. Moves carry NoButton as the triggering button while buttons still says what is held; other
// types carry LeftButton.
void sendMouse(QWidget *widget, QEvent::Type type, QPoint pos, Qt::MouseButtons buttons)
{
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, QPointF(pos), QPointF(widget->mapToGlobal(pos)), button, buttons,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &event);
}

// Fails with both colours' names in the message; the arguments are evaluated more than once, so
// they must give the same result each time.
#define VERIFY_NEAR(a, b)                                                                          \
    QVERIFY2(test::nearColor(a, b), qPrintable((a).name() + " != " + (b).name()))

// Renders the icon at 24 by 24 and returns the most opaque pixel, so transparent background loses
// to the drawn glyph. The comparison is strict, so the earliest of equally opaque pixels wins; an
// empty image gives an invalid QColor.
QColor inkOf(const QIcon &icon)
{
    const QImage image = icon.pixmap(QSize(24, 24)).toImage();
    QColor best;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (!best.isValid() || image.pixelColor(x, y).alpha() > best.alpha())
                best = image.pixelColor(x, y);
    return best;
}

} // namespace

// Each private slot is one test, run in declaration order by QTEST_MAIN; a slot with a _data twin
// runs once per row.
class TestShellWindow : public QObject
{
    Q_OBJECT

private slots:
    void closeGoesThroughBackOrExit_data();
    void closeGoesThroughBackOrExit();
    void closeWhileBackBlockedDoesNothing();
    void terminateRequestExitsRegardless();
    void moveAndResizeUpdateTheirHalfOfTheGeometry();
    void minimiseSavesConfigurationLater();
    void showWindowKeepsTheMaximisedState();
    void leavingTheScreenPausesRendering_data();
    void leavingTheScreenPausesRendering();
    void headerMaximiseAndPinReadTheWindowFirst();
    void autoLaunchAppliesOnlyTheLastValue();
    void notifierReachesTheStatusLayer();
    void placementFollowsTheSavedGeometry();
    void headerMovesOnlyPastTheDragDistance();
    void doubleClickOnHeaderMaximisesWithoutMoving();
    void titleBarFollowsTheTheme();
    void viewSizeIsTheWholeWindow();
    void intranetAddressIsReadAtStart();
    void reloginPromptReadsTheLanguageAndDrawsItsLock_data();
    void reloginPromptReadsTheLanguageAndDrawsItsLock();
    void updateDialogTextsUseTheThemeStyles();
};

// Three triggers times two settings give six rows, named like "Control+W, exit".
void TestShellWindow::closeGoesThroughBackOrExit_data()
{
    QTest::addColumn<QString>("trigger");
    QTest::addColumn<bool>("minimizeOnExit");
    for (const char *trigger : {"close request", "Control+W", "header close"}) {
        QTest::addRow("%s, minimise on exit", trigger) << QString::fromLatin1(trigger) << true;
        QTest::addRow("%s, exit", trigger) << QString::fromLatin1(trigger) << false;
    }
}

void TestShellWindow::closeGoesThroughBackOrExit()
{
    QFETCH(QString, trigger);
    QFETCH(bool, minimizeOnExit);
    // Scales the app's timing constants while in scope, so the hide or exit that follows fits the
    // two-second timeouts.
    test::ScopedTimeScale scale(0.01);
    ShellFixture f;
    f.state.config.appSetting.minimizeOnExit = minimizeOnExit;
    // The triggers below need a mapped window; a close or key sent earlier may not reach the
    // window's handlers.
    QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));

    if (trigger == QLatin1String("close request")) {
        f.window->close();
    } else if (trigger == QLatin1String("Control+W")) {
        // Control+W is a shortcut, which Qt delivers only to the active window.
        f.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
        QTest::keyClick(f.window.get(), Qt::Key_W, Qt::ControlModifier);
    } else {
        f.window->headerContainer()->header()->closeButton()->click();
    }

    // Minimise on exit only hides, with no exit request and the settings already written;
    // otherwise the app exits with code 0 after asking the core to destroy itself.
    if (minimizeOnExit) {
        QTRY_VERIFY_WITH_TIMEOUT(!f.window->isVisible(), 2000);
        QVERIFY(f.exits.isEmpty());
        // Saved before hiding.
        QVERIFY(QFile::exists(f.app.settingsPath()));
    } else {
        QTRY_COMPARE_WITH_TIMEOUT(f.exits, QList<int>{0}, 2000);
        QVERIFY(f.app.core.calls.contains(QStringLiteral("destroy")));
    }
}

void TestShellWindow::closeWhileBackBlockedDoesNothing()
{
    test::ScopedTimeScale scale(0.01);
    // A fresh fixture each pass, destroyed at the end of the iteration, so the two settings do not
    // share a window.
    for (bool minimizeOnExit : {true, false}) {
        ShellFixture f;
        f.state.config.appSetting.minimizeOnExit = minimizeOnExit;
        f.state.appState.backBlock = true;
        f.window->close();
        f.window->headerContainer()->header()->closeButton()->click();
        // Gives queued handling time to run before asserting that nothing happened.
        QTest::qWait(50);
        QVERIFY(f.window->isVisible());
        QVERIFY(f.exits.isEmpty());
    }
}

void TestShellWindow::terminateRequestExitsRegardless()
{
    test::ScopedTimeScale scale(0.01);
    // Declared before the fixture, so the fake event source and the extension manager outlive the
    // window that listens to them.
    fake::ScopedWindowEvents events;
    WindowExtManager windowExt;
    ShellFixture f(&windowExt);
    f.state.config.appSetting.minimizeOnExit = true;
    f.state.appState.backBlock = true;
    // A platform terminate request exits with code 0 even though both minimise on exit and back
    // blocking are set.
    events->send(QStringLiteral("shouldTerminate"));
    QTRY_COMPARE_WITH_TIMEOUT(f.exits, QList<int>{0}, 2000);
    // The listener goes with the window.
    f.window.reset();
    events->send(QStringLiteral("shouldTerminate"));
    QTest::qWait(50);
    // Still one exit: the second request found no listener.
    QCOMPARE(f.exits.size(), 1);
}

void TestShellWindow::moveAndResizeUpdateTheirHalfOfTheGeometry()
{
    test::ScopedTimeScale scale(0.01);
    ShellFixture f;
    QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
    // Fields run width, height, top, left: 700 by 500 at top 10, left 20.
    f.state.config.windowProps = WindowProps{700, 500, 10, 20};

    // move(140, 120) must set left 140 and top 120 and leave width and height at 700 and 500;
    // geometry reaches the state through events, hence QTRY on the first check only.
    f.window->move(140, 120);
    QTRY_COMPARE(f.state.config.windowProps.left, std::optional<double>(140));
    QCOMPARE(f.state.config.windowProps.top, std::optional<double>(120));
    QCOMPARE(f.state.config.windowProps.width, 700.0);
    QCOMPARE(f.state.config.windowProps.height, 500.0);

    f.window->resize(640, 480);
    QTRY_COMPARE(f.state.config.windowProps.width, 640.0);
    QCOMPARE(f.state.config.windowProps.height, 480.0);
    QCOMPARE(f.state.config.windowProps.left, std::optional<double>(140));

    // Written to the settings store once the changes have stopped for the save delay.
    QTRY_COMPARE_WITH_TIMEOUT(
        f.savedConfig().value(QStringLiteral("windowProps")).toObject().value("width").toDouble(),
        640.0, 2000);
}

void TestShellWindow::minimiseSavesConfigurationLater()
{
    test::ScopedTimeScale scale(0.01);
    ShellFixture f;
    QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
    QStringList lines;
    // Captures log lines and keeps the old sink; the scope guard restores it even when a check
    // fails.
    AppLogSink previous =
        setAppLogSink([&lines](AppLogLevel, const QString &line) { lines << line; });
    const auto restore = qScopeGuard([&] { setAppLogSink(previous); });
    // A save the window's first placement asked for has had its time; its file goes, so the
    // one below is the minimise's own.
    QTest::qWait(int(timing::kSavePreferencesDebounce.get().count() * 10));
    QFile::remove(f.app.settingsPath());
    f.window->headerContainer()->header()->minimizeButton()->click();
    QTRY_VERIFY(lines.contains(QStringLiteral("[APP] minimize")));
    // Saved even though nothing changed.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(f.app.settingsPath()), 5000);
    // Brings the window back before the fixture is torn down.
    f.window->showWindow();
}

// The tray's "Show", a hot key or a link brings a minimised window back as it was.
void TestShellWindow::showWindowKeepsTheMaximisedState()
{
    ShellFixture f;
    QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
    // Maximise, then minimise, so the restore must go back to maximised rather than to the normal
    // size.
    f.window->showMaximized();
    f.window->showMinimized();
    QTRY_VERIFY(f.window->isMinimized());
    f.window->showWindow();
    QTRY_VERIFY(!f.window->isMinimized());
    QVERIFY(f.window->isMaximized());
    QVERIFY(f.window->isVisible());
}

void TestShellWindow::leavingTheScreenPausesRendering_data()
{
    QTest::addColumn<QString>("leave");
    QTest::addColumn<QString>("back");
    // Three ways off and back: hide then showWindow, minimise then showNormal, minimise then
    // showWindow.
    QTest::newRow("hidden, shown again") << "hide" << "show";
    QTest::newRow("minimised, restored") << "minimise" << "restore";
    QTest::newRow("minimised, shown again") << "minimise" << "show";
}

// Frames stop a while after the window leaves the screen, however it leaves, and start again at
// once when it comes back.
void TestShellWindow::leavingTheScreenPausesRendering()
{
    QFETCH(QString, leave);
    QFETCH(QString, back);
    test::ScopedTimeScale scale(0.01);
    ShellFixture f;
    QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
    // render() is global: it is resumed before the test and again on exit, even on failure, so
    // later tests do not start paused.
    render().resume();
    const auto resumeAfter = qScopeGuard([] { render().resume(); });
    // On screen, rendering goes on past the pause's delay.
    QTest::qWait(2 * timing::kRenderPause.ms());
    QVERIFY(!render().isPaused());

    if (leave == QLatin1String("hide"))
        f.window->hideWindow();
    else
        f.window->headerContainer()->header()->minimizeButton()->click();
    // Pausing waits for the delay, so it is polled; resuming on return is immediate and is checked
    // without retrying.
    QTRY_VERIFY_WITH_TIMEOUT(render().isPaused(), 2000);

    if (back == QLatin1String("restore"))
        f.window->showNormal();
    else
        f.window->showWindow();
    QTRY_VERIFY(f.window->isVisible() && !f.window->isMinimized());
    QVERIFY(!render().isPaused());
    // Nothing left pending pauses it again.
    QTest::qWait(2 * timing::kRenderPause.ms());
    QVERIFY(!render().isPaused());
}

void TestShellWindow::headerMaximiseAndPinReadTheWindowFirst()
{
    ShellFixture f;
    QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
    WindowHeader *header = f.window->headerContainer()->header();
    // The header keeps its own maximised and pinned flags, which start false.
    QVERIFY(!header->isMaximized());
    QVERIFY(!header->isPinned());

    header->maximizeButton()->click();
    QTRY_VERIFY(f.window->isMaximized());
    QVERIFY(header->isMaximized());

    // Restored by other means: the icon stays, the next press reads the window and toggles.
    f.window->showNormal();
    QTRY_VERIFY(!f.window->isMaximized());
    // The flag stays true after showNormal because the header is not told; the next press reads
    // the window's actual state and maximises again.
    QVERIFY(header->isMaximized());
    header->maximizeButton()->click();
    QTRY_VERIFY(f.window->isMaximized());
    QVERIFY(header->isMaximized());

    // Pinning toggles the stay-on-top hint. Changing window flags in Qt hides a shown top-level
    // widget, so visibility is checked after it.
    header->pinButton()->click();
    QVERIFY(header->isPinned());
    QVERIFY(f.window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(f.window->isVisible());
    header->pinButton()->click();
    QVERIFY(!header->isPinned());
    QVERIFY(!f.window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
}

void TestShellWindow::autoLaunchAppliesOnlyTheLastValue()
{
    // A scale of 0.05 keeps the auto-launch debounce long enough for the two quick changes below
    // to merge.
    test::ScopedTimeScale scale(0.05);
    ShellFixture f;
    // Two changes ending where they began give a single call with the initial value, e.g. false
    // then true then false yields [false]; a later change adds [false, true].
    const bool initial = f.state.config.appSetting.autoLaunch;
    f.state.config.appSetting.autoLaunch = !initial;
    f.state.notifyChanged();
    f.state.config.appSetting.autoLaunch = initial;
    f.state.notifyChanged();
    QTRY_COMPARE_WITH_TIMEOUT(f.autoLaunch, QList<bool>{initial}, 2000);
    f.state.config.appSetting.autoLaunch = !initial;
    f.state.notifyChanged();
    QTRY_COMPARE_WITH_TIMEOUT(f.autoLaunch, (QList<bool>{initial, !initial}), 2000);
}

void TestShellWindow::notifierReachesTheStatusLayer()
{
    ShellFixture f;
    // The empty message is dropped: one notice shown, nothing queued.
    f.state.showNotifier(QStringLiteral("saved"));
    f.state.showNotifier(QString());
    QCOMPARE(f.window->statusManager()->shown().size(), 1);
    QCOMPARE(f.window->statusManager()->shown().first().text, QStringLiteral("saved"));
    QCOMPARE(f.window->statusManager()->waitingCount(), 0);
}

void TestShellWindow::placementFollowsTheSavedGeometry()
{
    // No fixture: placeWindow is called on a bare widget against the primary screen's available
    // area.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget window;
    // Below the 680 by 580 default, so the default size is not raised by the minimum.
    window.setMinimumSize(380, 400);

    // Nothing stored: the default size, centred.
    placeWindow(&window, WindowProps{});
    QCOMPARE(window.size(), QSize(680, 580));
    QCOMPARE(window.geometry().center(), screen.center());

    // A stored position on a display is used.
    placeWindow(&window, WindowProps{500, 450, 20, 30});
    QCOMPARE(window.size(), QSize(500, 450));
    QCOMPARE(window.pos(), QPoint(30, 20));

    // Only the bottom-right corner on a display: still moved there.
    const int left = screen.left() - 200;
    placeWindow(&window, WindowProps{500, 450, double(screen.top() + 10), double(left)});
    QCOMPARE(window.pos(), QPoint(left, screen.top() + 10));

    // Neither corner on any display: left to the system.
    const QPoint before = window.pos();
    // The position saved above must be left untouched.
    placeWindow(&window, WindowProps{500, 450, -5000, -5000});
    QCOMPARE(window.pos(), before);
}

void TestShellWindow::headerMovesOnlyPastTheDragDistance()
{
    ShellFixture f;
    WindowHeader *header = f.window->headerContainer()->header();
    QSignalSpy moves(header, &WindowHeader::moveStarted);
    const QPoint start(60, 20);
    // With drag distance d, a move of d minus 1 pixels starts nothing and a move of exactly d
    // starts the move.
    const int distance = QApplication::startDragDistance();
    sendMouse(header, QEvent::MouseButtonPress, start, Qt::LeftButton);
    // A press alone never starts a move.
    QCOMPARE(moves.count(), 0);
    sendMouse(header, QEvent::MouseMove, start + QPoint(distance - 1, 0), Qt::LeftButton);
    QCOMPARE(moves.count(), 0);
    sendMouse(header, QEvent::MouseMove, start + QPoint(distance, 0), Qt::LeftButton);
    QCOMPARE(moves.count(), 1);
    // One move per drag.
    sendMouse(header, QEvent::MouseMove, start + QPoint(3 * distance, 0), Qt::LeftButton);
    QCOMPARE(moves.count(), 1);
    // The release ends the drag, so the button-less move after it is ignored.
    sendMouse(header, QEvent::MouseButtonRelease, start + QPoint(3 * distance, 0), Qt::NoButton);
    // Moving without a press does nothing.
    sendMouse(header, QEvent::MouseMove, start + QPoint(6 * distance, 0), Qt::NoButton);
    QCOMPARE(moves.count(), 1);
}

void TestShellWindow::doubleClickOnHeaderMaximisesWithoutMoving()
{
    ShellFixture f;
    QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
    WindowHeader *header = f.window->headerContainer()->header();
    QSignalSpy moves(header, &WindowHeader::moveStarted);
    const QPoint at(60, 20);
    // Press, release, double click, release: the sequence Qt delivers for a real double click.
    sendMouse(header, QEvent::MouseButtonPress, at, Qt::LeftButton);
    sendMouse(header, QEvent::MouseButtonRelease, at, Qt::NoButton);
    sendMouse(header, QEvent::MouseButtonDblClick, at, Qt::LeftButton);
    sendMouse(header, QEvent::MouseButtonRelease, at, Qt::NoButton);
    QTRY_VERIFY(f.window->isMaximized());
    QVERIFY(header->isMaximized());
    // A double click without movement maximises and starts no window move.
    QCOMPARE(moves.count(), 0);
}

void TestShellWindow::titleBarFollowsTheTheme()
{
    ShellFixture f;
    WindowHeader *header = f.window->headerContainer()->header();
    for (const test::UiTheme theme : {test::UiTheme::light, test::UiTheme::dark}) {
        // Applied per pass, so both the light and dark schemes are checked on the same header.
        test::applyUiTheme(theme);
        const ui::SchemeColors &colors = ui::theme().colors();
        for (QToolButton *button : {header->pinButton(), header->minimizeButton(),
                                    header->maximizeButton(), header->closeButton()})
            VERIFY_NEAR(inkOf(button->icon()), colors.onSurface);
        // The strip: secondary at 15 % over what lies below it.
        const QColor below = f.window->palette().color(QPalette::Window);
        // Renders the header alone and samples one pixel of its strip.
        const QColor shown = test::renderWidget(header).pixelColor(5, 5);
        VERIFY_NEAR(shown, ui::lerpColor(below, colors.secondary, 0.15));
    }
}

void TestShellWindow::viewSizeIsTheWholeWindow()
{
    ShellFixture f;
    // A 900 by 650 window reports a 900 by 650 view, not the area below the header.
    f.window->resize(900, 650);
    // The title-bar strip counts too.
    QTRY_COMPARE(f.state.appState.viewSize, QSizeF(900, 650));
}

// The platform reports only changes of the network; the dashboard's intranet card must not wait
// for one to show the address (or "No network").
void TestShellWindow::intranetAddressIsReadAtStart()
{
    // Polls localIp, which the window sets shortly after it opens, with no network change event
    // sent.
    test::ScopedTimeScale scale(0.05);
    ShellFixture f;
    QTRY_VERIFY(f.state.appState.localIp.has_value());
}

void TestShellWindow::reloginPromptReadsTheLanguageAndDrawsItsLock_data()
{
    QTest::addColumn<QString>("language");
    // Stored as an int and cast back with test::UiTheme(theme).
    QTest::addColumn<int>("theme"); // a test::UiTheme
    QTest::addColumn<int>("width");
    QTest::addColumn<QStringList>("texts"); // title, heading, then the two buttons
    const QStringList english{"Sign-in reminder", "Please sign in again", "Maybe later",
                              "Sign in again"};
    const QStringList chinese{"登录提醒", "需要重新登录", "稍后再说", "重新登录"};
    const int light = int(test::UiTheme::light);
    const int dark = int(test::UiTheme::dark);
    // 420 is the narrowest window that keeps the lock beside the texts.
    QTest::newRow("en, light, 420") << "en" << light << 420 << english;
    QTest::newRow("en, dark, 420") << "en" << dark << 420 << english;
    QTest::newRow("zh_CN, light, 420") << "zh_CN" << light << 420 << chinese;
    QTest::newRow("zh_CN, dark, 420") << "zh_CN" << dark << 420 << chinese;
    QTest::newRow("en, dark, 419") << "en" << dark << 419 << english;
    QTest::newRow("ru, light, 400")
        << "ru" << light << 400
        << QStringList{"Напоминание о входе", "Требуется повторный вход", "Может быть, позже",
                       "Войти снова"};
}

// The re-sign-in prompt reads its texts in the interface language, and its lock is drawn in the
// theme's colours on a box in the primary container colour, beside the texts or, in a narrow
// window, centred above them.
void TestShellWindow::reloginPromptReadsTheLanguageAndDrawsItsLock()
{
    QFETCH(QString, language);
    QFETCH(int, theme);
    QFETCH(int, width);
    QFETCH(QStringList, texts);
    // Declared before the fixture, so the window is built in the row's language and the language
    // is restored after the window is destroyed.
    const test::ScopedLanguage scoped(language);
    ShellFixture f;
    // After the window, which applies the theme of the settings.
    test::applyUiTheme(test::UiTheme(theme));
    QCOMPARE(ui::theme().isDark(), theme == int(test::UiTheme::dark));
    f.window->resize(width, 600);
    std::optional<bool> answer;
    // The coroutine is started at once and runs until it awaits the prompt; answer is set only
    // when the prompt resolves, and the task is kept in prompt while the test runs.
    auto prompt = [&]() -> QCoro::Task<> {
        answer = co_await f.ui.showReloginPrompt(QStringLiteral("the reason"));
    }();

    ui::CommonDialog *dialog = nullptr;
    QTRY_VERIFY(f.window->navigator()->topRoute());
    auto *route = qobject_cast<ui::DialogRoute *>(f.window->navigator()->topRoute());
    QVERIFY(route);
    QTRY_VERIFY((dialog = qobject_cast<ui::CommonDialog *>(route->dialog())) &&
                dialog->isVisible());
    QWidget *content = dialog->child();
    // Collected in the order title, non-empty labels in child order, then buttons.
    QStringList shown{dialog->title()};
    for (const QLabel *label : content->findChildren<QLabel *>()) {
        if (!label->text().isEmpty())
            shown << label->text();
    }
    const QList<QAbstractButton *> buttons = dialog->findChildren<QAbstractButton *>();
    for (const QAbstractButton *button : buttons)
        shown << button->text();
    // The expected order is title, heading, the caller's reason, then the later button and the
    // sign-in button.
    QCOMPARE(shown, QStringList({texts[0], texts[1], "the reason", texts[2], texts[3]}));

    // The box is the content's first item; its left edge is clear of the lock.
    QWidget *box = content->layout()->itemAt(0)->widget();
    QVERIFY(box);
    const ui::SchemeColors &colors = ui::theme().colors();
    // Mapped into window coordinates because the grabs below are of the whole window.
    const QRect area(box->mapTo(f.window.get(), QPoint(0, 0)), box->size());
    const auto boxFill = [&] {
        // Three pixels inside the box's left edge at its vertical centre, clear of the lock.
        return f.window->grab().toImage().pixelColor(area.left() + 3, area.center().y());
    };
    QTRY_VERIFY2(test::nearColor(boxFill(), colors.primaryContainer),
                 qPrintable(boxFill().name() + " != " + colors.primaryContainer.name()));
    // The dialog fades in: the lock's ink reaches its colour once the fade is over, which on a
    // busy machine can be after the box already looks filled.
    const auto ink = [&] {
        // Counts the pixels in the box that match the lock's ink; more than 20 means the lock is
        // drawn.
        const QImage shot = f.window->grab(area).toImage();
        int count = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                count += test::nearColor(shot.pixelColor(x, y), colors.onPrimaryContainer) ? 1 : 0;
        return count;
    };
    QTRY_VERIFY2(ink() > 20, qPrintable(QString::number(ink())));
    // A picture for a look by eye when OVRA_SHOT_DIR names a folder.
    if (const QString dir = qEnvironmentVariable("OVRA_SHOT_DIR"); !dir.isEmpty())
        f.window->grab().save(QDir(dir).filePath(QStringLiteral("relogin-%1.png").arg(
            QString(QTest::currentDataTag()).replace(QStringLiteral(", "), QStringLiteral("-")))));
    // A theme change reaches the open prompt.
    const QColor before = colors.primaryContainer;
    ui::ThemeSettings blue = ui::theme().settings();
    blue.seedColor = 0xFF1565C0u;
    ui::theme().apply(blue);
    QVERIFY(!test::nearColor(colors.primaryContainer, before));
    QTRY_VERIFY2(test::nearColor(boxFill(), colors.primaryContainer),
                 qPrintable(boxFill().name() + " != " + colors.primaryContainer.name()));
    // So does a language change, all but the reason, which the caller words.
    AppLocalizations::load(l10n::Locale{QStringLiteral("ja"), std::nullopt, std::nullopt});
    QTRY_COMPARE(dialog->title(), QStringLiteral("ログインのお知らせ"));
    // Unlike the first collection, labels are taken whether or not they are empty.
    const auto textsNow = [&] {
        QStringList now;
        for (const QLabel *label : content->findChildren<QLabel *>())
            now << label->text();
        for (const QAbstractButton *button : buttons)
            now << button->text();
        return now;
    };
    QTRY_COMPARE(textsNow(), QStringList({"再度ログインが必要です", "the reason", "また後で",
                                          "再度ログイン"}));
    // The first label is the heading.
    const QWidget *heading = content->findChildren<QLabel *>().first();
    if (width < 420) {
        // In a narrow window the box is centred to within one pixel and ends above the heading; in
        // a wide one it ends left of the heading.
        QVERIFY(std::abs(box->geometry().center().x() - content->rect().center().x()) <= 1);
        QVERIFY(box->geometry().bottom() < heading->y());
    } else {
        QVERIFY(box->geometry().right() < heading->x());
    }

    // The first button is the later choice, which resolves the prompt with false.
    buttons.first()->click();
    QTRY_COMPARE(answer, std::optional<bool>(false));
}

// The update dialog shows the version line in the small headline style and the notes in the
// medium body style, both following the text scale.
void TestShellWindow::updateDialogTextsUseTheThemeStyles()
{
    ShellFixture f;
    test::applyUiTheme(test::UiTheme::light);
    // Reapplies the light theme on exit, even on failure, so later tests find a known global
    // theme.
    const auto restore = qScopeGuard([] { test::applyUiTheme(test::UiTheme::light); });
    std::optional<bool> answer;
    auto dialogTask = [&]() -> QCoro::Task<> {
        // The version text's trailing space and newline must be shown unchanged, as checked below.
        answer = co_await f.ui.showUpdateDialog(QStringLiteral("New"), QStringLiteral("v2 \n"),
                                                QStringLiteral("notes"), QStringLiteral("Get"));
    }();
    ui::CommonDialog *dialog = nullptr;
    QTRY_VERIFY(f.window->navigator()->topRoute());
    auto *route = qobject_cast<ui::DialogRoute *>(f.window->navigator()->topRoute());
    QVERIFY(route && (dialog = qobject_cast<ui::CommonDialog *>(route->dialog())));
    // Exactly two labels: the version line first, then the notes.
    const QList<QLabel *> labels = dialog->child()->findChildren<QLabel *>();
    QCOMPARE(labels.size(), 2);
    // At text scales 1.0 and 1.4 the label sizes must match the theme styles, and the two styles
    // must differ so the check can tell them apart.
    for (const double scale : {1.0, 1.4}) {
        test::applyTextScale(scale);
        const ui::TextStyle headline = ui::theme().text(ui::TextRole::headlineSmall);
        const ui::TextStyle body = ui::theme().bodyMedium();
        QCOMPARE(labels[0]->text(), QStringLiteral("v2 \n"));
        QCOMPARE(labels[0]->font().pixelSize(), headline.font.pixelSize());
        QCOMPARE(labels[1]->font().pixelSize(), body.font.pixelSize());
        QVERIFY(headline.font.pixelSize() != body.font.pixelSize());
    }
    // The first button declines, resolving the dialog with false.
    dialog->findChildren<QAbstractButton *>().first()->click();
    QTRY_COMPARE(answer, std::optional<bool>(false));
}

// QTEST_MAIN creates the QApplication and runs the slots; the moc include is needed because
// Q_OBJECT is declared in this .cpp.
QTEST_MAIN(TestShellWindow)
#include "tst_shell_window.moc"
