/*
 * UI tests for the proxies page. Each test builds a page over the fixture's state with chosen
 * groups and drives it through its view model, the search field, mouse and keyboard, the
 * accessibility interface, and changes of language or text scale. It then checks what the tab and
 * list styles show, where the focus goes and which pixels are painted. PageFixture wires
 * notifiers, derived notifiers and a page registry from the fixture state and then creates the
 * ProxiesView inside a NavigatorWindow. The helpers in the anonymous namespace type searches,
 * count coloured pixels in grabbed viewport images, build Hit values and give keyboard focus. The
 * last tests exercise the text caches and the card delegate on their own, without a page.
 */
#include <memory>
#include <algorithm>
#include <functional>

#include <QAbstractButton>
#include <QApplication>
#include <QHelpEvent>
#include <QAccessible>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTest>
#include <QTextLayout>
#include <QTimer>
#include <QToolTip>

#include <qcoro/qcorotask.h>

#include "support/navigator_window.h"
#include "support/ui_test_support.h"
#include "viewmodel/support/proxies_fakes.h"

#include "l10n/app_localizations.h"
#include "state/derived_notifiers.h"
#include "state/notifiers.h"
#include "ui/proxies/providers_view.h"
#include "ui/proxies/proxies_items_view.h"
#include "ui/proxies/proxies_list_view.h"
#include "ui/proxies/proxies_view.h"
#include "ui/proxies/proxies_setting.h"
#include "ui/proxies/proxies_tab_view.h"
#include "ui/proxies/proxy_group_view.h"
#include "ui/proxies/proxy_card_delegate.h"
#include "ui/shell/page_registry.h"
#include "ui/widgets/icon.h"
#include "ui/widgets/scaffold.h"
#include "ui/widgets/common_app_bar.h"
#include "ui/widgets/setting.h"
#include "ui/widgets/sheet.h"
#include "ui/widgets/subscription_info_view.h"
#include "ui/widgets/target_icon_cache.h"
#include "ui/widgets/theme.h"
#include "viewmodel/proxies/providers_view_model.h"
#include "viewmodel/proxies/proxies_model.h"
#include "viewmodel/proxies/proxies_view_model.h"

using namespace ovra;
using namespace ovra::test;
using namespace ovra::ui;

namespace {

// Fields are built in declaration order: notifiers from the state, derived from the state and
// notifiers, the registry from all three, and the window before the page. Moving a field above one
// it reads would build it from an unconstructed member.
struct PageFixture : ProxiesFixture
{
    Notifiers notifiers{*state};
    DerivedNotifiers derived{*state, notifiers.runtime, notifiers.settings};
    PageRegistry registry{viewModelContext(*state, notifiers, derived)};
    NavigatorWindow window{900, 700};
    // Created in the constructor with window.home as its Qt parent, so the widget tree deletes it;
    // vm() and every test rely on it being non-null after construction.
    ProxiesView *page = nullptr;

    // The view size, the groups and the change notification are all set before the page is
    // created, so the page's first layout already has these groups and the two-column width.
    explicit PageFixture(QList<Group> groups = {})
    {
        state->appState.viewSize = QSizeF(500, 700); // 2 columns
        // The same list goes to the fixture's core and to the app state, so the core's answers
        // (selections, delays) and what the page shows start from the same groups.
        core.groups = groups;
        state->appState.groups = groups;
        state->notifyChanged();
        page = new ProxiesView(registry.context(), window.home);
        page->resize(900, 700);
        page->show();
    }
    // Only valid once the constructor has created the page.
    ProxiesViewModel *vm() const { return page->viewModel(); }
    // Changes only the style type; the lambda receives a copy of the current style, so card type,
    // icon style and the other fields are kept.
    void setStyle(ProxiesType type)
    {
        vm()->updateStyle([type](ProxiesStyle s) {
            s.type = type;
            return s;
        });
    }
};

// Group A gets proxies a0 up to a(firstCount-1) and group B the single proxy b0. With the default
// 5, the two-column grid lays A out as a0 a1 / a2 a3 / a4.
QList<Group> twoGroups(int firstCount = 5)
{
    QStringList names;
    for (int i = 0; i < firstCount; ++i)
        names << QStringLiteral("a%1").arg(i);
    return {makeGroup("A", GroupType::Selector, names),
            makeGroup("B", GroupType::Selector, {"b0"})};
}

// Types into the page's search field as a user does (replacing what is there).
void search(ProxiesView *page, const QString &text)
{
    // Searching is entered only when it is not already on, so a second call replaces the query
    // instead of toggling the search off.
    if (!page->scaffold()->isSearching())
        page->scaffold()->enterSearching();
    QLineEdit *field = page->scaffold()->searchField();
    // Selecting everything first makes the typed text replace the old query. For an empty text,
    // keyClicks would type nothing and leave the old query in place, so a Backspace deletes the
    // selection instead.
    field->selectAll();
    if (text.isEmpty())
        QTest::keyClick(field, Qt::Key_Backspace);
    else
        QTest::keyClicks(field, text);
}

// Pixels of the list's header of `group` that are (nearly) pure red.
int redPixelsInHeader(ProxiesItemsView *list, int group)
{
    const QImage image = list->viewport()->grab().toImage();
    // Intersecting with the image keeps the scan inside the grab; a header scrolled partly out
    // counts only its visible pixels, and one fully out gives an empty area and 0.
    const QRect area = list->headerRect(group).toAlignedRect() & image.rect();
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // The thresholds accept slightly blended edge pixels of a scaled red icon but reject
            // the theme's other colours; the bool adds 1 per matching pixel.
            count += c.red() > 230 && c.green() < 30 && c.blue() < 30;
        }
    return count;
}

// Pixels in the band just around `rect` drawn in the theme's primary colour (the focus mark).
int primaryPixelsAround(ProxiesItemsView *view, const QRectF &rect)
{
    const QImage image = view->viewport()->grab().toImage();
    const QColor primary = theme().colors().primary;
    // The ring scanned runs from 3 px outside the rect to 2 px inside it; the inner area is
    // skipped so the card's own content is not counted as a focus mark.
    const QRect outer = rect.adjusted(-3, -3, 3, 3).toAlignedRect() & image.rect();
    const QRect inner = rect.adjusted(2, 2, -2, -2).toAlignedRect();
    int count = 0;
    for (int y = outer.top(); y <= outer.bottom(); ++y)
        for (int x = outer.left(); x <= outer.right(); ++x) {
            if (inner.contains(x, y))
                continue;
            const QColor c = image.pixelColor(x, y);
            // Colour distance is the sum of the absolute channel differences, and anything under
            // 40 counts as the primary colour, which tolerates antialiasing at the mark's edges.
            count += std::abs(c.red() - primary.red()) + std::abs(c.green() - primary.green()) +
                         std::abs(c.blue() - primary.blue()) <
                     40;
        }
    return count;
}

using Hit = ProxiesItemsView::Hit;
// Builds the Hit the views report for a card, so tests can compare focus items with plain
// equality.
Hit cardAt(int group, int proxy)
{
    return Hit{Hit::card, group, proxy};
}
// Header hits leave the proxy index at its default.
Hit headerOf(int group)
{
    return Hit{Hit::header, group};
}

// The window must be active before the widget can report focus, hence the wait. TabFocusReason
// makes the view treat it as keyboard focus, which the tests expect to put the focus on the first
// item and show the mark. A failing QVERIFY here returns only from this helper and not from the
// calling test.
void focusWithTab(NavigatorWindow &window, QWidget *widget)
{
    window.nav.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window.nav));
    widget->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(widget->hasFocus());
}

// The view's rects are in viewport coordinates, so the click goes to the viewport and not to the
// scroll area.
void click(ProxiesItemsView *view, const QRectF &rect)
{
    const QPoint at = rect.center().toPoint();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
}

} // namespace

// Registering the enums lets them be used as QTest data columns with addColumn and QFETCH.
Q_DECLARE_METATYPE(ovra::ProxyCardType)
Q_DECLARE_METATYPE(ovra::ProxiesType)

class TstProxiesPage : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before all tests. The tests compare literal English strings such as "Delay", and
    // the pixel tests read light-theme colours; tests that change the language restore English
    // through scope guards.
    void initTestCase()
    {
        AppLocalizations::load(l10n::Locale{QStringLiteral("en"), std::nullopt, std::nullopt});
        applyUiTheme(UiTheme::light);
    }

    // One tab per group in group order; the tabs and the current group follow the search.
    void tabViewFollowsTheGroups()
    {
        PageFixture f(twoGroups());
        ProxiesTabView *tabs = f.page->tabView();
        QCOMPARE(tabs->strip()->tabs(), (QStringList{"A", "B"}));
        // The first tab's group becomes current once the change settles.
        QTRY_COMPARE(f.vm()->currentGroupName(), std::optional<QString>("A"));

        // Pressing a card chooses the proxy; its delay area tests it.
        ProxiesItemsView *grid = tabs->grid();
        // Pressing the card's centre writes a1 as the selection of group A in the first profile.
        click(grid, grid->cardRect(0, 1));
        QCOMPARE(*f.state->config.profiles[0].selectedMap.find("A"), QStringLiteral("a1"));
        // While delays are held, the proxy's delay reads 0 (test in progress); after release it
        // turns into the fixture's measured 42.
        f.core.holdDelays = true;
        const QRectF card = grid->cardRect(0, 2);
        // A default delegate gives the delay area within the card rect, used only to aim the
        // click.
        ProxyCardDelegate delegate;
        click(grid, delegate.delayRect(card));
        QCOMPARE(f.delay("a2", "https://app.test/204"), std::optional<int>(0));
        f.core.releaseDelays();
        QTRY_COMPARE(f.delay("a2", "https://app.test/204"), std::optional<int>(42));

        // A search that leaves only B: B is the tab and the current group.
        search(f.page, "b");
        QCOMPARE(tabs->strip()->tabs(), QStringList{"B"});
        QTRY_COMPARE(f.vm()->currentGroupName(), std::optional<QString>("B"));
        search(f.page, "zz");
        QVERIFY(tabs->isEmpty());
        OVRA_VERIFY_RENDERS(f.page);
    }

    // Two clicks start one run: the second press while running adds no requests, so there are
    // exactly 3 requests for a0 to a2. Failing delays end as -1, and sortNum at 1 shows the
    // finished run counted once.
    void floatingButtonTestsTheCurrentGroupOnce()
    {
        PageFixture f(twoGroups(3));
        QTRY_COMPARE(f.vm()->currentGroupName(), std::optional<QString>("A"));
        f.core.holdDelays = true;
        f.core.failingDelays = {"a0", "a1", "a2"};
        DelayTestButton *fab = f.page->testButton();
        fab->click();
        fab->click();
        QCOMPARE(f.core.delayRequests.size(), 3);
        QVERIFY(fab->isRunning());
        f.core.releaseDelays();
        QTRY_VERIFY(!fab->isRunning());
        QCOMPARE(f.delay("a1", "https://app.test/204"), std::optional<int>(-1));
        QCOMPARE(f.state->appState.sortNum, 1);
    }

    // The floating button's name, which assistive tools read, follows the language.
    void floatingButtonNameFollowsTheLanguage()
    {
        PageFixture f(twoGroups(3));
        DelayTestButton *fab = f.page->testButton();
        QCOMPARE(fab->accessibleName(), QStringLiteral("Delay"));
        // The guard restores English and delivers the language change even when a check returns
        // early, so later tests still see English strings.
        auto english = qScopeGuard([] {
            AppLocalizations::load(l10n::Locale{QStringLiteral("en"), std::nullopt, std::nullopt});
            QCoreApplication::postEvent(qApp, new QEvent(QEvent::LanguageChange));
            QCoreApplication::processEvents();
        });
        AppLocalizations::load(l10n::Locale{QStringLiteral("ja"), std::nullopt, std::nullopt});
        // postEvent is asynchronous, so the name is polled with QTRY_COMPARE until the widgets
        // have handled the change.
        QCoreApplication::postEvent(qApp, new QEvent(QEvent::LanguageChange));
        QTRY_COMPARE(fab->accessibleName(), appLocalizations.delay());
        // Without this, an untranslated name would make the comparison above pass trivially.
        QVERIFY(fab->accessibleName() != QStringLiteral("Delay"));
    }

    // The style not shown lays out only once it is shown again, and then from the model as it
    // is by then (a search made meanwhile), the tabs writing their current group as they do.
    void hiddenStyleCatchesUpWhenShown()
    {
        PageFixture f(twoGroups(3));
        QTRY_COMPARE(f.vm()->currentGroupName(), std::optional<QString>("A"));
        f.setStyle(ProxiesType::list);
        // Unfolds A so that its two header buttons and its cards count as focusable items.
        f.vm()->toggleUnfold("A");
        ProxiesItemsView *list = f.page->listView()->items();
        QCOMPARE(list->focusableCount(), 7); // A, its two buttons, a0..a2, B

        search(f.page, "b");
        // After "b" only B's folded header remains: one stop and one header offset.
        QCOMPARE(list->focusableCount(), 1);
        QCOMPARE(list->headerOffsets().size(), std::size_t(1));
        // The tab view built after the search shows only B, and the current group catches up to B.
        f.setStyle(ProxiesType::tab);
        ProxiesTabView *tabs = f.page->tabView();
        QCOMPARE(tabs->strip()->tabs(), QStringList{"B"});
        QCOMPARE(tabs->grid()->focusableCount(), 1);
        QTRY_COMPARE(f.vm()->currentGroupName(), std::optional<QString>("B"));

        // Back to the list after a search made in the tab style.
        search(f.page, "a");
        QCOMPARE(tabs->strip()->tabs(), QStringList{"A"});
        f.setStyle(ProxiesType::list);
        QCOMPARE(list->headerOffsets().size(), std::size_t(1));
        QCOMPARE(list->focusableCount(), 6);
        // Group index 0 now means A, the only group left, and its third card is a2.
        QCOMPARE(list->itemName(cardAt(0, 2)), QStringLiteral("a2"));
        // A search that finds nothing covers the list with the empty state and takes the list
        // out of the tab order; finding something again brings both back.
        search(f.page, "zz");
        QCOMPARE(list->focusPolicy(), Qt::NoFocus);
        // "a1" leaves A's header, its two buttons and a1: 4 stops, and the list is back in the tab
        // order.
        search(f.page, "a1");
        QCOMPARE(list->focusPolicy(), Qt::StrongFocus);
        QCOMPARE(list->focusableCount(), 4);
        OVRA_VERIFY_RENDERS(f.page);
    }

    void typeSwitchAndMenu()
    {
        PageFixture f(twoGroups());
        // The adjust and test buttons float over the tab style only and are hidden in the list
        // style.
        QVERIFY(f.page->adjustButton()->isVisible());
        QVERIFY(f.page->testButton()->isVisible());
        f.setStyle(ProxiesType::list);
        QVERIFY(!f.page->adjustButton()->isVisible());
        QVERIFY(!f.page->testButton()->isVisible());
        QVERIFY(f.page->listView()->items()->isVisible());
        f.setStyle(ProxiesType::tab);
        QVERIFY(f.page->adjustButton()->isVisible());

        // The menu has only the settings entry until a provider exists; publishing one provider
        // adds the providers entry.
        QCOMPARE(f.page->menuEntries(), QStringList{appLocalizations.settings()});
        ExternalProvider provider;
        provider.name = "p";
        provider.type = "Proxy";
        f.notifiers.runtime.providers.setValue({provider});
        QCOMPARE(f.page->menuEntries(),
                 (QStringList{appLocalizations.settings(), appLocalizations.providers()}));

        // Leaving the page closes the search and shows every group again.
        f.notifiers.runtime.currentPageLabel.setValue(QStringLiteral("proxies"));
        search(f.page, "b");
        QCOMPARE(f.vm()->model()->groupCount(), 1);
        f.notifiers.runtime.currentPageLabel.setValue(QStringLiteral("dashboard"));
        QVERIFY(!f.page->scaffold()->isSearching());
        QCOMPARE(f.vm()->model()->groupCount(), 2);
    }

    void listGeometryAndPinnedHeader()
    {
        QList<Group> groups = twoGroups(5);
        // B gets b0 to b39, so the list is tall enough to scroll well past B's header.
        for (int i = 1; i < 40; ++i)
            groups[1].all.push_back(Proxy{QStringLiteral("b%1").arg(i), "Vmess", std::nullopt});
        PageFixture f(groups);
        f.setStyle(ProxiesType::list);
        // Fixed text heights make the header height H and card height C exact, so the offsets can
        // be compared literally.
        f.vm()->setTextHeights(TextHeights{20, 16, 14, 22});
        f.vm()->updateStyle([](ProxiesStyle s) {
            s.cardType = ProxyCardType::shrink;
            return s;
        });
        f.vm()->toggleUnfold("A");
        ProxiesItemsView *list = f.page->listView()->items();
        const double H = 68, C = 84;
        // With A unfolded, B's header starts after A's header and three card rows (five cards in
        // two columns), plus 32 more as the expected value states.
        QCOMPARE(list->headerOffsets(), (std::vector<double>{0, H + 3 * C + 32}));

        const double next = H + 3 * C + 32;
        // Scrolled to 0, the pinned header is A's with no offset. Just before B's header A is
        // still current, exactly at it B becomes current, and a negative scroll position has no
        // current header (-1).
        QCOMPARE(list->pinnedStateFor(0), (PinnedHeaderState{0, 0}));
        QCOMPARE(list->pinnedStateFor(next - 1), (PinnedHeaderState{H + 7, 0}));
        QCOMPARE(list->pinnedStateFor(next), (PinnedHeaderState{0, 1}));
        QCOMPARE(list->pinnedStateFor(-5), (PinnedHeaderState{0, -1}));

        // Scrolled into B, then a search leaves only A: the pinned header follows at once.
        f.vm()->toggleUnfold("B");
        list->jumpTo(next + 10);
        QCOMPARE(list->pinnedState().currentIndex, 1);
        // The query is set on the view model directly, without the search field. The pinned index
        // is checked without waiting, so it must already follow the shrunken model.
        f.vm()->setQuery("a");
        QCOMPARE(f.vm()->model()->groupCount(), 1);
        QCOMPARE(list->pinnedState().currentIndex, 0);

        // The header's fold button folds A.
        f.vm()->setQuery(QString());
        list->jumpTo(0);
        // The point 20 px left of the header's right edge and 30 px down hits the fold button;
        // activating it folds A.
        ProxiesItemsView::Hit hit = list->hitAt(list->headerRect(0).topRight() + QPointF(-20, 30));
        QCOMPARE(hit.kind, ProxiesItemsView::Hit::headerExpand);
        list->activate(hit);
        QVERIFY(!f.vm()->isUnfolded("A"));
        // With A folded, B's header moves up to H + 8, as the test expects.
        QCOMPARE(list->headerOffsets().at(1), H + 8);
    }

    // List headers play their entrance when they come into view; the fold chevron turns half a
    // turn over 200 ms, passing through the angles between.
    void listHeadersEnterAndTheChevronTurns()
    {
        PageFixture f(twoGroups(5));
        f.setStyle(ProxiesType::list);
        ProxiesItemsView *list = f.page->listView()->items();
        // The entrance is first seen running and then finished; QTRY polls through both.
        QTRY_VERIFY(list->isHeaderEntering(QStringLiteral("A")));
        QTRY_VERIFY(!list->isHeaderEntering(QStringLiteral("A")));
        QCOMPARE(list->shownChevronTurns(QStringLiteral("A")), 0.0);

        QList<double> seen;
        // The same fold-button point as the geometry test; here it unfolds A, which starts the
        // chevron's turn.
        list->activate(list->hitAt(list->headerRect(0).topRight() + QPointF(-20, 30)));
        QVERIFY(f.vm()->isUnfolded(QStringLiteral("A")));
        // Looked at until the turn has ended, however late its first frame comes.
        QVERIFY(QTest::qWaitFor(
            [&] {
                seen << list->shownChevronTurns(QStringLiteral("A"));
                return seen.last() == 0.5;
            },
            10000));
        // At least one sample strictly between the ends proves the chevron passes through
        // in-between angles instead of jumping.
        QVERIFY(std::any_of(seen.begin(), seen.end(),
                            [](double t) { return t > 0.02 && t < 0.48; }));
        // Already shown: the header does not play its entrance again on a rebuild.
        QVERIFY(!list->isHeaderEntering(QStringLiteral("A")));
    }

    void groupIconsFromDataAndUrls()
    {
        // An 8x8 red PNG is built in memory; it is used both as the inline data icon and as the
        // fetcher's download.
        QImage red(8, 8, QImage::Format_ARGB32);
        red.fill(Qt::red);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        red.save(&buffer, "PNG");
        QList<Group> groups;
        // Five groups: an inline data icon, a URL that downloads, a URL whose fetch fails, no
        // icon, and a data URL whose bytes are not an image.
        for (const char *name : {"data", "url", "failing", "none", "junk"})
            groups << makeGroup(QString::fromLatin1(name), GroupType::Selector, {"p"});
        groups[0].icon =
            QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64());
        groups[1].icon = QStringLiteral("https://icons.test/red.png");
        groups[2].icon = QStringLiteral("https://icons.test/missing.png");
        groups[4].icon = QStringLiteral("data:image/png;base64,") +
                         QString::fromLatin1(QByteArray("no picture").toBase64());
        PageFixture f(groups);
        f.setStyle(ProxiesType::list);
        ProxiesItemsView *list = f.page->listView()->items();

        // The temporary directory is removed when it goes out of scope, so the cache's files do
        // not outlive the test.
        QTemporaryDir dir;
        DownloadCache cache(dir.path());
        QStringList fetched;
        // The coroutine records every URL asked for. The missing.png URL throws, so that fetch
        // fails; any other URL gets the red PNG.
        cache.setFetcher([&](QString url) -> QCoro::Task<QByteArray> {
            fetched << url;
            if (url.endsWith(QStringLiteral("missing.png")))
                throw std::runtime_error("404");
            co_return png;
        });
        // Attached before the icon styles are set, so every paint below goes through this cache.
        list->iconCache()->setDownloadCache(&cache);
        for (const ProxiesIconStyle style : {ProxiesIconStyle::standard, ProxiesIconStyle::icon}) {
            f.vm()->updateStyle([style](ProxiesStyle s) {
                s.iconStyle = style;
                return s;
            });
            // The inline icon is checked without waiting, the downloaded one with QTRY because its
            // fetch completes later. The failing, missing and broken icons must leave no red
            // pixels.
            QVERIFY(redPixelsInHeader(list, 0) > 20);
            QTRY_VERIFY(redPixelsInHeader(list, 1) > 20);
            for (int plain : {2, 3, 4})
                QCOMPARE(redPixelsInHeader(list, plain), 0);
        }
        // Each URL is asked for once however often the headers are painted; the downloaded one
        // is kept in the cache.
        QCOMPARE(fetched,
                 (QStringList{"https://icons.test/red.png", "https://icons.test/missing.png"}));
        QVERIFY(cache.lookup(QStringLiteral("https://icons.test/red.png")).has_value());
        f.vm()->updateStyle([](ProxiesStyle s) {
            s.iconStyle = ProxiesIconStyle::none;
            return s;
        });
        // With the icon style set to none, even the inline icon is no longer drawn.
        QCOMPARE(redPixelsInHeader(list, 0), 0);
    }

    void keyboardMovesBetweenCards()
    {
        PageFixture f(twoGroups(5)); // two columns: a0 a1 / a2 a3 / a4
        QTRY_COMPARE(f.vm()->currentGroupName(), std::optional<QString>("A"));
        ProxiesItemsView *grid = f.page->tabView()->grid();
        // Keyboard focus starts on the first card and draws the mark, whose primary-coloured ring
        // is counted around that card.
        focusWithTab(f.window, grid);
        QCOMPARE(grid->focusItem(), cardAt(0, 0));
        QVERIFY(grid->showsFocusMark());
        QVERIFY(primaryPixelsAround(grid, grid->cardRect(0, 0)) > 30);

        // Moves stop at the edges. Down from a3 goes to a4, alone on the last row; Down again
        // stays there; Up on the first row stays; Left on a0 stays.
        const QList<std::pair<Qt::Key, Hit>> steps{
            {Qt::Key_Right, cardAt(0, 1)}, {Qt::Key_Down, cardAt(0, 3)},
            {Qt::Key_Down, cardAt(0, 4)},  {Qt::Key_Down, cardAt(0, 4)},
            {Qt::Key_Left, cardAt(0, 3)},  {Qt::Key_Up, cardAt(0, 1)},
            {Qt::Key_Up, cardAt(0, 1)},    {Qt::Key_Left, cardAt(0, 0)},
            {Qt::Key_Left, cardAt(0, 0)}};
        for (const auto &[key, expected] : steps) {
            QTest::keyClick(grid, key);
            QCOMPARE(grid->focusItem(), expected);
        }
        // The card that lost the focus keeps no mark around it.
        QCOMPARE(primaryPixelsAround(grid, grid->cardRect(0, 4)), 0);

        // Right moves from a0 to a1 and Return selects it; Down moves to a3 and Space selects
        // that.
        QTest::keyClick(grid, Qt::Key_Right);
        QTest::keyClick(grid, Qt::Key_Return);
        QCOMPARE(*f.state->config.profiles[0].selectedMap.find("A"), QStringLiteral("a1"));
        QTest::keyClick(grid, Qt::Key_Down);
        QTest::keyClick(grid, Qt::Key_Space);
        QCOMPARE(*f.state->config.profiles[0].selectedMap.find("A"), QStringLiteral("a3"));

        // A press moves the focus without the mark; the keys bring the mark back.
        click(grid, grid->cardRect(0, 2));
        QCOMPARE(grid->focusItem(), cardAt(0, 2));
        QVERIFY(!grid->showsFocusMark());
        QTest::keyClick(grid, Qt::Key_Right);
        QCOMPARE(grid->focusItem(), cardAt(0, 3));
        QVERIFY(grid->showsFocusMark());
    }

    void keyboardInTheListCrossesHeaders()
    {
        PageFixture f(twoGroups(5));
        f.setStyle(ProxiesType::list);
        f.vm()->toggleUnfold("A");
        ProxiesItemsView *list = f.page->listView()->items();
        focusWithTab(f.window, list);
        // Keyboard focus starts on A's header. Down and Up step from the header straight to the
        // first card and back; the header's buttons are reached with Right, as the next test
        // shows.
        QCOMPARE(list->focusItem(), headerOf(0));
        // Down from a4 crosses to B's header, and Left from there goes back to a4. Down on B's
        // folded header stays, because nothing follows it.
        const QList<std::pair<Qt::Key, Hit>> steps{
            {Qt::Key_Down, cardAt(0, 0)}, {Qt::Key_Up, headerOf(0)},
            {Qt::Key_Down, cardAt(0, 0)}, {Qt::Key_Right, cardAt(0, 1)},
            {Qt::Key_Down, cardAt(0, 3)}, {Qt::Key_Down, cardAt(0, 4)},
            {Qt::Key_Down, headerOf(1)},  {Qt::Key_Left, cardAt(0, 4)},
            {Qt::Key_Right, headerOf(1)}, {Qt::Key_Down, headerOf(1)}};
        for (const auto &[key, expected] : steps) {
            QTest::keyClick(list, key);
            QCOMPARE(list->focusItem(), expected);
        }
        // Enter on a header unfolds it; folding a group whose card has the focus keeps the
        // focus on its header.
        QTest::keyClick(list, Qt::Key_Return);
        QVERIFY(f.vm()->isUnfolded("B"));
        QTest::keyClick(list, Qt::Key_Down);
        QCOMPARE(list->focusItem(), cardAt(1, 0));
        // Folding B while its card holds the focus moves the focus to B's header, which still
        // draws the mark.
        f.vm()->toggleUnfold("B");
        QCOMPARE(list->focusItem(), headerOf(1));
        QVERIFY(primaryPixelsAround(list, list->headerRect(1)) > 30);
    }

    // An unfolded header's own buttons are stops between the header and its cards; the tab
    // strip's more button is a Tab stop of its own while the strip overflows.
    void keyboardReachesEveryButton()
    {
        PageFixture f(twoGroups(5));
        f.setStyle(ProxiesType::list);
        f.vm()->toggleUnfold("A");
        ProxiesItemsView *list = f.page->listView()->items();
        focusWithTab(f.window, list);
        // The adjust and test buttons of A's header are stops of their own, addressed by group
        // index.
        const Hit adjust{Hit::headerAdjust, 0};
        const Hit test{Hit::headerTest, 0};
        // Right walks header, adjust, test, first card; Left from the card goes back to test. Up
        // on adjust stays, and Down from adjust goes to the first card.
        const QList<std::pair<Qt::Key, Hit>> steps{
            {Qt::Key_Right, adjust},      {Qt::Key_Right, test},       {Qt::Key_Right, cardAt(0, 0)},
            {Qt::Key_Left, test},         {Qt::Key_Down, cardAt(0, 0)}, {Qt::Key_Up, headerOf(0)},
            {Qt::Key_Right, adjust},      {Qt::Key_Up, adjust},        {Qt::Key_Down, cardAt(0, 0)},
            {Qt::Key_Left, test}};
        for (const auto &[key, expected] : steps) {
            QTest::keyClick(list, key);
            QCOMPARE(list->focusItem(), expected);
        }
        // The focused test button has a clearly larger primary ring than the adjust button, by
        // more than 8 pixels.
        QVERIFY(primaryPixelsAround(list, list->itemRect(test)) >
                primaryPixelsAround(list, list->itemRect(adjust)) + 8);

        // Enter on the test button tests the group's proxies; assistive tools see buttons.
        f.core.holdDelays = true;
        // Return on the test button requests a delay for each of A's five proxies; the group stays
        // testing until the held delays are released.
        QTest::keyClick(list, Qt::Key_Return);
        QCOMPARE(f.core.delayRequests.size(), 5);
        QVERIFY(f.vm()->isTesting("A"));
        f.core.releaseDelays();
        QTRY_VERIFY(!f.vm()->isTesting("A"));
        // Accessible children follow the focus order: 0 is A's header, 1 the adjust button and 2
        // the test button, which is named by the localized delay text and described by its group.
        QAccessibleInterface *items = QAccessible::queryAccessibleInterface(list);
        QCOMPARE(items->child(1)->role(), QAccessible::Button);
        QCOMPARE(items->child(2)->role(), QAccessible::Button);
        QCOMPARE(items->child(2)->text(QAccessible::Name), appLocalizations.delay());
        QCOMPARE(items->child(2)->text(QAccessible::Description), QStringLiteral("A"));
        QVERIFY(items->child(2)->state().focused);
        // The press action runs a second test of the group: five more requests, 10 in all.
        items->child(2)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QTRY_COMPARE(f.core.delayRequests.size(), 10);
        QTRY_VERIFY(!f.vm()->isTesting("A"));
        // Folding the group takes its buttons out and leaves the focus on its header.
        f.vm()->toggleUnfold("A");
        QCOMPARE(list->focusItem(), headerOf(0));
        // Folded, A's buttons and cards leave the focus order, so only the two headers remain as
        // stops.
        QCOMPARE(list->focusableCount(), 2);

        // Many tabs: the strip overflows and its more button gets a stop of its own.
        QList<Group> many;
        // Twelve long names are more than the strip can show, so it gets a more button.
        for (int i = 0; i < 12; ++i)
            many << makeGroup(QStringLiteral("a long group name %1").arg(i), GroupType::Selector,
                              {QStringLiteral("p%1").arg(i)});
        PageFixture g(many);
        GroupTabStrip *strip = g.page->tabView()->strip();
        QVERIFY(strip->hasMoreButton());
        focusWithTab(g.window, strip);
        QVERIFY(!strip->isMoreFocused());
        QSignalSpy more(strip, &GroupTabStrip::moreClicked);
        // Tab inside the strip moves to the more button instead of leaving the strip. The more
        // button is accessible child 12, after the twelve tabs.
        QTest::keyClick(strip, Qt::Key_Tab);
        QVERIFY(strip->hasFocus());
        QVERIFY(strip->isMoreFocused());
        QAccessibleInterface *tabs = QAccessible::queryAccessibleInterface(strip);
        QCOMPARE(tabs->focusChild(), tabs->child(12));
        QVERIFY(tabs->child(12)->state().focused);
        // Space on the focused more button emits moreClicked exactly once.
        QTest::keyClick(strip, Qt::Key_Space);
        QCOMPARE(more.size(), 1);
        QTest::keyClick(strip, Qt::Key_Left);
        QVERIFY(!strip->isMoreFocused());
        // The first Tab moves to the more button again, and the second leaves the strip.
        QTest::keyClick(strip, Qt::Key_Tab);
        QTest::keyClick(strip, Qt::Key_Tab);
        QTRY_VERIFY(!strip->hasFocus());
        // Coming back with Shift+Tab lands on the more button first.
        strip->setFocus(Qt::BacktabFocusReason);
        QTRY_VERIFY(strip->hasFocus());
        QVERIFY(strip->isMoreFocused());
        QTest::keyClick(strip, Qt::Key_Backtab);
        QVERIFY(strip->hasFocus());
        QVERIFY(!strip->isMoreFocused());
    }

    // The providers' Upload and Sync chips are Tab stops that Space and Enter press.
    void providerChipsFromTheKeyboard()
    {
        PageFixture f(twoGroups(1));
        ExternalProvider provider;
        provider.name = QStringLiteral("p");
        provider.type = QStringLiteral("Proxy");
        provider.vehicleType = QStringLiteral("HTTP");
        f.notifiers.runtime.providers.setValue({provider});
        int picked = 0;
        // The picker only counts its calls and returns no file, so no load follows a press.
        setProviderFilePicker([&picked](QWidget *) -> std::optional<QByteArray> {
            ++picked;
            return std::nullopt;
        });
        // An empty function puts the default picker back when the test ends.
        auto restore = qScopeGuard([] { setProviderFilePicker({}); });
        ProvidersView view(f.vm()->context(), SheetType::page);
        QCOMPARE(view.items().size(), 1);
        ProviderItem *item = view.items().first();
        // An HTTP provider shows a sync chip next to its upload chip; both are Tab stops only and
        // take no focus on click.
        QVERIFY(item->syncChip());
        QCOMPARE(item->syncChip()->focusPolicy(), Qt::TabFocus);
        QWidget *upload = item->uploadChip();
        QCOMPARE(upload->focusPolicy(), Qt::TabFocus);
        // Space and Return each press the upload chip; a letter key does not.
        QTest::keyClick(upload, Qt::Key_Space);
        QCOMPARE(picked, 1);
        QTest::keyClick(upload, Qt::Key_Return);
        QCOMPARE(picked, 2);
        QTest::keyClick(upload, Qt::Key_A);
        QCOMPARE(picked, 2);
    }

    // The list of groups, opened from the strip's more button, keeps its title in the language
    // of the moment while it stays open.
    void groupSheetFollowsTheLanguage()
    {
        QList<Group> many;
        for (int i = 0; i < 12; ++i)
            many << makeGroup(QStringLiteral("a long group name %1").arg(i), GroupType::Selector,
                              {QStringLiteral("p%1").arg(i)});
        PageFixture f(many);
        GroupTabStrip *strip = f.page->tabView()->strip();
        QVERIFY(strip->hasMoreButton());
        const auto english = qScopeGuard([] {
            AppLocalizations::load(l10n::Locale{QStringLiteral("en"), std::nullopt, std::nullopt});
        });
        // Pressing the more button pushes the sheet as a new route; the short wait lets the route
        // be shown before the sheet is looked up in the top route's widget.
        strip->pressTab(GroupTabStrip::kMoreButton);
        QTest::qWait(50);
        auto *sheet = f.window.nav.topRoute()->widget()->findChild<AdaptiveSheetScaffold *>();
        QVERIFY(sheet);
        QCOMPARE(sheet->appBar()->title(), appLocalizations.proxyGroup());
        AppLocalizations::load(l10n::Locale{QStringLiteral("ja"), std::nullopt, std::nullopt});
        QCoreApplication::postEvent(qApp, new QEvent(QEvent::LanguageChange));
        // Makes sure the Japanese title really differs, so that the title following it is a real
        // change.
        QVERIFY(appLocalizations.proxyGroup() != QLatin1String("Proxy group"));
        QTRY_COMPARE(sheet->appBar()->title(), appLocalizations.proxyGroup());
    }

    // The providers sheet left open through a change of language reads as one opened in the
    // new language: headers, ages, chips, the subscription line and the update button.
    void providersSheetFollowsTheLanguage()
    {
        PageFixture f(twoGroups(1));
        ExternalProvider proxies;
        proxies.name = QStringLiteral("p");
        proxies.type = QStringLiteral("Proxy");
        proxies.vehicleType = QStringLiteral("HTTP");
        proxies.count = 3;
        // Updated three hours ago, so the sheet shows an age text that depends on the language.
        proxies.updateAt = QDateTime::currentDateTime().addSecs(-3 * 3600);
        proxies.subscriptionInfo = SubscriptionInfo{1, 2, 1000, 0};
        // A copy that differs only in name and type, so that a proxy section and a rule section
        // both appear.
        ExternalProvider rules = proxies;
        rules.name = QStringLiteral("r");
        rules.type = QStringLiteral("Rule");
        f.notifiers.runtime.providers.setValue({proxies, rules});
        const auto english = qScopeGuard([] { AppLocalizations::load(l10n::Locale{"en", std::nullopt}); });
        // Gathers the visible labels, the subscription line, tool tips and accessible names, drops
        // empty strings and sorts them, so widget order does not affect the comparison.
        const auto texts = [](QWidget *root) {
            QStringList out;
            for (QWidget *w : root->findChildren<QWidget *>()) {
                if (!w->isVisibleTo(root))
                    continue;
                if (auto *label = qobject_cast<QLabel *>(w))
                    out << label->text();
                if (auto *info = qobject_cast<SubscriptionInfoView *>(w))
                    out << info->text();
                out << w->toolTip() << w->accessibleName();
            }
            out.removeAll(QString());
            out.sort();
            return out;
        };
        // Built and shown while English is loaded; it is kept open through the change.
        ProvidersView kept(f.vm()->context(), SheetType::sideSheet);
        kept.resize(360, 600);
        kept.show();
        const QStringList before = texts(&kept);
        QVERIFY(before.contains(appLocalizations.proxyProviders()));
        QVERIFY(before.contains(appLocalizations.upload()));

        AppLocalizations::load(l10n::Locale{"ja", std::nullopt});
        QCoreApplication::postEvent(qApp, new QEvent(QEvent::LanguageChange));
        // Built after the switch to Japanese, it is the reference for what the kept sheet must end
        // up showing.
        ProvidersView fresh(f.vm()->context(), SheetType::sideSheet);
        fresh.resize(360, 600);
        fresh.show();
        // Guards against the two languages giving the same texts, which would make the final
        // comparison meaningless.
        QVERIFY(texts(&fresh) != before);
        QTRY_COMPARE(texts(&kept), texts(&fresh));
    }

    // The file dialog runs an event loop of its own. A change of the providers meanwhile
    // rebuilds the list and deletes the pressed row; the load still reaches its provider.
    void sideLoadWhileTheProvidersChange()
    {
        PageFixture f(twoGroups(1));
        const auto fileProvider = [](const QString &name, int count) {
            ExternalProvider p;
            p.name = name;
            p.type = QStringLiteral("Proxy");
            p.vehicleType = QStringLiteral("File");
            p.count = count;
            // The path relative to the home directory where the loaded content must be written.
            p.path = QStringLiteral("profiles/providers/1/%1.yaml").arg(name);
            return p;
        };
        // The page's list has p with count 1, while the fixture's core holds its own entry for p
        // with count 7.
        f.notifiers.runtime.providers.setValue({fileProvider("p", 1)});
        f.core.knownProviders.insert("p", fileProvider("p", 7));
        ProvidersView view(f.vm()->context(), SheetType::page);
        QCOMPARE(view.items().size(), 1);
        // QPointer turns null when the row is deleted, which is how the picker detects the
        // rebuild.
        QPointer<ProviderItem> pressed = view.items().first();
        const QByteArray content = "proxies: []\n";
        bool goneWhileOpen = false;
        // The picker spins a nested event loop as a modal dialog does. A zero timer publishes a
        // new provider list (n and p), which rebuilds the rows; a 1 ms poll quits as soon as the
        // pressed row is gone, and a 5 s timer quits in any case.
        setProviderFilePicker([&](QWidget *) -> std::optional<QByteArray> {
            QEventLoop dialogLoop;
            QTimer::singleShot(0, &dialogLoop, [&] {
                f.notifiers.runtime.providers.setValue(
                    {fileProvider("n", 1), fileProvider("p", 2)});
            });
            QTimer poll;
            QObject::connect(&poll, &QTimer::timeout, &dialogLoop, [&] {
                if (!pressed)
                    dialogLoop.quit();
            });
            poll.start(1);
            QTimer::singleShot(5000, &dialogLoop, &QEventLoop::quit);
            dialogLoop.exec();
            // Recorded before returning, so the test can prove the row was deleted while the
            // picker was open.
            goneWhileOpen = pressed.isNull();
            return content;
        });
        auto restore = qScopeGuard([] { setProviderFilePicker({}); });
        // Only the press: the row is gone when it returns.
        QTest::keyPress(pressed->uploadChip(), Qt::Key_Space);
        QVERIFY(goneWhileOpen);
        QCOMPARE(view.items().size(), 2);
        // The side load is keyed by provider name, so it reaches p in the new list even though the
        // row that started it was deleted.
        QTRY_COMPARE(f.core.sideLoads.size(), 1);
        QCOMPARE(f.core.sideLoads[0], qMakePair(QStringLiteral("p"), QString::fromUtf8(content)));
        QFile written(view.viewModel()->homeDir() + "/profiles/providers/1/p.yaml");
        QTRY_VERIFY(written.exists());
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(written.readAll(), content);
    }

    void cardsAndTabsHaveAccessibleNames()
    {
        QList<Group> groups = twoGroups(3);
        // A name containing & checks that tabs and items report the name as given.
        groups[1].name = QStringLiteral("R&D");
        PageFixture f(groups);
        QTRY_COMPARE(f.vm()->currentGroupName(), std::optional<QString>("A"));

        GroupTabStrip *strip = f.page->tabView()->strip();
        QAccessibleInterface *tabs = QAccessible::queryAccessibleInterface(strip);
        // The strip is a page tab list with one tab per group, and only the current group's tab is
        // selected.
        QCOMPARE(tabs->role(), QAccessible::PageTabList);
        QCOMPARE(tabs->childCount(), 2);
        QCOMPARE(tabs->child(0)->role(), QAccessible::PageTab);
        QCOMPARE(tabs->child(1)->text(QAccessible::Name), QStringLiteral("R&D"));
        QVERIFY(tabs->child(0)->state().selected);
        QVERIFY(!tabs->child(1)->state().selected);
        QCOMPARE(tabs->indexOfChild(tabs->child(1)), 1);

        ProxiesItemsView *grid = f.page->tabView()->grid();
        QAccessibleInterface *cards = QAccessible::queryAccessibleInterface(grid);
        QCOMPARE(cards->role(), QAccessible::List);
        // The grid exposes one list item per card of the current group, with a screen rect inside
        // the viewport's area.
        QCOMPARE(cards->childCount(), 3);
        QAccessibleInterface *a1 = cards->child(1);
        QCOMPARE(a1->role(), QAccessible::ListItem);
        QCOMPARE(a1->text(QAccessible::Name), QStringLiteral("a1"));
        QVERIFY(!a1->state().selected);
        QVERIFY(a1->rect().intersects(
            QRect(grid->viewport()->mapToGlobal(QPoint()), grid->viewport()->size())));
        // The press action selects the proxy just as a click does, and the item then reports
        // itself as selected.
        a1->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(*f.state->config.profiles[0].selectedMap.find("A"), QStringLiteral("a1"));
        QVERIFY(a1->state().selected);
        // childAt takes global coordinates, so the card centre is mapped from the viewport first.
        const QPoint centre =
            grid->viewport()->mapToGlobal(grid->cardRect(0, 2).center().toPoint());
        QCOMPARE(cards->childAt(centre.x(), centre.y()), cards->child(2));
        focusWithTab(f.window, grid);
        QTest::keyClick(grid, Qt::Key_Right);
        // After a key move, the accessible focus child is the item at the focused Hit's index and
        // reports itself as focused.
        QCOMPARE(cards->focusChild(), cards->child(grid->focusableIndex(grid->focusItem())));
        QVERIFY(cards->focusChild()->state().focused);

        // Pressing the second tab shows its group; the tab list follows.
        tabs->child(1)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QTRY_COMPARE(f.vm()->currentGroupName(), std::optional<QString>("R&D"));
        QVERIFY(tabs->child(1)->state().selected);
        QCOMPARE(cards->childCount(), 1);
        QCOMPARE(cards->child(0)->text(QAccessible::Name), QStringLiteral("b0"));
        // Indexes past the last card give a null interface.
        QVERIFY(!cards->child(2)); // past the end

        // List mode: headers are expandable items named after their groups.
        f.setStyle(ProxiesType::list);
        ProxiesItemsView *list = f.page->listView()->items();
        QAccessibleInterface *items = QAccessible::queryAccessibleInterface(list);
        // Two folded headers, expandable and collapsed. Pressing R&D unfolds it and adds its two
        // buttons and its card after it, so b0 is child 4.
        QCOMPARE(items->childCount(), 2);
        QCOMPARE(items->child(1)->text(QAccessible::Name), QStringLiteral("R&D"));
        QVERIFY(items->child(1)->state().expandable);
        QVERIFY(items->child(1)->state().collapsed);
        items->child(1)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QVERIFY(f.vm()->isUnfolded("R&D"));
        QCOMPARE(items->childCount(), 5); // then its two buttons and its card
        QVERIFY(items->child(1)->state().expanded);
        QCOMPARE(items->child(4)->text(QAccessible::Name), QStringLiteral("b0"));
    }

    void settingsSheetSections()
    {
        // The tab style has four sections; the list style adds the icon style section as the last
        // one.
        PageFixture f;
        ProxiesSetting sheet(f.vm());
        QCOMPARE(sheet.sectionTitles().size(), 4);
        f.setStyle(ProxiesType::list);
        QCOMPARE(sheet.sectionTitles().size(), 5);
        QCOMPARE(sheet.sectionTitles().last(), appLocalizations.iconStyle());
        f.setStyle(ProxiesType::tab);
        QCOMPARE(sheet.sectionTitles().size(), 4);
    }

    // The sheet's cards show the stored choice as it changes, pressed there or elsewhere.
    void settingsSheetMarksTheStoredChoice()
    {
        PageFixture f;
        ProxiesSetting sheet(f.vm());
        // Finds the option card whose label reads the localized name of the type, or null if none
        // matches.
        const auto card = [&sheet](ProxiesType type) -> CommonCard * {
            for (auto *c : sheet.findChildren<SettingInfoCard *>()) {
                auto *label = c->findChild<QLabel *>();
                if (label && label->text() == appLocalizations.byName(type))
                    return c;
            }
            return nullptr;
        };
        QVERIFY(card(ProxiesType::tab) && card(ProxiesType::list));
        QVERIFY(card(ProxiesType::tab)->isSelected());
        QVERIFY(!card(ProxiesType::list)->isSelected());
        sheet.resize(400, 700);
        sheet.show();
        // Waits for the sheet to be exposed so the click lands on a shown widget.
        QVERIFY(QTest::qWaitForWindowExposed(&sheet));
        QWidget *surface = card(ProxiesType::list)->surface();
        // The click goes to the card's surface, the part that takes the press.
        QTest::mouseClick(surface, Qt::LeftButton, {}, surface->rect().center());
        QCOMPARE(f.vm()->style().type, ProxiesType::list);
        QVERIFY(card(ProxiesType::list)->isSelected());
        QVERIFY(!card(ProxiesType::tab)->isSelected());
        // A change made through the view model, not on the sheet, also moves the mark.
        f.setStyle(ProxiesType::tab);
        QVERIFY(card(ProxiesType::tab)->isSelected());
        QVERIFY(!card(ProxiesType::list)->isSelected());
    }

    // At the largest text scale in a narrow sheet the option cards keep their natural width
    // (their rows scroll) and the rows make room for their scroll bar.
    void settingsCardsAreNotSqueezed()
    {
        PageFixture f;
        // The guard sets the scale back to 1.0 even if a check returns early.
        applyTextScale(1.4);
        auto restore = qScopeGuard([] { applyTextScale(1.0); });
        ProxiesSetting sheet(f.vm());
        sheet.resize(300, 700);
        sheet.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sheet));
        const QList<SettingInfoCard *> cards = sheet.findChildren<SettingInfoCard *>();
        QCOMPARE(cards.size(), 5);
        for (SettingInfoCard *card : cards) {
            QTRY_VERIFY(card->width() >= card->sizeHint().width());
            // The card's third ancestor is the scroll area of its row; the cast fails and the
            // check below reports it if the nesting differs.
            auto *row =
                qobject_cast<QScrollArea *>(card->parentWidget()->parentWidget()->parentWidget());
            QVERIFY(row);
            // Only rows that scroll horizontally have a scroll bar, and their viewport must still
            // reach the card's bottom edge.
            if (row->horizontalScrollBar()->maximum() > 0)
                QTRY_VERIFY(row->viewport()->height() >= card->geometry().bottom());
        }
    }

    // The sheet stays open through a change of text scale and of language: every card row
    // grows with its cards, which keep their full height (wide enough that no row scrolls).
    void settingsCardsFollowTheirTexts()
    {
        PageFixture f;
        ProxiesSetting sheet(f.vm());
        sheet.resize(1200, 700);
        sheet.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sheet));
        const auto restore = qScopeGuard([] {
            applyTextScale(1.0);
            AppLocalizations::load(l10n::Locale{QStringLiteral("en"), std::nullopt, std::nullopt});
        });
        // True when every visible text card has at least its hinted height and its row's viewport
        // reaches the card's bottom edge.
        const auto whole = [&sheet] {
            for (SettingTextCard *card : sheet.findChildren<SettingTextCard *>()) {
                if (!card->isVisibleTo(&sheet))
                    continue;
                auto *row = qobject_cast<QScrollArea *>(
                    card->parentWidget()->parentWidget()->parentWidget());
                if (!row || card->height() < card->sizeHint().height() ||
                    row->viewport()->height() < card->geometry().bottom())
                    return false;
            }
            return true;
        };
        QTRY_VERIFY(whole());
        applyTextScale(1.4);
        QTRY_VERIFY(whole());
        AppLocalizations::load(l10n::Locale{QStringLiteral("ja"), std::nullopt, std::nullopt});
        QCoreApplication::postEvent(qApp, new QEvent(QEvent::LanguageChange));
        // The wait lets the posted language change be handled before polling; otherwise the check
        // could pass at once on the old layout.
        QTest::qWait(50);
        QTRY_VERIFY(whole());
    }

    // Names are shaped word by word, each word (a flag, a place, a number) once: drawn, they
    // must look exactly as the name shaped whole.
    void leadingEmojiDrawAsTheWholeName_data()
    {
        // Rows cover flags with and without a following space, a variation selector, right-to-left
        // text, text without emoji, Han with digits, extra spaces and emoji in the middle.
        QTest::addColumn<QString>("text");
        QTest::newRow("flag") << QStringLiteral("🇭🇰 Hong Kong 01 | SS");
        QTest::newRow("two flags") << QStringLiteral("🇺🇸🇯🇵 relay");
        QTest::newRow("emoji with selector") << QStringLiteral("♻️ auto");
        QTest::newRow("rocket") << QStringLiteral("🚀 select");
        QTest::newRow("no space after") << QStringLiteral("🇭🇰HK");
        QTest::newRow("right to left rest") << QStringLiteral("🇮🇱 שלום");
        QTest::newRow("plain") << QStringLiteral("plain name");
        QTest::newRow("han and digits") << QStringLiteral("🇯🇵 日本 01 | VMESS");
        QTest::newRow("spaces around") << QStringLiteral("  two  spaces  ");
        QTest::newRow("emoji inside") << QStringLiteral("relay 🇸🇬 to 🇺🇸 fast");
    }

    void leadingEmojiDrawAsTheWholeName()
    {
        QFETCH(QString, text);
        const QFont font = theme().bodyMedium().font;
        // Each drawing is made on the same white 400 by 40 image, so the two results can be
        // compared pixel by pixel.
        const auto render = [](const std::function<void(QPainter &)> &draw) {
            QImage image(400, 40, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::white);
            QPainter painter(&image);
            draw(painter);
            return image;
        };
        ElidedTextCache cache(1);
        // Twice: the second time the emoji come from the cache.
        for (int round = 0; round < 2; ++round) {
            const QImage parts = render([&](QPainter &p) {
                cache.draw(p, QRectF(0, 0, 400, 40), text, font, Qt::black);
            });
            const QImage whole = render([&](QPainter &p) {
                // The reference shapes the whole name as one unwrapped line and draws its glyph
                // runs at the left edge, centred vertically: (40 minus the font height) / 2.
                QTextLayout layout(text, font);
                QTextOption option;
                option.setWrapMode(QTextOption::NoWrap);
                layout.setTextOption(option);
                layout.beginLayout();
                QTextLine line = layout.createLine();
                layout.endLayout();
                // The cache's measured width must equal the whole line's natural width as well as
                // its pixels.
                QCOMPARE(cache.textWidth(text, font, 400), line.naturalTextWidth());
                const double top = (40 - QFontMetricsF(font).height()) / 2;
                p.setPen(Qt::black);
                for (const QGlyphRun &run : line.glyphRuns())
                    p.drawGlyphRun(QPointF(0, top), run);
            });
            // Pixel-exact equality; the second round draws from cached entries and must match too.
            QCOMPARE(parts, whole);
        }
    }

    // The list paints every pixel of its view itself (nothing is filled under it first): the
    // background goes around the cards, the cards cover their cells, at any width and scroll
    // position, hovered or not, in both styles.
    void listsPaintEveryPixelOfTheirView_data()
    {
        QTest::addColumn<ProxiesType>("type");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("scroll");
        QTest::newRow("list, even") << ProxiesType::list << 900 << 0;
        QTest::newRow("list, odd width, rows cut") << ProxiesType::list << 901 << 37;
        QTest::newRow("list, narrow, rows cut") << ProxiesType::list << 433 << 121;
        QTest::newRow("tab, odd width") << ProxiesType::tab << 777 << 0;
        QTest::newRow("tab, rows cut") << ProxiesType::tab << 640 << 53;
    }
    void listsPaintEveryPixelOfTheirView()
    {
        QFETCH(ProxiesType, type);
        QFETCH(int, width);
        QFETCH(int, scroll);
        PageFixture f(twoGroups(17));
        // The view size sets the columns used for the grid, so it follows the row's width.
        f.state->appState.viewSize = QSizeF(width, 700);
        f.state->notifyChanged();
        f.setStyle(type);
        f.page->resize(width, 500);
        if (type == ProxiesType::list) {
            f.vm()->toggleUnfold("A");
            f.vm()->toggleUnfold("B");
        }
        ProxiesItemsView *view =
            type == ProxiesType::list ? f.page->listView()->items() : f.page->tabView()->grid();
        QTRY_VERIFY(view->isVisible());
        // The scroll is clamped to the view's maximum, so a short view is still tested at a valid
        // position.
        view->jumpTo(std::min<double>(scroll, view->maxPosition()));
        // Hovering over a card makes the check include the hovered painting.
        QTest::mouseMove(view->viewport(), QPoint(60, 120));
        const QColor marker(255, 0, 255);
        QImage image(view->viewport()->size(), QImage::Format_RGB32);
        image.fill(marker);
        // With empty render flags, no window background is drawn first, so any pixel the view does
        // not paint itself keeps the magenta marker.
        view->viewport()->render(&image, {}, {}, {});
        int unpainted = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                unpainted += image.pixelColor(x, y) == marker;
        QCOMPARE(unpainted, 0);
    }

    // A value looked up again survives the turn of a generation; one left for two turns goes,
    // freed over the next lookups rather than at the turn.
    void textGenerationsKeepWhatIsLookedUpAgain()
    {
        // Generation limit 2. After a and b are inserted, c misses and is inserted. The lookups of
        // b and d leave a alive; the lookup of c then frees a, which is never looked up again. The
        // test expects b and c to remain.
        TextGenerations<std::shared_ptr<int>> kept(2);
        auto first = std::make_shared<int>(1);
        const std::weak_ptr<int> watch = first;
        kept.insert(QStringLiteral("a"), std::move(first));
        kept.insert(QStringLiteral("b"), std::make_shared<int>(2));
        QVERIFY(!kept.find(QStringLiteral("c")));
        kept.insert(QStringLiteral("c"), std::make_shared<int>(3));
        QCOMPARE(**kept.find(QStringLiteral("b")), 2);
        QVERIFY(!kept.find(QStringLiteral("d")));
        QVERIFY(!watch.expired());
        QCOMPARE(**kept.find(QStringLiteral("c")), 3);
        QVERIFY(watch.expired());
        QVERIFY(!kept.find(QStringLiteral("a")));
        QCOMPARE(kept.size(), 2);
    }

    // A text is kept for every width it fits and cut again for one it does not fit.
    void textsAreCutForTheWidthAsked()
    {
        const QFont font = theme().bodyMedium().font;
        const QString text = QStringLiteral("🇭🇰 Hong Kong premium relay 01 | SS");
        // The width of the whole text in this font; the cases below ask for it plus 40 or 80 and
        // for half of it.
        const double whole = QFontMetricsF(font).horizontalAdvance(text);
        ElidedTextCache cache(1);
        const QStringList wide = cache.lines(text, font, whole + 40);
        QCOMPARE(wide, QStringList{text});
        QCOMPARE(cache.lines(text, font, whole + 80), wide);
        // Half the width gives one line ending in an ellipsis (U+2026) that fits that width.
        const QStringList narrow = cache.lines(text, font, whole / 2);
        QCOMPARE(narrow.size(), 1);
        QVERIFY(narrow.first().endsWith(QChar(0x2026)));
        QVERIFY(cache.textWidth(text, font, whole / 2) <= whole / 2);
        // Asking again for a wide width gives the whole text and not the cut one, and the narrow
        // width gives the same cut line as before.
        QCOMPARE(cache.lines(text, font, whole + 40), wide);
        QCOMPARE(cache.lines(text, font, whole / 2), narrow);
    }

    // A name or type the card cuts can be read whole in a tool tip; one that fits has none, and
    // an expand card's description line has none.
    void cutTextsShowWholeInATooltip_data()
    {
        QTest::addColumn<ProxyCardType>("type");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("proxyType");
        QTest::addColumn<QStringList>("tips");
        const QString longName =
            QStringLiteral("Hong Kong premium relay number 01 through the long line | SS");
        const QString longType = QStringLiteral("ShadowsocksR-with-plugin-obfs");
        QTest::newRow("shrink, both cut")
            << ProxyCardType::shrink << longName << longType << QStringList{longName, longType};
        QTest::newRow("min, both cut")
            << ProxyCardType::min << longName << longType << QStringList{longName, longType};
        QTest::newRow("shrink, both fit") << ProxyCardType::shrink << QStringLiteral("hk")
                                          << QStringLiteral("ss") << QStringList{};
        // An expand card shows no tip for its description line, even with the long type.
        QTest::newRow("expand, long type not shown")
            << ProxyCardType::expand << QStringLiteral("hk") << longType << QStringList{};
    }

    void cutTextsShowWholeInATooltip()
    {
        QFETCH(ProxyCardType, type);
        QFETCH(QString, name);
        QFETCH(QString, proxyType);
        QFETCH(QStringList, tips);
        // A one-cell model carries the name and the type; the description role gets the type too,
        // so an expand card's description line holds the long type.
        QStandardItemModel model(1, 1);
        model.setData(model.index(0, 0), name, ProxiesModel::NameRole);
        model.setData(model.index(0, 0), proxyType, ProxiesModel::TypeRole);
        model.setData(model.index(0, 0), proxyType, ProxiesModel::DescRole);
        ProxyCardDelegate delegate;
        delegate.setCardType(type);
        // 140 px wide and as tall as the item height for this card type with the delegate's
        // measured text heights.
        const QRect card(0, 0, 140,
                         int(getItemHeight(type, ProxyCardDelegate::measure())));
        // Every text met going down the card's left side, once each.
        QStringList found;
        // Scans down at x = 20 and records each tip once per run of equal results, giving the cut
        // texts in top-to-bottom order.
        for (int y = card.top(); y <= card.bottom(); ++y) {
            const QString tip = delegate.cutTextAt(card, model.index(0, 0), QPointF(20, y));
            if (!tip.isEmpty() && (found.isEmpty() || found.last() != tip))
                found << tip;
        }
        QCOMPARE(found, tips);
    }

    // Hovering a cut name in the grid shows it whole.
    void gridShowsTheTooltip()
    {
        const QString longName =
            QStringLiteral("Hong Kong premium relay number 01 through the long line with more "
                           "words than two lines of any card can hold, and then some more");
        PageFixture f({makeGroup("A", GroupType::Selector, {longName, "b"})});
        ProxiesItemsView *grid = f.page->tabView()->grid();
        QTRY_VERIFY(!grid->cardRect(0, 0).isEmpty());
        const QRectF card = grid->cardRect(0, 0);
        std::optional<QPoint> over;
        // Sends tool tip events down the first card until the tool tip appears, keeping the point
        // where it did.
        for (int y = int(card.top()); y < card.bottom() && !over; ++y) {
            const QPoint p(int(card.left()) + 20, y);
            QHelpEvent help(QEvent::ToolTip, p, grid->viewport()->mapToGlobal(p));
            QApplication::sendEvent(grid->viewport(), &help);
            if (QToolTip::isVisible())
                over = p;
        }
        QVERIFY(over);
        QCOMPARE(QToolTip::text(), longName);
        // Over the short name of the other card it goes away.
        const QPoint other = grid->cardRect(0, 1).toAlignedRect().topLeft() + (*over - card.toAlignedRect().topLeft());
        QHelpEvent help(QEvent::ToolTip, other, grid->viewport()->mapToGlobal(other));
        QApplication::sendEvent(grid->viewport(), &help);
        // Waits because the tool tip may hide after a delay.
        QTRY_VERIFY(!QToolTip::isVisible());
    }

    void delayTexts_data()
    {
        QTest::addColumn<int>("delay");
        QTest::addColumn<QString>("text");
        QTest::addColumn<quint32>("color");
        // 599 and 600 sit on either side of a colour change; -1 shows as Timeout. Colours are
        // given as ARGB values.
        QTest::newRow("fast") << 599 << "599 ms" << 0xFF4CAF50u;
        QTest::newRow("slow") << 600 << "600 ms" << 0xFFC57F0Au;
        QTest::newRow("timeout") << -1 << "Timeout" << 0xFFF44336u;
    }

    void delayTexts()
    {
        QFETCH(int, delay);
        QFETCH(QString, text);
        QFETCH(quint32, color);
        // Both are static, so no delegate or model is needed.
        QCOMPARE(ProxyCardDelegate::delayText(delay), text);
        QCOMPARE(ProxyCardDelegate::delayColor(delay), QColor::fromRgba(color));
    }
};

// Creates the application object and runs every private slot. The moc include is needed because
// the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TstProxiesPage)
#include "tst_proxies_page.moc"
