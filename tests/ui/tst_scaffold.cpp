/*
 * Qt Test suite for the scaffold layer of the UI: the common app bar and its search mode, route
 * push and pop transitions on a navigator, keyword chips, the kit scroll bars and following the
 * theme. Many tests build a navigator window, push a CommonScaffold through pushScaffold, find its
 * controls by object name with findNamed, and drive them with clicks and key presses while
 * SearchPage records each text the search handler receives. Tests that depend on timing wrap
 * themselves in ScopedTimeScale so that animations run slower or faster. Tests that change a
 * global (theme, back-block handler, language) set it back at their end.
 */
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include "l10n/app_localizations.h"
#include "support/navigator_window.h"
#include "support/test_support.h"
#include "support/ui_test_support.h"
#include "ui/widgets/chip.h"
#include "ui/widgets/page_transition.h"
#include "ui/widgets/pop_scope.h"
#include "ui/widgets/scaffold.h"
#include "ui/widgets/scaffold_navigator.h"
#include "ui/widgets/scroll.h"
#include "ui/widgets/theme.h"

using namespace ovra;
using namespace ovra::ui;

namespace {

// Records what the page's search handler is told.
class SearchPage : public QObject
{
public:
    // Every text handed to onSearch, in order; tests compare it against the expected sequence,
    // including the empty string sent when a query is cleared.
    QStringList calls;
    void onSearch(const QString &text) { calls << text; }

    // Builds a fresh search state bound to this page's onSearch. Two calls with the same flag give
    // states the scaffold treats as equal, which rebuildWithSearchState relies on. autoAdd decides
    // whether the scaffold adds its own search button.
    AppBarSearchState state(bool autoAdd = true)
    {
        AppBarSearchState s;
        s.onSearch = ViewCallback<const QString &>(this, &SearchPage::onSearch);
        s.autoAddSearch = autoAdd;
        return s;
    }
};

// A navigator window of fixed 800×600 size; the tests read its nav and home members.
struct Window : test::NavigatorWindow
{
    Window()
        : NavigatorWindow(800, 600)
    {}
};

// Pushes a scaffold titled "Proxies" with a label body onto w's navigator and returns it. Passing
// std::nullopt leaves search unset, which gives a plain app bar with no search button.
CommonScaffold *pushScaffold(Window &w, std::optional<AppBarSearchState> search,
                             QList<QWidget *> actions = {})
{
    CommonScaffold::Props props;
    props.title = QStringLiteral("Proxies");
    props.body = new QLabel(QStringLiteral("body"));
    props.searchState = std::move(search);
    props.actions = std::move(actions);
    auto *scaffold = new CommonScaffold(std::move(props));
    w.nav.push(new PageRoute(scaffold));
    return scaffold;
}

// Returns the first child of type T with the given object name that would be visible if root were
// shown, or nullptr. Using isVisibleTo rather than isVisible lets the lookup work on windows never
// shown, and it skips controls that the current state keeps hidden.
template <class T> T *findNamed(QWidget *root, const char *name)
{
    for (T *w : root->findChildren<T *>(QString::fromLatin1(name))) {
        if (w->isVisibleTo(root))
            return w;
    }
    return nullptr;
}

} // namespace

class TestScaffold : public QObject
{
    Q_OBJECT

private slots:
    // Every test starts from the light theme; tests that switch themes switch back at their end.
    void initTestCase() { test::applyUiTheme(test::UiTheme::light); }

    void genActionsSpacesButtons()
    {
        // With no actions the list still holds one trailing spacer, 8 pixels wide.
        const QList<QWidget *> none = genActions({});
        QCOMPARE(none.size(), 1);
        QCOMPARE(none[0]->width(), 8);
        qDeleteAll(none);

        QWidget a, b, c;
        // Three actions with spacing 12 come back as action, 12-wide gap, action, 12-wide gap,
        // action, then an 8-wide trailing spacer: six widgets, with the last gap fixed at 8
        // whatever the spacing.
        const QList<QWidget *> out = genActions({&a, &b, &c}, 12);
        QCOMPARE(out.size(), 6);
        QCOMPARE(out[0], &a);
        QCOMPARE(out[1]->width(), 12);
        QCOMPARE(out[2], &b);
        QCOMPARE(out[3]->width(), 12);
        QCOMPARE(out[4], &c);
        QCOMPARE(out[5]->width(), 8);
        // Only the spacers are deleted here; a, b and c live on the stack.
        delete out[1];
        delete out[3];
        delete out[5];
    }

    void searchButtonOnlyWithAutoAdd()
    {
        Window w;
        SearchPage page;
        // Both scaffolds go on the same window, so the second sits above the first; findNamed
        // searches only each scaffold's own children.
        CommonScaffold *with = pushScaffold(w, page.state(true));
        QVERIFY(findNamed<IconButton>(with, "searchButton"));
        CommonScaffold *without = pushScaffold(w, page.state(false));
        QVERIFY(!findNamed<IconButton>(without, "searchButton"));
        // Without autoAddSearch, entering search mode has no effect.
        without->enterSearching();
        QVERIFY(!without->isSearching());
        CommonScaffold *plain = pushScaffold(w, std::nullopt);
        QVERIFY(!findNamed<IconButton>(plain, "searchButton"));
        // With no search state the app bar just shows the title given in the props.
        QCOMPARE(plain->builtAppBar()->title(), QStringLiteral("Proxies"));
    }

    void clearTwiceLeavesSearchMode()
    {
        Window w;
        SearchPage page;
        CommonScaffold *s = pushScaffold(w, page.state());
        // Clicking the search button enters search mode with the query set to an empty string
        // rather than nullopt, and without calling the handler.
        findNamed<IconButton>(s, "searchButton")->click();
        QVERIFY(s->isSearching());
        QCOMPARE(s->appBarState().searchState->query, std::optional<QString>(QString()));
        QVERIFY(page.calls.isEmpty());
        QLineEdit *field = s->searchField();
        QVERIFY(field->isVisibleTo(s));
        // Each keystroke reports the whole current text, so typing "hk" yields "h" then "hk".
        QTest::keyClicks(field, QStringLiteral("hk"));
        QCOMPARE(page.calls, (QStringList{"h", "hk"}));
        // The query stays empty while typing.
        QCOMPARE(s->appBarState().searchState->query, std::optional<QString>(QString()));

        auto *close = findNamed<IconButton>(s, "searchCloseButton");
        QVERIFY(close);
        // The first close only clears the non-empty text, reporting "" once, and stays in search
        // mode.
        close->click();
        QVERIFY(s->isSearching());
        QCOMPARE(field->text(), QString());
        QCOMPARE(page.calls, (QStringList{"h", "hk", ""}));
        // The second close, on an empty field, leaves search mode without another call and resets
        // the query to nullopt.
        close->click();
        QVERIFY(!s->isSearching());
        QCOMPARE(page.calls.size(), 3);
        QVERIFY(!s->appBarState().searchState->query.has_value());
    }

    void appBarBlendsItsBackground()
    {
        // The blend is slowed down so that its middle values can be observed.
        test::ScopedTimeScale slow(5); // one second
        Window w;
        SearchPage page;
        CommonScaffold *s = pushScaffold(w, page.state());
        CommonAppBar *bar = s->builtAppBar();
        // Outside search mode the built app bar shows a fully transparent background.
        QCOMPARE(bar->shownBackground().alpha(), 0);
        findNamed<IconButton>(s, "searchButton")->click();
        // The search bar's white comes in by its alpha alone: no detour through black.
        QTRY_VERIFY(bar->shownBackground().alpha() > 0);
        // Caught mid-blend, the background is partly opaque, yet its colour channels are already
        // white.
        QVERIFY(bar->shownBackground().alpha() < 255);
        QCOMPARE(bar->shownBackground().rgb(), QColor(Qt::white).rgb());
        // The long timeout allows for the slowed animation.
        QTRY_VERIFY_WITH_TIMEOUT(bar->shownBackground() == QColor(Qt::white), 3000);

        findNamed<IconButton>(s, "searchCloseButton")->click();
        QVERIFY(!s->isSearching());
        // Leaving search mode fades the background back to full transparency.
        QTRY_VERIFY_WITH_TIMEOUT(bar->shownBackground().alpha() == 0, 3000);

        // A hidden bar takes its colour at once.
        bar->hide();
        bar->setBackground(QColor(Qt::red));
        QCOMPARE(bar->shownBackground(), QColor(Qt::red));
    }

    void sharedAxisFrames_data()
    {
        // Each row gives a progress t and a direction, and the expected offsets and opacities of
        // the incoming and outgoing pages.
        QTest::addColumn<double>("t");
        QTest::addColumn<bool>("reverse");
        QTest::addColumn<double>("inOffset");
        QTest::addColumn<double>("inOpacity");
        QTest::addColumn<double>("outOffset");
        QTest::addColumn<double>("outOpacity");
        // -1: the offset lies strictly between its ends.
        QTest::newRow("push starts") << 0.0 << false << 30.0 << 0.0 << 0.0 << 1.0;
        // At t 0.15 of a push the old page is at half opacity and the new one is still invisible;
        // at 0.65 the new one is half in and the old one is gone.
        QTest::newRow("push, old page half faded") << 0.15 << false << -1.0 << 0.0 << -1.0 << 0.5;
        QTest::newRow("push, new page half in") << 0.65 << false << -1.0 << 0.5 << -1.0 << 0.0;
        QTest::newRow("push ends") << 1.0 << false << 0.0 << 1.0 << -30.0 << 0.0;
        // Pop rows run t from 1 back to 0 and keep the push roles: incoming is the page being
        // popped, outgoing the page below. At 0.85 the popped page is half faded; at 0.35 the page
        // below is half back.
        QTest::newRow("pop starts") << 1.0 << true << 0.0 << 1.0 << -30.0 << 0.0;
        QTest::newRow("pop, leaving page half faded") << 0.85 << true << -1.0 << 0.5 << -1.0 << 0.0;
        QTest::newRow("pop, page below half back") << 0.35 << true << -1.0 << 0.0 << -1.0 << 0.5;
        QTest::newRow("pop ends") << 0.0 << true << 30.0 << 0.0 << 0.0 << 1.0;
    }

    void sharedAxisFrames()
    {
        QFETCH(double, t);
        QFETCH(bool, reverse);
        QFETCH(double, inOffset);
        QFETCH(double, inOpacity);
        QFETCH(double, outOffset);
        QFETCH(double, outOpacity);
        // sharedAxisAt maps progress and direction to one frame holding both pages' offsets and
        // opacities.
        const SharedAxisFrame f = sharedAxisAt(t, reverse);
        // Tolerance for floating-point error in the curve.
        const auto near = [](double a, double b) { return std::abs(a - b) < 1e-6; };
        QVERIFY2(near(f.incomingOpacity, inOpacity), qPrintable(QString::number(f.incomingOpacity)));
        QVERIFY2(near(f.outgoingOpacity, outOpacity), qPrintable(QString::number(f.outgoingOpacity)));
        // A negative expected incoming offset can only be the -1 marker, since real incoming
        // offsets run from 0 to kSharedAxisDistance.
        if (inOffset < 0)
            QVERIFY(f.incomingOffset > 0 && f.incomingOffset < kSharedAxisDistance);
        else
            QVERIFY(near(f.incomingOffset, inOffset));
        // The outgoing side needs an exact -1 match, because its real end value, -30, is negative
        // too.
        if (outOffset == -1.0)
            QVERIFY(f.outgoingOffset < 0 && f.outgoingOffset > -kSharedAxisDistance);
        else
            QVERIFY(near(f.outgoingOffset, outOffset));
    }

    void pagesSlideInAndOut()
    {
        test::ScopedTimeScale slow(5); // a second and a half each way
        Window w;
        // The home page appeared at once.
        QVERIFY(!w.nav.routes().first()->animation());

        auto *page = new QPushButton(QStringLiteral("sub-page"));
        QSignalSpy clicks(page, &QPushButton::clicked);
        std::optional<RouteResult> got;
        // Pushing onto a shown window starts a forward animation with a cover that holds pictures
        // of the pages, unlike the off-screen case below.
        auto *route = qobject_cast<PageRoute *>(w.nav.push(new PageRoute(page)));
        // onResult is registered before the pop so that the answer given at once by pop is
        // captured in got.
        route->onResult([&](const RouteResult &r) { got = r; });
        QVERIFY(route->cover() && route->cover()->isVisible() && route->cover()->hasPictures());
        QCOMPARE(route->animation()->status(), AnimationStatus::forward);
        // The page below stays on screen while the new one comes in, and the new one is
        // already live: a click during the transition reaches it.
        QVERIFY(w.home->isVisible());
        QTest::mouseClick(page, Qt::LeftButton, {}, page->rect().center());
        QCOMPARE(clicks.count(), 1);

        // Completing the animation removes the cover and hides the page below.
        QTRY_COMPARE_WITH_TIMEOUT(route->animation()->status(), AnimationStatus::completed, 5000);
        QVERIFY(!route->cover());
        QVERIFY(!w.home->isVisible());

        // Popping answers at once; the page leaves over the page below, then goes.
        QPointer<QWidget> leaving(page);
        // The result reaches the callback at once, before the reverse animation runs.
        route->pop(RouteResult::of(7));
        QVERIFY(got && got->hasValue());
        QCOMPARE(got->value().toInt(), 7);
        QVERIFY(w.home->isVisible());
        QVERIFY(leaving);
        QCOMPARE(route->animation()->status(), AnimationStatus::reverse);
        QVERIFY(route->cover() && route->cover()->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(!leaving, 5000);
        // Once the leaving page is deleted, only the home route remains.
        QCOMPARE(w.nav.routes().size(), 1);
    }

    void pagesAppearAtOnceOffScreen()
    {
        // A navigator that is never shown.
        Navigator nav;
        auto *home = new QWidget;
        nav.push(new PageRoute(home));
        auto *route = qobject_cast<PageRoute *>(nav.push(new PageRoute(new QLabel)));
        // Off screen, the push completes immediately with no cover to animate.
        QCOMPARE(route->animation()->status(), AnimationStatus::completed);
        QVERIFY(!route->cover());
        QPointer<QWidget> page(route->widget());
        // A pop without a result still has no cover, and the page goes only once deferred
        // deletions run.
        route->pop();
        QVERIFY(!route->cover());
        // Flushes pending deleteLater calls so that the QPointer can be checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!page);
    }

    // A popped route waits for its deferred deletion; a navigator deleted first takes it along
    // half destroyed, and the route must not call back into it then.
    void navigatorGoneBeforeAPoppedRoute()
    {
        // Records what navigator() returns at destruction, through a pointer the test owns.
        struct WatchedRoute : PageRoute
        {
            using PageRoute::PageRoute;
            ~WatchedRoute() override { *navigatorAtEnd = navigator(); }
            Navigator **navigatorAtEnd = nullptr;
        };
        auto nav = std::make_unique<Navigator>();
        nav->push(new PageRoute(new QWidget));
        // Preset to the live navigator, so the final compare passes only if the destructor ran and
        // saw nullptr.
        Navigator *atEnd = nav.get();
        auto *route = new WatchedRoute(new QLabel);
        route->navigatorAtEnd = &atEnd;
        nav->push(route);
        // The pop removes the route from the list at once, while its deletion is still pending.
        route->pop();
        QCOMPARE(nav->routes().size(), 1);
        // Deleting the navigator destroys the pending route along with it.
        nav.reset();
        QCOMPARE(atEnd, nullptr);
    }

    void backArrowClearsThenLeaves()
    {
        Window w;
        SearchPage page;
        CommonScaffold *s = pushScaffold(w, page.state());
        s->enterSearching();
        QTest::keyClicks(s->searchField(), QStringLiteral("x"));
        // Unlike the close button, a single back click both clears the text, reporting "", and
        // leaves search mode.
        findNamed<IconButton>(s, "searchBackButton")->click();
        QVERIFY(!s->isSearching());
        QCOMPARE(page.calls, (QStringList{"x", ""}));
        s->enterSearching();
        // Re-entering search mode starts from empty text.
        QCOMPARE(s->searchText(), QString());
    }

    void rebuildWithSearchState()
    {
        Window w;
        SearchPage page;
        CommonScaffold *s = pushScaffold(w, page.state());
        s->enterSearching();
        QTest::keyClicks(s->searchField(), QStringLiteral("ab"));
        // Equal: the same handler on the same receiver and the same flag.
        s->setSearchState(page.state());
        QVERIFY(s->isSearching());
        QCOMPARE(s->searchText(), QStringLiteral("ab"));
        // Unequal: search mode ends, the text stays.
        s->setSearchState(page.state(false));
        QVERIFY(!s->isSearching());
        QCOMPARE(s->searchText(), QStringLiteral("ab"));
    }

    void popAttemptWhileSearchingOnlyEndsSearch()
    {
        // Animations are sped up so that the pop finishes quickly.
        test::ScopedTimeScale fast(0.01);
        Window w;
        SearchPage page;
        CommonScaffold *s = pushScaffold(w, page.state());
        Route *route = w.nav.topRoute();
        s->enterSearching();
        // maybePop returns false when the scaffold intercepts the attempt: this first back leaves
        // search mode, clears the text (reporting "") and keeps the route active.
        QVERIFY(!w.nav.maybePop());
        QVERIFY(!s->isSearching());
        QVERIFY(route->isActive());
        QCOMPARE(page.calls, (QStringList{""}));
        // Outside search mode the next attempt is not intercepted.
        QCoreApplication::processEvents();
        QVERIFY(w.nav.maybePop());
        QVERIFY(!route->isActive());
    }

    void searchModeHoldsTheBackBlock()
    {
        QList<bool> calls;
        // Installs a handler that logs every change of the system back block; it is reset at the
        // end.
        SystemBackBlock::setHandler([&](bool b) { calls << b; });
        Window w;
        SearchPage page;
        CommonScaffold *s = pushScaffold(w, page.state());
        s->enterSearching();
        // The block is reported only after a turn of the event loop, not during enterSearching,
        // hence processEvents before each check.
        QCoreApplication::processEvents();
        QCOMPARE(calls, (QList<bool>{true}));
        s->handleExitSearching();
        QCoreApplication::processEvents();
        QCOMPARE(calls, (QList<bool>{true, false}));
        // Started and ended within one turn: false at the end.
        s->enterSearching();
        s->handleExitSearching();
        QCoreApplication::processEvents();
        // Only the final state is checked; no particular pair of calls is required.
        QVERIFY(!SystemBackBlock::isBlocked());
        SystemBackBlock::setHandler({});
    }

    void searchHintFollowsALanguageChange()
    {
        Window w;
        SearchPage page;
        CommonScaffold *s = pushScaffold(w, page.state());
        // The field is found by object name, whether it is visible or not.
        auto *field = s->findChild<QLineEdit *>(QStringLiteral("searchField"));
        QVERIFY(field);
        QCOMPARE(field->placeholderText(), appLocalizations.search());
        const QString english = field->placeholderText();
        // After the Japanese strings are loaded, a LanguageChange event sent to the scaffold makes
        // the placeholder follow appLocalizations.
        AppLocalizations::load(l10n::Locale{QStringLiteral("ja"), std::nullopt, std::nullopt});
        QEvent change(QEvent::LanguageChange);
        QCoreApplication::sendEvent(s, &change);
        QCOMPARE(field->placeholderText(), appLocalizations.search());
        QVERIFY(field->placeholderText() != english);
        // English is loaded back and the event resent, so that later tests see English text.
        AppLocalizations::load(l10n::Locale{QStringLiteral("en"), std::nullopt, std::nullopt});
        QCoreApplication::sendEvent(s, &change);
        QCOMPARE(field->placeholderText(), english);
    }

    void givenAppBarIsUsedUnchanged()
    {
        test::ScopedTimeScale fast(0.01);
        QList<bool> blocks;
        SystemBackBlock::setHandler([&](bool b) { blocks << b; });
        // The guard clears the handler even when a failed check returns early from the test.
        const auto release = qScopeGuard([] { SystemBackBlock::setHandler({}); });
        Window w;
        SearchPage page;
        auto *bar = new QLabel(QStringLiteral("custom"));
        CommonScaffold::Props props;
        // An app bar supplied by the caller replaces the built one, so builtAppBar is null.
        props.appBar = bar;
        props.body = new QWidget;
        props.searchState = page.state();
        auto *s = new CommonScaffold(std::move(props));
        w.nav.push(new PageRoute(s));
        QCOMPARE(s->appBar(), bar);
        QVERIFY(!s->builtAppBar());
        Route *route = w.nav.topRoute();
        // Search mode is entered, but the custom bar keeps its text and the search field stays
        // hidden.
        s->enterSearching();
        QCOMPARE(bar->text(), QStringLiteral("custom"));
        QVERIFY(!s->searchField()->isVisibleTo(s));
        // Search mode has no visible effect: it blocks no back action and leaving is not
        // intercepted.
        QCoreApplication::processEvents();
        QVERIFY(blocks.isEmpty());
        QVERIFY(!SystemBackBlock::isBlocked());
        QVERIFY(w.nav.maybePop());
        QVERIFY(!route->isActive());
    }

    void pushedPageImpliesBackButton()
    {
        test::ScopedTimeScale fast(0.01);
        Window w;
        CommonScaffold *s = pushScaffold(w, std::nullopt);
        // Runs posted events before the leading widget is read.
        QCoreApplication::processEvents();
        // On a pushed route the app bar gets a leading back button without any prop asking for
        // one.
        QWidget *back = s->builtAppBar()->leading();
        QVERIFY(back);
        // Clicking it pops the page, leaving only the home route.
        static_cast<QAbstractButton *>(back)->click();
        QCOMPARE(w.nav.routes().size(), 1);
    }

    void deletingAKeywordRemovesItsFirstOccurrence()
    {
        BaseScaffold s(QStringLiteral("t"), new QWidget);
        // Duplicates are allowed in the list.
        s.setKeywords({"a", "b", "a"});
        // removeKeyword drops only the first match, and an unknown keyword changes nothing.
        s.removeKeyword(QStringLiteral("a"));
        QCOMPARE(s.keywords(), (QStringList{"b", "a"}));
        s.removeKeyword(QStringLiteral("zz"));
        QCOMPARE(s.keywords(), (QStringList{"b", "a"}));
        // Shown as deletable chips in list order; a chip's delete control removes its keyword.
        QCoreApplication::processEvents();
        QList<CommonChip *> chips;
        for (CommonChip *c : s.findChildren<CommonChip *>()) {
            if (c->isVisibleTo(&s))
                chips << c;
        }
        QCOMPARE(chips.size(), 2);
        QCOMPARE(chips[0]->label(), QStringLiteral("b"));
        QCOMPARE(chips[0]->type(), ChipType::delete_);
        // The scaffold is shown so that the mouse click is delivered.
        s.show();
        // Clicks the delete area of the second chip, which removes "a", the keyword it shows.
        QTest::mouseClick(chips[1], Qt::LeftButton, {}, chips[1]->deleteRect().center());
        QCOMPARE(s.keywords(), (QStringList{"b"}));
        // With no keywords, the keyword box itself is hidden.
        s.setKeywords({});
        QCoreApplication::processEvents();
        QVERIFY(!s.findChild<QWidget *>(QStringLiteral("keywordBox"))->isVisibleTo(&s));
    }

    void scrollBehaviour()
    {
        QListWidget vertical;
        for (int i = 0; i < 100; ++i)
            vertical.addItem(QString::number(i));
        // The base behaviour swaps in the kit scroll bar, 6 pixels wide, and turns the horizontal
        // bar off.
        BaseScrollBehavior::apply(&vertical);
        auto *bar = qobject_cast<CommonScrollBar *>(vertical.verticalScrollBar());
        QVERIFY(bar);
        QCOMPARE(bar->sizeHint().width(), 6);
        QCOMPARE(vertical.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);

        QListWidget hidden;
        // The hidden-bar behaviour installs no kit bar and turns the vertical one off.
        HiddenBarScrollBehavior::apply(&hidden);
        QVERIFY(!qobject_cast<CommonScrollBar *>(hidden.verticalScrollBar()));
        QCOMPARE(hidden.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    }

    void scrollBarThumbDragsAndTrackClicks()
    {
        // 200 rows in a 200×300 list guarantee a positive scroll range.
        QListWidget list;
        for (int i = 0; i < 200; ++i)
            list.addItem(QString::number(i));
        list.resize(200, 300);
        auto *bar = CommonScrollBar::install(&list, true, true);
        list.show();
        // Waits until the list is exposed so that its geometry and range are real.
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        QVERIFY(bar->maximum() > 0);
        const QRectF thumb = bar->thumbRect();
        QVERIFY(!thumb.isEmpty());
        // A click near the end of the track moves the view there.
        QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(3, bar->height() - 2));
        QCOMPARE(bar->value(), bar->maximum());
        // Dragging the thumb back to the top.
        const QPoint grip = bar->thumbRect().center().toPoint();
        QTest::mousePress(bar, Qt::LeftButton, {}, grip);
        // Built by hand so that the move carries the held left button. It goes a full bar height
        // above the grip, past the top, so the value clamps to the minimum.
        QMouseEvent move(QEvent::MouseMove, QPointF(3, grip.y() - bar->height()),
                         bar->mapToGlobal(QPointF(3, grip.y() - bar->height())), Qt::NoButton,
                         Qt::LeftButton, {});
        QCoreApplication::sendEvent(bar, &move);
        QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(3, 0));
        QCOMPARE(bar->value(), bar->minimum());
    }

    void followsThemeChanges()
    {
        // A standalone scaffold that is never pushed still builds an app bar.
        BaseScaffold s(QStringLiteral("Title"), new QWidget);
        s.resize(300, 200);
        QLabel *title = s.builtAppBar()->titleLabel();
        test::applyUiTheme(test::UiTheme::light);
        const QColor light = theme().colors().onSurface;
        QCOMPARE(title->palette().color(QPalette::WindowText), light);
        // A pixel from the middle of the rendered scaffold, sampled in the light theme to compare
        // with the dark one.
        const QRgb lightBackground = test::renderWidget(&s).pixel(150, 150);
        test::applyUiTheme(test::UiTheme::dark);
        QVERIFY(theme().colors().onSurface != light);
        QCOMPARE(title->palette().color(QPalette::WindowText), theme().colors().onSurface);
        QVERIFY(test::renderWidget(&s).pixel(150, 150) != lightBackground);
        test::applyUiTheme(test::UiTheme::light);
    }

    // One row per theme, from the test support helpers.
    void rendersInEveryTheme_data() { test::addThemeRows(); }

    void rendersInEveryTheme()
    {
        QFETCH(test::UiTheme, theme);
        test::applyUiTheme(theme);
        Window w;
        SearchPage page;
        // An action button beside the search button, plus two keyword chips, makes the render
        // cover every part of the bar.
        CommonScaffold *s = pushScaffold(w, page.state(), {new IconButton(IconGlyph::moreVert)});
        s->setKeywords({"hk", "jp"});
        QCoreApplication::processEvents();
        OVRA_VERIFY_RENDERS(s);
        OVRA_VERIFY_RENDERS(s->builtAppBar());
        s->enterSearching();
        QCoreApplication::processEvents();
        // The same app bar is rendered again, now in search mode.
        OVRA_VERIFY_RENDERS(s->builtAppBar());
        QListWidget list;
        list.addItems({"a", "b"});
        // A scroll bar sized and ranged by hand, with a page step of 10 out of 100, so that it
        // draws a thumb.
        auto *bar = CommonScrollBar::install(&list, true, true);
        bar->resize(6, 100);
        bar->setRange(0, 100);
        bar->setPageStep(10);
        OVRA_VERIFY_RENDERS(bar);
        test::applyUiTheme(test::UiTheme::light);
    }
};

// QTEST_MAIN creates the application object and runs each private slot of TestScaffold; the moc
// include supplies its meta-object.
QTEST_MAIN(TestScaffold)
#include "tst_scaffold.moc"
