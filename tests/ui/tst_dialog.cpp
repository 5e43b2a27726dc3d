/*
 * Checks the dialog and navigation widgets inside a test NavigatorWindow: how CommonDialog sizes
 * its content box and actions against the window, which outcome a closed dialog reports, where
 * clicks go while a dialog is leaving or stacked on another, how pop scopes decide, order and
 * survive removal, and when SystemBackBlock takes effect. Helpers build a window with a home page,
 * content of a set height, a barrier tap, a window that counts clicks on a page button and sends
 * clicks through the window handle, and a dialog whose one action closes it with none. Most tests
 * shrink time to 0.01 so entry and exit animations end quickly; cleanup clears the static
 * back-block handler after each test.
 */
#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include "common/async.h"
#include "support/navigator_window.h"
#include "support/test_support.h"
#include "support/ui_test_support.h"
#include "ui/widgets/dialog.h"
#include "ui/widgets/pop_scope.h"
#include "ui/widgets/scaffold_navigator.h"
#include "ui/widgets/theme.h"

using namespace ovra;
using namespace ovra::ui;

namespace {

// A window with a home page, as the dialogs and pages are shown over.
struct Window : test::NavigatorWindow
{
    // Defaults to 800x600, which several tests rely on without passing a size.
    explicit Window(QSize size = {800, 600})
        : NavigatorWindow(size)
    {}
};

// Only the minimum height is set, so the content asks for that much room and anything above the
// box's limit must scroll.
QWidget *tallContent(int height)
{
    auto *w = new QWidget;
    w->setMinimumHeight(height);
    return w;
}

// Clicks the overlay outside its content (the barrier).
void tapBarrier(Navigator &nav)
{
    // Point (2, 2) lies at the overlay's top-left corner, outside the dialog content, so the click
    // lands on the barrier.
    QWidget *overlay = nav.topRoute()->widget();
    QTest::mouseClick(overlay, Qt::LeftButton, {}, QPoint(2, 2));
}

// A home page with a button in its top left corner, away from where dialogs show.
struct ClickWindow : Window
{
    QPushButton *button = new QPushButton(QStringLiteral("Page"), home);
    int clicks = 0;

    ClickWindow()
    {
        button->setGeometry(10, 10, 100, 30);
        // The page is on screen already.
        button->show();
        // The button is the connection's context, so the counter lambda is dropped with the
        // button.
        QObject::connect(button, &QPushButton::clicked, button, [this] { ++clicks; });
    }

    // Clicks through the window, as the platform delivers a click: the window tracks which
    // widget the press went to and hands that widget the release.
    void click(QWidget *target, QPoint at)
    {
        // The press goes to the window handle at the target's position mapped into nav, so
        // whatever widget lies on top there (an overlay, say) receives it rather than the target
        // itself.
        QTest::mouseClick(nav.windowHandle(), Qt::LeftButton, {}, target->mapTo(&nav, at));
    }
    void clickButton() { click(button, button->rect().center()); }
};

// A dialog whose only action closes it, as the start-up prompts' "Later" does.
CommonDialog *dialogWithLater(const QString &title, TextButton **later)
{
    *later = new TextButton(QStringLiteral("Later"));
    // The button is passed as the dialog's only action; the close connection uses the dialog as
    // context so it goes away with the dialog.
    auto *dialog = new CommonDialog(title, new QLabel(QStringLiteral("text")), {*later});
    QObject::connect(*later, &QAbstractButton::clicked, dialog,
                     [dialog] { dialog->close(RouteResult::none()); });
    return dialog;
}

} // namespace

class TestDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { test::applyUiTheme(test::UiTheme::light); }
    // Resets the static handler so a lambda capturing a finished test's locals is not called
    // later.
    void cleanup() { SystemBackBlock::setHandler({}); }

    void contentBoxFollowsTheWindow_data()
    {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("maxHeight");
        // Expected boxes are the window's width less 40 capped at 300 and its height less 40
        // capped at 500: 300 gives 260, 1200 gives 300, a height of 300 gives 260, and a 30x30
        // window gives 0 by 0.
        QTest::newRow("narrow") << QSize(300, 700) << 260 << 500;
        QTest::newRow("wide") << QSize(1200, 800) << 300 << 500;
        QTest::newRow("low") << QSize(1200, 300) << 300 << 260;
        QTest::newRow("tiny") << QSize(30, 30) << 0 << 0;
    }

    void contentBoxFollowsTheWindow()
    {
        QFETCH(QSize, window);
        QFETCH(int, width);
        QFETCH(int, maxHeight);
        test::ScopedTimeScale fast(0.01);
        Window w(window);
        auto *dialog = new CommonDialog(QStringLiteral("Title"), tallContent(2000));
        DialogRoute *route = showCommonDialog(w.home, dialog);
        QVERIFY(route);
        QCOMPARE(dialog->contentBox()->width(), width);
        QCOMPARE(dialog->contentBox()->height(), maxHeight);
        // The tiny row has no height, so there is nothing to scroll in.
        if (maxHeight > 0) {
            // Taller content scrolls inside the box.
            QTRY_VERIFY(dialog->contentBox()->verticalScrollBar()->maximum() > 0);
        }
    }

    void contentShorterThanTheLimitDoesNotScroll()
    {
        Window w({1200, 800});
        auto *dialog = new CommonDialog(QStringLiteral("Title"), tallContent(120));
        showCommonDialog(w.home, dialog);
        // 120 stays under every limit here, so the box is exactly the content's height.
        QCOMPARE(dialog->contentBox()->height(), 120);
    }

    void dialogFollowsWindowResize()
    {
        Window w({1200, 800});
        auto *dialog = new CommonDialog(QStringLiteral("Title"), tallContent(50));
        showCommonDialog(w.home, dialog);
        QCOMPARE(dialog->contentBox()->width(), 300);
        w.nav.resize(200, 800);
        // Narrowing to 200 gives 160, the same 40 margin as the narrow row, showing the box is
        // resized with the window and not fixed at show time.
        QCOMPARE(dialog->contentBox()->width(), 160);
    }

    void anExpandingActionTakesTheRemainingWidth_data()
    {
        QTest::addColumn<bool>("expands");
        QTest::newRow("at the end") << false;
        QTest::newRow("takes the rest") << true;
    }

    void anExpandingActionTakesTheRemainingWidth()
    {
        QFETCH(bool, expands);
        test::ScopedTimeScale fast(0.01);
        Window w(QSize(380, 600));
        auto *later = new QPushButton(QStringLiteral("Later"));
        auto *go = new QPushButton(QStringLiteral("Go"));
        if (expands)
            go->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        auto *dialog = new CommonDialog(QStringLiteral("t"), new QLabel(QStringLiteral("x")),
                                        {later, go});
        DialogRoute *route = showCommonDialog(w.home, dialog);
        // Widths are checked only after the entry animation has completed, once the layout is
        // final.
        QTRY_COMPARE(route->animation()->status(), AnimationStatus::completed);
        // Both end at the same right edge; only the expanding one grows to the left.
        QCOMPARE(later->width(), later->sizeHint().width());
        // More than twice its hint shows the expanding action took the remaining row width rather
        // than its natural size.
        if (expands)
            QVERIFY(go->width() > 2 * go->sizeHint().width());
        else
            QCOMPARE(go->width(), go->sizeHint().width());
    }

    void outcomesStayApart()
    {
        test::ScopedTimeScale fast(0.01);
        Window w;
        // A value.
        auto *d1 = new CommonDialog(QStringLiteral("a"), new QLabel);
        DialogRoute *r1 = showCommonDialog(w.home, d1);
        std::optional<RouteResult> got;
        // Results are caught through onResult registered right after showing; got is captured by
        // reference and reset between dialogs.
        r1->onResult([&](const RouteResult &r) { got = r; });
        d1->close(RouteResult::of(QStringLiteral("x")));
        QVERIFY(got && got->hasValue());
        QCOMPARE(got->value().toString(), QStringLiteral("x"));
        // An explicit none is not a dismissal.
        auto *d2 = new CommonDialog(QStringLiteral("b"), new QLabel);
        DialogRoute *r2 = showCommonDialog(w.home, d2);
        got.reset();
        r2->onResult([&](const RouteResult &r) { got = r; });
        d2->close(RouteResult::none());
        // An explicit none is reported as none and not as dismissed, so callers can tell a chosen
        // empty answer from a cancel.
        QVERIFY(got && got->isNone() && !got->isDismissed());
        // The barrier dismisses.
        auto *d3 = new CommonDialog(QStringLiteral("c"), new QLabel);
        DialogRoute *r3 = showCommonDialog(w.home, d3);
        got.reset();
        r3->onResult([&](const RouteResult &r) { got = r; });
        QTRY_COMPARE(r3->animation()->status(), AnimationStatus::completed);
        QCOMPARE(r3->overlay()->accessibleName(), QStringLiteral("Dismiss"));
        tapBarrier(w.nav);
        QVERIFY(got && got->isDismissed());
        // Seen through resultAs<bool>, a dismissal reports the dismissed outcome rather than a
        // value.
        QCOMPARE(resultAs<bool>(*got).outcome(), DialogOutcome::dismissed);
        // Taps on the dialog itself do not dismiss it.
        auto *d4 = new CommonDialog(QStringLiteral("d"), new QLabel);
        DialogRoute *r4 = showCommonDialog(w.home, d4);
        QTRY_COMPARE(r4->animation()->status(), AnimationStatus::completed);
        // The click is placed at the dialog's own centre, and the route stays active afterwards.
        QTest::mouseClick(w.nav.topRoute()->widget(), Qt::LeftButton, {}, d4->geometry().center());
        QVERIFY(r4->isActive());
        // The overlays leave once their exit transition has run.
        QTRY_COMPARE(w.nav.findChildren<ModalOverlay *>().size(), 1);
    }

    void aClickDuringTheExitReachesThePageBelow_data()
    {
        QTest::addColumn<bool>("byBarrier");
        QTest::newRow("action") << false;
        QTest::newRow("barrier") << true;
    }

    void aClickDuringTheExitReachesThePageBelow()
    {
        QFETCH(bool, byBarrier);
        test::ScopedTimeScale fast(0.01);
        ClickWindow w;
        // Clicks go through the window handle, so the window must be exposed before any of them.
        QVERIFY(QTest::qWaitForWindowExposed(&w.nav));
        TextButton *later = nullptr;
        DialogRoute *route = showCommonDialog(w.home, dialogWithLater(QStringLiteral("a"), &later));
        QTRY_COMPARE(route->animation()->status(), AnimationStatus::completed);
        // QPointer turns null if the overlay is deleted, so the visibility check cannot read a
        // freed widget.
        QPointer<ModalOverlay> overlay = route->overlay();
        {
            // A slow exit: the next click comes while the dialog still fades out over the page.
            test::ScopedTimeScale slow(100);
            if (byBarrier)
                w.click(overlay, QPoint(overlay->width() - 5, overlay->height() - 5));
            else
                w.click(later, later->rect().center());
            // The route stops being active at once, while its overlay is still visible and fading.
            QVERIFY(!route->isActive());
            QVERIFY(overlay && overlay->isVisible());
            w.clickButton();
            // The page button counts the click, so an overlay that is leaving lets clicks through
            // to the page below.
            QCOMPARE(w.clicks, 1);
        }
    }

    void closingTheTopDialogLeavesTheOneBelowInCharge()
    {
        test::ScopedTimeScale fast(0.01);
        ClickWindow w;
        QVERIFY(QTest::qWaitForWindowExposed(&w.nav));
        TextButton *cancel = nullptr;
        TextButton *later = nullptr;
        DialogRoute *below = showCommonDialog(w.home, dialogWithLater(QStringLiteral("a"), &cancel));
        DialogRoute *top = showCommonDialog(w.home, dialogWithLater(QStringLiteral("b"), &later));
        QTRY_COMPARE(top->animation()->status(), AnimationStatus::completed);
        w.click(later, later->rect().center());
        // Waiting for one overlay to remain means the top dialog's exit has finished.
        QTRY_COMPARE(w.nav.findChildren<ModalOverlay *>().size(), 1);
        QVERIFY(below->isCurrent());
        // Focus returns inside the lower dialog's overlay, either to a child or to the overlay
        // itself.
        QVERIFY(below->overlay()->isAncestorOf(QApplication::focusWidget()) ||
                below->overlay()->hasFocus());
        // The dialog below is modal: a click beside it dismisses it and goes no further; the
        // next one reaches the page.
        w.clickButton();
        QVERIFY(!below->isActive());
        // The first click only dismissed the lower dialog; the page button saw nothing.
        QCOMPARE(w.clicks, 0);
        QTRY_COMPARE(w.nav.findChildren<ModalOverlay *>().size(), 0);
        w.clickButton();
        // With no overlays left, the second click reaches the page button.
        QCOMPARE(w.clicks, 1);
    }

    void messageDialogAnswers_data()
    {
        QTest::addColumn<int>("action"); // 0 confirm, 1 cancel, 2 barrier
        QTest::addColumn<int>("outcome");
        QTest::addColumn<bool>("value");
        QTest::newRow("confirm") << 0 << int(DialogOutcome::value) << true;
        QTest::newRow("cancel") << 1 << int(DialogOutcome::value) << false;
        QTest::newRow("barrier") << 2 << int(DialogOutcome::dismissed) << false;
    }

    void messageDialogAnswers()
    {
        QFETCH(int, action);
        QFETCH(int, outcome);
        QFETCH(bool, value);
        test::ScopedTimeScale fast(0.01);
        Window w;
        std::optional<DialogResult<bool>> got;
        // Calling run() starts the coroutine and runs it up to its wait on the dialog, so the
        // dialog is already in the window on the next line; got is set only once the dialog
        // answers.
        auto run = [&]() -> QCoro::Task<> {
            QCoro::Task<DialogResult<bool>> task =
                showMessageDialog(w.home, QStringLiteral("<b>not bold</b>"));
            got = co_await task;
        };
        run();
        auto *dialog = w.nav.findChild<CommonDialog *>();
        QVERIFY(dialog);
        QCOMPARE(dialog->title(), QStringLiteral("tip"));
        // Text from elsewhere is shown as plain text.
        const auto labels = dialog->findChildren<QLabel *>();
        QVERIFY(std::all_of(labels.begin(), labels.end(),
                            [](QLabel *l) { return l->textFormat() == Qt::PlainText; }));
        const auto buttons = dialog->findChildren<TextButton *>();
        // Cancel comes first and Confirm second, which is why action 0 clicks buttons[1].
        QCOMPARE(buttons.size(), 2);
        QCOMPARE(buttons[0]->text(), QStringLiteral("Cancel"));
        QCOMPARE(buttons[1]->text(), QStringLiteral("Confirm"));
        // Acting only after the entry animation completes, as the other tests do before clicking.
        QTRY_COMPARE(w.nav.topRoute()->animation()->status(), AnimationStatus::completed);
        if (action == 0)
            buttons[1]->click();
        else if (action == 1)
            buttons[0]->click();
        else
            tapBarrier(w.nav);
        QTRY_VERIFY(got.has_value());
        QCOMPARE(int(got->outcome()), outcome);
        // A dismissal carries no value, so the value is compared only when one exists.
        if (got->hasValue())
            QCOMPARE(got->value(), value);
    }

    void popScopeDecides()
    {
        Window w;
        bool answer = false;
        int asked = 0;
        auto *page = new QWidget;
        auto *scope = CommonPopScope::withAnswer(
            [&] {
                ++asked;
                return answer;
            },
            new QLabel(QStringLiteral("page")), page);
        Route *route = w.nav.push(new PageRoute(page));
        QCOMPARE(scope->route(), route);
        // maybePop reports false while the scope answers false: the callback was asked once and
        // the page stays.
        QVERIFY(!w.nav.maybePop());
        QCOMPARE(asked, 1);
        QVERIFY(route->isActive());
        answer = true;
        // maybePop still reports false when the answer is true, yet the page is popped afterwards,
        // leaving only home.
        QVERIFY(!w.nav.maybePop());
        QCOMPARE(asked, 2);
        QVERIFY(!route->isActive());
        QCOMPARE(w.nav.routes().size(), 1);
        // A direct pop asks nothing.
        auto *page2 = new QWidget;
        // The comma expression counts the call and then answers false.
        CommonPopScope::withAnswer([&] { return ++asked, false; }, nullptr, page2);
        Route *route2 = w.nav.push(new PageRoute(page2));
        // A direct pop goes past the scopes, so the count stays at 2.
        route2->pop(RouteResult::none());
        QCOMPARE(asked, 2);
    }

    void popScopeAnswerAfterRemovalPopsNothing()
    {
        Window w;
        auto *page = new QWidget;
        Completer<bool> answer;
        auto *scope = new CommonPopScope(
            [answer]() -> QCoro::Task<bool> {
                QCoro::Task<bool> t = answer.future();
                const bool a = co_await t;
                co_return a;
            },
            nullptr, page);
        Route *route = w.nav.push(new PageRoute(page));
        QVERIFY(scope->route() == route);
        // The answer is still pending here, so maybePop reports false and nothing is popped yet.
        QVERIFY(!w.nav.maybePop());
        // The page is replaced while the answer is pending.
        route->pop(RouteResult::none());
        auto *other = new QWidget;
        Route *next = w.nav.push(new PageRoute(other));
        // The answer comes after its page was replaced; the new page stays and the stack remains
        // home plus the new page.
        answer.complete(true);
        QVERIFY(next->isActive());
        QCOMPARE(w.nav.routes().size(), 2);
    }

    void scopesRunInPlacementOrder()
    {
        Window w;
        QStringList order;
        auto *page = new QWidget;
        // The outer scope is placed on the page before the push; the inner one is made without a
        // parent and then moved into the page, yet it is still asked after the outer one.
        CommonPopScope::withAnswer([&] { return order << "outer", false; }, nullptr, page);
        w.nav.push(new PageRoute(page));
        auto *inner = CommonPopScope::withAnswer([&] { return order << "inner", false; });
        inner->setParent(page);
        inner->show();
        w.nav.maybePop();
        QCOMPARE(order, (QStringList{"outer", "inner"}));
    }

    void scopeCallbackMayRemoveAnotherScope()
    {
        Window w;
        QStringList asked;
        auto *page = new QWidget;
        QPointer<CommonPopScope> later;
        CommonPopScope::withAnswer(
            [&] {
                asked << "first";
                // The first scope deletes the second while the scopes are being asked; the second
                // is then never asked, and the route stays since the first answered false.
                delete later.data();
                return false;
            },
            nullptr, page);
        later = CommonPopScope::withAnswer([&] { return asked << "later", false; }, nullptr, page);
        Route *route = w.nav.push(new PageRoute(page));
        QCOMPARE(route->popScopes().size(), 2);
        QVERIFY(!w.nav.maybePop());
        QCOMPARE(asked, QStringList{"first"});
        QVERIFY(route->isActive());
    }

    void scopeCallbackMayRemoveItsOwnScope()
    {
        Window w;
        auto *page = new QWidget;
        QPointer<CommonPopScope> scope;
        int asked = 0;
        // The callback deletes its own scope during the call; its captures, including the
        // 1000-character guard, must still hold when it returns.
        scope = new CommonPopScope(
            [&, guard = QString(1000, QLatin1Char('x'))]() -> QCoro::Task<bool> {
                ++asked;
                delete scope.data();
                // The closure's captures are still readable after the scope went.
                co_return guard.size() == 1000;
            },
            nullptr, page);
        Route *route = w.nav.push(new PageRoute(page));
        QVERIFY(!w.nav.maybePop());
        QCOMPARE(asked, 1);
        QVERIFY(!scope);
        // The scope is gone, so its true answer pops nothing; the next attempt pops the page.
        QVERIFY(route->isActive());
        // With no scope left, the next attempt pops the page and reports true.
        QVERIFY(w.nav.maybePop());
    }

    void backBlockTakesEffectOneTurnLater()
    {
        QList<bool> calls;
        SystemBackBlock::setHandler([&](bool b) { calls << b; });
        auto *block = new SystemBackBlock;
        // Nothing is reported while the block is being created; the handler is called only once
        // events are processed.
        QVERIFY(calls.isEmpty());
        QCoreApplication::processEvents();
        QCOMPARE(calls, (QList<bool>{true}));
        QVERIFY(SystemBackBlock::isBlocked());
        delete block;
        // Deleting the block does not call the handler right away; the false arrives on the next
        // event turn.
        QCOMPARE(calls.size(), 1);
        QCoreApplication::processEvents();
        QCOMPARE(calls, (QList<bool>{true, false}));
        QVERIFY(!SystemBackBlock::isBlocked());
    }

    void backBlockIsAFlagNotACount()
    {
        auto *a = new SystemBackBlock;
        auto *b = new SystemBackBlock;
        QCoreApplication::processEvents();
        QVERIFY(SystemBackBlock::isBlocked());
        delete a;
        QCoreApplication::processEvents();
        // Deleting one of two blocks already unblocks, although the other still exists.
        QVERIFY(!SystemBackBlock::isBlocked());
        delete b;
        // Placed and removed within one turn: false at the end.
        delete new SystemBackBlock;
        QCoreApplication::processEvents();
        QVERIFY(!SystemBackBlock::isBlocked());
    }

    void rendersInEveryTheme_data() { test::addThemeRows(); }

    void rendersInEveryTheme()
    {
        QFETCH(test::UiTheme, theme);
        test::applyUiTheme(theme);
        test::ScopedTimeScale fast(0.01);
        Window w;
        auto *text = new QLabel(QStringLiteral("Some content"));
        auto *dialog =
            new CommonDialog(QStringLiteral("Title"), text, {new TextButton(QStringLiteral("OK"))});
        DialogRoute *route = showCommonDialog(w.home, dialog, true);
        QTRY_COMPARE(route->animation()->status(), AnimationStatus::completed);
        // The dialog and the whole navigator are rendered once the entry animation completes.
        OVRA_VERIFY_RENDERS(dialog);
        OVRA_VERIFY_RENDERS(&w.nav);
        QVERIFY(!route->overlay()->backdrop().isNull());
        // The theme is global, so the light theme set in initTestCase is restored for the tests
        // that follow.
        test::applyUiTheme(test::UiTheme::light);
    }
};

QTEST_MAIN(TestDialog)
#include "tst_dialog.moc"
