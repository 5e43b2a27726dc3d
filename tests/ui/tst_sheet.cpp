/*
 * Checks the adaptive sheet routes: which route and scaffold a sheet or extend gets for a window
 * width, their geometry, the blurred backdrop, dismissal by barrier tap, close button or drag, and
 * how their bar follows the theme. Each test makes a NavigatorWindow of a given width and opens
 * content through showSheet, showSheetAsync or showExtend with a Builder. The Builder's recorded
 * types show which SheetType the route asked for. Most tests shorten time with ScopedTimeScale and
 * wait until the route's animation has completed before they measure. initTestCase sets the light
 * theme, and tests that change the theme put it back.
 */
#include <QAccessible>
#include <QLabel>
#include <QMouseEvent>
#include <QScopeGuard>
#include <QTest>

#include "state/app_state_record.h"
#include "support/navigator_window.h"
#include "support/test_support.h"
#include "support/ui_test_support.h"
#include "ui/widgets/scaffold.h"
#include "ui/widgets/scaffold_navigator.h"
#include "ui/widgets/sheet.h"
#include "ui/widgets/side_sheet.h"
#include "ui/widgets/theme.h"

using namespace ovra;
using namespace ovra::ui;

namespace {

using Window = test::NavigatorWindow;

// Records the type each build was asked for.
struct Builder
{
    // Types in the order the builds asked for them; comparing the exact list proves one build with
    // one type.
    QList<SheetType> types;
    // The returned builder captures this, so the Builder must outlive the route's builds. It
    // ignores the parent argument and wraps a label at least 120 px tall in a scaffold of the
    // asked type, so the scaffold's chrome shows the route's choice.
    SheetBuilder make(const QString &title = QStringLiteral("Options"))
    {
        return [this, title](QWidget *, SheetType type) -> QWidget * {
            types << type;
            auto *body = new QLabel(QStringLiteral("body"));
            body->setMinimumHeight(120);
            return new AdaptiveSheetScaffold(type, body, title);
        };
    }
};

template <class T> T *visibleNamed(QWidget *root, const char *name)
{
    for (T *w : root->findChildren<T *>(QString::fromLatin1(name))) {
        if (w->isVisibleTo(root))
            return w;
    }
    return nullptr;
}

// A mouse event with its own time stamp, so a drag has a known speed.
void sendMouse(QWidget *target, QEvent::Type type, QPointF global, ulong stamp,
               Qt::MouseButtons buttons)
{
    // The local and window positions are both the point local to the target; the global position
    // is kept for drag code that reads it.
    const QPointF local = target->mapFromGlobal(global);
    QMouseEvent event(type, local, local, global,
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, {});
    // An explicit stamp lets a test set the drag's speed, which then depends on the distance over
    // the stamp gaps rather than wall time.
    event.setTimestamp(stamp);
    QCoreApplication::sendEvent(target, &event);
}

} // namespace

class TestSheet : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { test::applyUiTheme(test::UiTheme::light); }

    void viewModeBoundaries_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<ViewMode>("mode");
        // Pairs on either side of each cut: 600 is still mobile and 840 still laptop, so both
        // upper bounds are inclusive.
        QTest::newRow("600") << 600.0 << ViewMode::mobile;
        QTest::newRow("601") << 601.0 << ViewMode::laptop;
        QTest::newRow("840") << 840.0 << ViewMode::laptop;
        QTest::newRow("841") << 841.0 << ViewMode::desktop;
    }

    void viewModeBoundaries()
    {
        QFETCH(double, width);
        QFETCH(ViewMode, mode);
        QCOMPARE(viewModeForWidth(width), mode);
    }

    void showSheetByWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("side");
        // The sheet's type follows the mobile cut above: 600 gives a bottom sheet, 601 a side
        // sheet.
        QTest::newRow("600 gives a bottom sheet") << 600 << false;
        QTest::newRow("601 gives a side sheet") << 601 << true;
    }

    void showSheetByWidth()
    {
        QFETCH(int, width);
        QFETCH(bool, side);
        test::ScopedTimeScale fast(0.01);
        Window w(width);
        Builder b;
        Route *route = showSheet(w.home, b.make());
        QVERIFY(route);
        // The builder ran exactly once, with the type matching the width.
        QCOMPARE(b.types, QList<SheetType>{side ? SheetType::sideSheet : SheetType::bottomSheet});
        QTRY_COMPARE(route->animation()->status(), AnimationStatus::completed);
        if (side) {
            auto *sheetRoute = qobject_cast<ModalSideSheetRoute *>(route);
            QVERIFY(sheetRoute);
            // A side sheet is 360 wide and as tall as the 600 px window. Its right() is width - 1
            // because QRect's right edge is inclusive, so the sheet is flush with the window's
            // edge.
            QCOMPARE(sheetRoute->sheet()->width(), 360);
            QCOMPARE(sheetRoute->sheet()->geometry().right(), width - 1);
            QCOMPARE(sheetRoute->sheet()->height(), 600);
            // A side sheet shown modally carries a blurred backdrop image.
            QVERIFY(!sheetRoute->overlay()->backdrop().isNull());
        } else {
            auto *bottom = qobject_cast<BottomSheetRoute *>(route);
            QVERIFY(bottom);
            // The bottom sheet sits on the bottom edge (599 in a 600 px window) and takes at most
            // 9/16 of the height, which is 337 px with integer division.
            QCOMPARE(bottom->sheet()->geometry().bottom(), 599);
            QVERIFY(bottom->sheet()->height() <= 600 * 9 / 16);
        }
    }

    // The blurred backdrop shows the page behind as it is now, not as it was when the sheet
    // opened, and takes no new picture while nothing behind changes.
    void backdropFollowsThePageBehind()
    {
        test::ScopedTimeScale fast(0.01);
        Window w(1000);
        // A white background and a label give the backdrop known pixels; (300, 400) lies below the
        // label's 20..99 rows, so it samples the background.
        w.home->setAutoFillBackground(true);
        QPalette white = w.home->palette();
        white.setColor(QPalette::Window, Qt::white);
        w.home->setPalette(white);
        auto *label = new QLabel(QStringLiteral("before"), w.home);
        label->setGeometry(20, 20, 300, 80);
        label->show();
        Builder b;
        auto *route = qobject_cast<ModalSideSheetRoute *>(showSheet(w.home, b.make()));
        QVERIFY(route);
        QTRY_COMPARE(route->animation()->status(), AnimationStatus::completed);
        ModalOverlay *overlay = route->overlay();
        QCOMPARE(overlay->backdrop().pixelColor(300, 400), QColor(Qt::white));
        QTest::qWait(300);
        const qint64 settled = overlay->backdrop().cacheKey();
        QTest::qWait(300);
        // Once things settle, the cacheKey stays the same across 300 ms, which shows no new
        // picture is taken while nothing behind the sheet changes.
        QCOMPARE(overlay->backdrop().cacheKey(), settled);

        const QImage before = overlay->backdrop();
        // Changing the page behind the overlay must produce a new backdrop image.
        label->setText(QStringLiteral("after, and a longer text"));
        QTRY_VERIFY(overlay->backdrop() != before);

        QPalette red = w.home->palette();
        red.setColor(QPalette::Window, Qt::red);
        w.home->setPalette(red);
        // A palette change reaches the backdrop too: the sampled pixel turns red.
        QTRY_COMPARE(overlay->backdrop().pixelColor(300, 400), QColor(Qt::red));
    }

    void showExtendByWidth()
    {
        test::ScopedTimeScale fast(0.01);
        {
            Window w(600);
            Builder b;
            // At 600 px, extend opens a full PageRoute whose content is built as SheetType::page.
            Route *route = showExtend(w.home, b.make());
            QVERIFY(qobject_cast<PageRoute *>(route));
            QCOMPARE(b.types, QList<SheetType>{SheetType::page});
        }
        {
            Window w(601);
            Builder b;
            Route *route = showExtend(w.home, b.make());
            QVERIFY(qobject_cast<ModalSideSheetRoute *>(route));
            QCOMPARE(b.types, QList<SheetType>{SheetType::sideSheet});
            ExtendProps forced;
            forced.forcePage = true;
            // forcePage gives a page even at a width that would otherwise open a side sheet.
            Route *page = showExtend(w.home, b.make(), forced);
            QVERIFY(qobject_cast<PageRoute *>(page));
        }
    }

    void extendWithWidthAndNoBlur()
    {
        test::ScopedTimeScale fast(0.01);
        Window w(1200);
        Builder b;
        ExtendProps props;
        props.maxWidth = 480;
        props.blur = false;
        auto *route = qobject_cast<ModalSideSheetRoute *>(showExtend(w.home, b.make(), props));
        QVERIFY(route);
        QTRY_COMPARE(route->animation()->status(), AnimationStatus::completed);
        // maxWidth replaces the 360 px default width of the side sheet.
        QCOMPARE(route->sheet()->width(), 480);
        QVERIFY(route->overlay()->backdrop().isNull());
        // With blur off there is no backdrop image, and the barrier falls back to black at alpha
        // 0x8A.
        QCOMPARE(route->barrierColor(), QColor(0, 0, 0, 0x8A));
    }

    void sideSheetPosition()
    {
        // Half way in either direction the decelerated sheet is about 89 % out.
        const double x = ModalSideSheetRoute::sheetX(1000, 360, 0.5);
        // sheetX(window width, sheet width, t) gives the sheet's left edge: at t = 0 it is 1000,
        // off screen, and at t = 1 it is 1000 - 360 = 640. At 0.5 the shown part must be 320 ± 4
        // of the 360 px, which is the 89 % in the comment.
        QVERIFY(qAbs((1000 - x) - 320) < 4);
        QCOMPARE(ModalSideSheetRoute::sheetX(1000, 360, 0), 1000.0);
        QCOMPARE(ModalSideSheetRoute::sheetX(1000, 360, 1), 640.0);
    }

    void barrierTapCompletesWithNoResult()
    {
        test::ScopedTimeScale fast(0.01);
        Window w(1000);
        Builder b;
        std::optional<RouteResult> got;
        // Calling run() starts the coroutine at once and suspends it at the co_await; got is set
        // only when the route yields its result.
        auto run = [&]() -> QCoro::Task<> {
            QCoro::Task<RouteResult> task = showSheetAsync(w.home, b.make());
            got = co_await task;
        };
        run();
        Route *route = w.nav.topRoute();
        QTRY_COMPARE(route->animation()->status(), AnimationStatus::completed);
        // A tap on the sheet itself keeps it.
        auto *side = qobject_cast<ModalSideSheetRoute *>(route);
        // Assistive tools hear what the barrier is and what a tap on it does.
        QCOMPARE(route->widget()->accessibleName(), QStringLiteral("Scrim"));
        QCOMPARE(route->widget()->accessibleDescription(), QStringLiteral("Close Bottom Sheet"));
        // The sheet itself is announced as a dialog.
        QAccessibleInterface *sheet = QAccessible::queryAccessibleInterface(side->sheet());
        QVERIFY(sheet);
        QCOMPARE(sheet->role(), QAccessible::Dialog);
        QCOMPARE(sheet->text(QAccessible::Name), QStringLiteral("Dialog"));
        // A click at the sheet's centre, sent to the barrier widget, leaves the route open, so got
        // stays empty.
        QTest::mouseClick(route->widget(), Qt::LeftButton, {}, side->sheet()->geometry().center());
        QVERIFY(!got);
        // A click at (10, 10), on the barrier outside the sheet, completes the route with a
        // dismissed result at once, before the slide-out ends.
        QTest::mouseClick(route->widget(), Qt::LeftButton, {}, QPoint(10, 10));
        QVERIFY(got.has_value());
        QVERIFY(got->isDismissed());
        // It slides out before it goes.
        QCOMPARE(route->animation()->status(), AnimationStatus::reverse);
        // The overlay widgets are removed only after the reverse animation has finished.
        QTRY_VERIFY(w.nav.findChildren<ModalOverlay *>().isEmpty());
    }

    void contentPopsWithAValue()
    {
        test::ScopedTimeScale fast(0.01);
        Window w(500);
        QPointer<QWidget> content;
        // Bare content with no scaffold; the QPointer becomes null if the label is destroyed.
        Route *route = showSheet(w.home, [&](QWidget *, SheetType) {
            content = new QLabel(QStringLiteral("pick"));
            return content.data();
        });
        std::optional<RouteResult> got;
        route->onResult([&](const RouteResult &r) { got = r; });
        // popOf finds the route that holds the widget and completes it with the value 7, which
        // reaches onResult synchronously.
        QVERIFY(Navigator::popOf(content, RouteResult::of(7)));
        QVERIFY(got && got->hasValue());
        QCOMPARE(got->value().toInt(), 7);
    }

    void sideSheetScaffoldHasOneCloseButton()
    {
        test::ScopedTimeScale fast(0.01);
        Window w(1000);
        Builder b;
        Route *route = showSheet(w.home, b.make());
        auto *scaffold = route->widget()->findChild<AdaptiveSheetScaffold *>();
        QVERIFY(scaffold);
        // A side sheet gets no drag handle and no leading widget in its bar, only the close
        // action.
        QVERIFY(!scaffold->dragHandle());
        const QList<QWidget *> actions = scaffold->appBar()->actions();
        QCOMPARE(actions.size(), 2); // the close button and the trailing gap
        QCOMPARE(actions.first(), scaffold->closeButton());
        QVERIFY(!scaffold->appBar()->leading());
        std::optional<RouteResult> got;
        route->onResult([&](const RouteResult &r) { got = r; });
        // The close button dismisses with no value, just like a barrier tap.
        static_cast<QAbstractButton *>(scaffold->closeButton())->click();
        QVERIFY(got && got->isDismissed());
    }

    // The side sheet's bar is painted in the surface colour: it changes with the theme, at once
    // when the theme changes at once, and step by step with an animated change, never easing in
    // after it with the old colour still on screen.
    void sideSheetBarGoesWithTheTheme()
    {
        test::ScopedTimeScale slow(5); // a second for the theme's own blend
        Window w(1000);
        Builder b;
        Route *route = showSheet(w.home, b.make());
        auto *scaffold = route->widget()->findChild<AdaptiveSheetScaffold *>();
        QVERIFY(scaffold);
        CommonAppBar *bar = scaffold->appBar();
        QTRY_VERIFY(bar->isVisible());
        // The guard puts the light theme back even when a failed QCOMPARE returns early.
        const auto restore = qScopeGuard([] { test::applyUiTheme(test::UiTheme::light); });
        QCOMPARE(bar->shownBackground(), theme().colors().surface);

        test::applyUiTheme(test::UiTheme::dark);
        // Instant changes must show in the bar right after apply, with no event processing in
        // between.
        QCOMPARE(bar->shownBackground(), theme().colors().surface);
        test::applyUiTheme(test::UiTheme::light);
        QCOMPARE(bar->shownBackground(), theme().colors().surface);

        ThemeSettings dark = theme().settings();
        dark.mode = ThemeMode::dark;
        theme().apply(dark, ThemeChange::animated);
        QVERIFY(theme().isAnimating());
        int steps = 0;
        // Runs on each changed signal of the blend, so every step must already be in the bar; a
        // bar that lagged behind would fail on the first step.
        const QMetaObject::Connection step = connect(&theme(), &Theme::changed, bar, [&] {
            ++steps;
            QCOMPARE(bar->shownBackground(), theme().colors().surface);
        });
        QTRY_VERIFY_WITH_TIMEOUT(!theme().isAnimating(), 10000);
        disconnect(step);
        QVERIFY(steps > 0);
        QCOMPARE(bar->shownBackground(), theme().colors().surface);
        // A short wait after the blend ends catches a bar that keeps easing on its own.
        QTest::qWait(50);
        QCOMPARE(bar->shownBackground(), theme().colors().surface);
    }

    void bottomSheetScaffoldCentresItsTitle()
    {
        AdaptiveSheetScaffold s(SheetType::bottomSheet, new QLabel(QStringLiteral("b")),
                                QStringLiteral("Title"));
        // A bottom sheet has a drag handle instead of a close button, and centres its title only
        // while it has no actions.
        QVERIFY(s.dragHandle());
        QVERIFY(!s.closeButton());
        QVERIFY(s.appBar()->titleLabel()->alignment() & Qt::AlignHCenter);
        AdaptiveSheetScaffold withActions(SheetType::bottomSheet, new QLabel, QStringLiteral("T"),
                                          {new IconButton(IconGlyph::moreVert)});
        // With one action, the title moves to the left.
        QVERIFY(withActions.appBar()->titleLabel()->alignment() & Qt::AlignLeft);
        AdaptiveSheetScaffold page(SheetType::page, new QLabel, QStringLiteral("T"));
        // A page has neither a close button nor a drag handle.
        QVERIFY(!page.closeButton());
        QVERIFY(!page.dragHandle());
    }

    void dragDownClosesOrSettles_data()
    {
        QTest::addColumn<double>("fraction"); // of the sheet's height
        QTest::addColumn<int>("millis");      // the drag's length in time
        QTest::addColumn<bool>("closes");
        QTest::newRow("short and slow settles back") << 0.3 << 1000 << false;
        QTest::newRow("past half closes") << 0.6 << 1000 << true;
        QTest::newRow("short fling closes") << 0.2 << 20 << true;
    }

    void dragDownClosesOrSettles()
    {
        QFETCH(double, fraction);
        QFETCH(int, millis);
        QFETCH(bool, closes);
        test::ScopedTimeScale fast(0.01);
        Window w(500);
        Builder b;
        auto *route = qobject_cast<BottomSheetRoute *>(showSheet(w.home, b.make()));
        QVERIFY(route);
        std::optional<RouteResult> got;
        route->onResult([&](const RouteResult &r) { got = r; });
        QTRY_COMPARE(route->animation()->status(), AnimationStatus::completed);
        auto *scaffold = route->widget()->findChild<AdaptiveSheetScaffold *>();
        QWidget *handle = scaffold->dragHandle();
        const QRect rest = route->sheet()->geometry();
        // The drag covers a fraction of the sheet's resting height, measured from the handle's
        // centre.
        const double distance = rest.height() * fraction;
        const QPointF start = handle->mapToGlobal(QPointF(handle->rect().center()));
        const int steps = 10;
        ulong stamp = 1000;
        sendMouse(handle, QEvent::MouseButtonPress, start, stamp, Qt::LeftButton);
        for (int i = 1; i <= steps; ++i) {
            // Ten moves split time evenly, with integer division: 20 ms makes 2 ms steps, a fling;
            // 1000 ms makes 100 ms steps, so 0.3 of the height settles back and 0.6 closes.
            stamp += millis / steps;
            sendMouse(handle, QEvent::MouseMove, start + QPointF(0, distance * i / steps), stamp,
                      Qt::LeftButton);
        }
        // The sheet follows the pointer.
        QVERIFY(qAbs(route->sheet()->y() - rest.y() - distance) <= 1);
        QVERIFY(!got);
        // Released at the last point with the last stamp, so the speed comes only from the moves.
        sendMouse(handle, QEvent::MouseButtonRelease, start + QPointF(0, distance), stamp,
                  Qt::NoButton);
        if (closes) {
            QVERIFY(got && got->isDismissed());
            QTRY_VERIFY(w.nav.findChildren<ModalOverlay *>().isEmpty());
        } else {
            // A sheet that settles back returns to offset 0 and its resting geometry, and its
            // route stays active.
            QTRY_COMPARE(route->dragOffset(), 0.0);
            QCOMPARE(route->sheet()->geometry(), rest);
            QVERIFY(!got);
            QVERIFY(route->isActive());
        }
    }

    void installedViewModeSourceWins()
    {
        test::ScopedTimeScale fast(0.01);
        Window w(1200);
        // An installed source overrides the 1200 px width and yields a bottom sheet; it is cleared
        // before the check so it cannot stay for later tests.
        setViewModeSource([] { return ViewMode::mobile; });
        Builder b;
        Route *route = showSheet(w.home, b.make());
        setViewModeSource({});
        QVERIFY(qobject_cast<BottomSheetRoute *>(route));
    }

    void rendersInEveryTheme_data()
    {
        QTest::addColumn<test::UiTheme>("theme");
        QTest::addColumn<int>("width");
        QTest::newRow("light bottom") << test::UiTheme::light << 500;
        QTest::newRow("light side") << test::UiTheme::light << 1000;
        QTest::newRow("dark bottom") << test::UiTheme::dark << 500;
        QTest::newRow("dark side") << test::UiTheme::dark << 1000;
        QTest::newRow("pureBlack bottom") << test::UiTheme::pureBlack << 500;
        QTest::newRow("pureBlack side") << test::UiTheme::pureBlack << 1000;
    }

    void rendersInEveryTheme()
    {
        QFETCH(test::UiTheme, theme);
        QFETCH(int, width);
        // The theme is applied before the window is built, so everything is made in that theme.
        test::applyUiTheme(theme);
        test::ScopedTimeScale fast(0.01);
        Window w(width);
        Builder b;
        Route *route = showSheet(w.home, b.make());
        QTRY_COMPARE(route->animation()->status(), AnimationStatus::completed);
        auto *scaffold = route->widget()->findChild<AdaptiveSheetScaffold *>();
        // Checks both the scaffold alone and the whole navigator with the overlay in place.
        OVRA_VERIFY_RENDERS(scaffold);
        OVRA_VERIFY_RENDERS(&w.nav);
        test::applyUiTheme(test::UiTheme::light);
    }
};

QTEST_MAIN(TestSheet)
#include "tst_sheet.moc"
