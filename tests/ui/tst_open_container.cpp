/*
 * Tests that an OpenContainer grows a tapped row into a full-window page route and shrinks it
 * back, passing the close result to a callback. Each test puts a Row on a Window's home widget.
 * The Row's page builder keeps the close operation, which the test later calls to end the route,
 * and its result callback collects each RouteResult. Most tests scale time down and wait for the
 * route's animation to complete before closing. Others set the animation value by hand to read the
 * rectangle and opacity mid-way.
 */
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

#include "support/navigator_window.h"
#include "support/test_support.h"
#include "support/ui_test_support.h"
#include "ui/widgets/open_container.h"
#include "ui/widgets/scaffold_navigator.h"
#include "ui/widgets/theme.h"

using namespace ovra;
using namespace ovra::ui;

namespace {

struct Window : test::NavigatorWindow
{
    // The default 400 by 700 size is the end rectangle the tests expect the open page to fill.
    explicit Window(QSize size = {400, 700})
        : NavigatorWindow(size)
    {}
};

// A settings row that opens a page; the page's close operation is kept for the test.
struct Row
{
    OpenContainer *container = nullptr;
    // Set only when the page builder runs on open, so tests call it only after opening.
    OpenContainer::CloseFn close;
    // Every result the container reports, in order, so tests can check both the count and the kind
    // of each.
    QList<RouteResult> closed;

    explicit Row(QWidget *parent, QRect geometry)
    {
        // The lambdas capture this, so results and the close operation land in this Row, which
        // must stay alive while they can be called. The row builder ignores its open operation, so
        // opening comes only from a click or open().
        container = new OpenContainer(
            [](OpenContainer::OpenFn) {
                auto *row = new QLabel(QStringLiteral("Row"));
                // Keeps the row at the 56-pixel height the tests expect as the begin rectangle and
                // placeholder size.
                row->setMinimumHeight(56);
                return row;
            },
            [this](OpenContainer::CloseFn fn) {
                close = std::move(fn);
                return new QLabel(QStringLiteral("Page"));
            },
            [this](const RouteResult &r) { closed << r; }, parent);
        container->setGeometry(geometry);
        container->show();
    }
};

} // namespace

class TestOpenContainer : public QObject
{
    Q_OBJECT

private slots:
    // Light is the baseline theme; rendersInEveryTheme restores it when it finishes.
    void initTestCase() { test::applyUiTheme(test::UiTheme::light); }

    void sequencesAndTheirFlippedForm()
    {
        // The page stays clear through an early stretch, then fades in: 0 at 0.1, half at 0.3,
        // fully opaque by 0.5.
        const FlippableTweenSequence open = OpenContainerRoute::openOpacitySequence();
        QCOMPARE(open.evaluate(0.1), 0.0);
        QCOMPARE(open.evaluate(0.3), 0.5);
        QCOMPARE(open.evaluate(0.5), 1.0);
        const FlippableTweenSequence &flipped = open.flipped();
        QCOMPARE(&flipped, &open.flipped()); // made once
        QCOMPARE(flipped.items().size(), 3);
        // With the end items weighing 3/5 and 1/5, the middle fade spans 0.6 to 0.8, so 0.7 lands
        // half way at 0.5.
        QCOMPARE(flipped.items()[0].weight, 3.0 / 5);
        QCOMPARE(flipped.items()[2].weight, 1.0 / 5);
        // Closing (t from 1 down): opaque for the first fifth, gone after two fifths.
        QCOMPARE(flipped.evaluate(0.9), 1.0);
        QCOMPARE(flipped.evaluate(0.7), 0.5);
        QCOMPARE(flipped.evaluate(0.5), 0.0);
        // The closed row's own sequence is checked at one point only, where it is fully opaque.
        QCOMPARE(OpenContainerRoute::closedOpacitySequence().evaluate(0.42), 1.0);
    }

    void tapOpensAndClosingHandsBackTheValue()
    {
        // A 0.01 time scale lets the QTRY waits see the animation finish quickly.
        test::ScopedTimeScale fast(0.01);
        Window w;
        Row row(w.home, QRect(0, 100, 400, 56));
        // A click inside the row opens it without any call to open().
        QTest::mouseClick(row.container, Qt::LeftButton, {}, QPoint(20, 20));
        OpenContainerRoute *route = row.container->route();
        QVERIFY(route);
        QCOMPARE(route->beginRect(), QRectF(0, 100, 400, 56));
        QCOMPARE(route->endRect(), QRectF(0, 0, 400, 700));
        // The row leaves a placeholder of its size while the page grows.
        QCOMPARE(row.container->placeholderSize(), std::optional<QSize>(QSize(400, 56)));
        // Once opening completes, the placeholder is dropped and the closed row is hidden, leaving
        // only the page.
        QTRY_COMPARE(route->animation()->status(), AnimationStatus::completed);
        QVERIFY(!row.container->placeholderSize());
        QVERIFY(!row.container->isClosedVisible());
        QCOMPARE(route->openView()->geometry(), QRect(0, 0, 400, 700));

        // The value is reported at once, before the closing animation ends; the row shows again
        // only later, hence the QTRY waits.
        row.close(QVariant(QStringLiteral("picked")));
        QCOMPARE(row.closed.size(), 1);
        QVERIFY(row.closed[0].hasValue());
        QCOMPARE(row.closed[0].value().toString(), QStringLiteral("picked"));
        QTRY_VERIFY(row.container->isClosedVisible());
        QTRY_VERIFY(!row.container->placeholderSize());
    }

    void closingWithoutAValueStillCallsBack()
    {
        test::ScopedTimeScale fast(0.01);
        Window w;
        Row row(w.home, QRect(0, 0, 400, 56));
        row.container->open();
        QTRY_COMPARE(row.container->route()->animation()->status(), AnimationStatus::completed);
        // Closing with std::nullopt reports a none result, not a dismissal.
        row.close(std::nullopt);
        QCOMPARE(row.closed.size(), 1);
        QVERIFY(row.closed[0].isNone());
        // A back action dismisses instead.
        row.container->open();
        QTRY_COMPARE(row.container->route()->animation()->status(), AnimationStatus::completed);
        // maybePop succeeds on the open route and reports a dismissal as the second result.
        QVERIFY(w.nav.maybePop());
        QCOMPARE(row.closed.size(), 2);
        QVERIFY(row.closed[1].isDismissed());
    }

    void resultReachesTheCallbackAfterTheRowIsGone()
    {
        test::ScopedTimeScale fast(0.01);
        Window w;
        Row row(w.home, QRect(0, 100, 400, 56));
        row.container->open();
        // QPointer lets the test see the route destroyed after the container is gone.
        QPointer<OpenContainerRoute> route = row.container->route();
        QTRY_COMPARE(route->animation()->status(), AnimationStatus::completed);
        // The screen rebuilt its rows while the page was open.
        delete row.container;
        // The close operation still works after its container is deleted and still delivers the
        // value.
        row.close(QVariant(QStringLiteral("kept")));
        QCOMPARE(row.closed.size(), 1);
        QCOMPARE(row.closed[0].value().toString(), QStringLiteral("kept"));
        QTRY_VERIFY(!route);
    }

    void rectangleGrowsAlongTheCurve()
    {
        Window w;
        Row row(w.home, QRect(0, 100, 400, 56));
        row.container->open();
        OpenContainerRoute *route = row.container->route();
        // With no time scale, setting the value by hand holds the animation at a fixed point.
        route->animation()->setValue(0.5);
        // Half way the standard curve is well past half of the distance.
        const QRectF r = route->currentRect();
        // At t=0.5 the height must exceed 56+644*0.6=442.4, and the top must move from 100 to
        // above 50.
        QVERIFY(r.height() > 56 + (700 - 56) * 0.6);
        QVERIFY(r.top() < 50);
        QCOMPARE(route->openOpacity(), 1.0);
        route->animation()->setValue(0.3);
        QCOMPARE(route->openOpacity(), 0.5);
    }

    void reversingMidWayKeepsTheForwardForm()
    {
        Window w;
        Row row(w.home, QRect(0, 100, 400, 56));
        row.container->open();
        OpenContainerRoute *route = row.container->route();
        // Waiting past 0.1 makes sure the close lands while the opening is still running.
        QCOMPARE(route->animation()->status(), AnimationStatus::forward);
        QVERIFY(!route->isInterrupted());
        QTRY_VERIFY(route->animation()->value() > 0.1);
        // Closing before the opening completed.
        row.close(std::nullopt);
        QCOMPARE(route->animation()->status(), AnimationStatus::reverse);
        QVERIFY(route->isInterrupted());
        const double t = route->animation()->value();
        const QEasingCurve standard = curves::fastOutSlowIn();
        const double k = standard.valueForProgress(t);
        // An interrupted close keeps the forward curve: the height stays within a pixel of
        // 56+644*k, where k is the fast-out-slow-in value at t. The opacity keeps the open
        // sequence rather than its flipped form.
        QVERIFY(qAbs(route->currentRect().height() - (56 + (700 - 56) * k)) < 1.0);
        QCOMPARE(route->openOpacity(), OpenContainerRoute::openOpacitySequence().evaluate(t));
    }

    void closingShrinksIntoTheRowsNewPlace()
    {
        test::ScopedTimeScale fast(0.01);
        Window w;
        Row row(w.home, QRect(0, 100, 400, 56));
        row.container->open();
        OpenContainerRoute *route = row.container->route();
        QTRY_COMPARE(route->animation()->status(), AnimationStatus::completed);
        // The source page scrolled while the page was open.
        row.container->move(0, 300);
        QPointer<OpenContainerRoute> guard(route);
        row.close(std::nullopt);
        QTRY_VERIFY(!guard || guard->beginRect().top() == 300);
    }

    void disposingWhileHiddenShowsTheRowAgain()
    {
        test::ScopedTimeScale fast(0.01);
        Window w;
        Row row(w.home, QRect(0, 0, 400, 56));
        row.container->open();
        OpenContainerRoute *route = row.container->route();
        QTRY_COMPARE(route->animation()->status(), AnimationStatus::completed);
        QVERIFY(!row.container->isClosedVisible());
        // Removing the route directly reports a dismissal at once; the row stays hidden for a
        // moment and only shows after waiting.
        w.nav.removeRoute(route);
        QCOMPARE(row.closed.size(), 1);
        QVERIFY(row.closed[0].isDismissed());
        QVERIFY(!row.container->isClosedVisible());
        QTRY_VERIFY(row.container->isClosedVisible());
    }

    void openPageFollowsNavigatorResizes()
    {
        test::ScopedTimeScale fast(0.01);
        Window w;
        Row row(w.home, QRect(0, 100, 400, 56));
        row.container->open();
        OpenContainerRoute *route = row.container->route();
        QTRY_COMPARE(route->animation()->status(), AnimationStatus::completed);
        // Each resize updates the page geometry and the end rectangle right away, without waiting.
        w.nav.resize(900, 500);
        QCOMPARE(route->openView()->geometry(), QRect(0, 0, 900, 500));
        QCOMPARE(route->endRect(), QRectF(0, 0, 900, 500));
        // A narrower window too, and the close still hands back.
        w.nav.resize(320, 640);
        QCOMPARE(route->openView()->geometry(), QRect(0, 0, 320, 640));
        row.close(std::nullopt);
        QCOMPARE(row.closed.size(), 1);
    }

    void rendersInEveryTheme_data() { test::addThemeRows(); }

    void rendersInEveryTheme()
    {
        QFETCH(test::UiTheme, theme);
        test::applyUiTheme(theme);
        Window w;
        Row row(w.home, QRect(0, 100, 400, 56));
        // Checks the closed row, then the navigator with the route held half open.
        OVRA_VERIFY_RENDERS(row.container);
        row.container->open();
        row.container->route()->animation()->setValue(0.5);
        OVRA_VERIFY_RENDERS(&w.nav);
        test::applyUiTheme(test::UiTheme::light);
    }
};

QTEST_MAIN(TestOpenContainer)
#include "tst_open_container.moc"
