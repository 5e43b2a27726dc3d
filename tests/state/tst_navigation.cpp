/*
 * Tests the navigation layer's plain functions: width to view mode and entry layout, the entry
 * list and which entries each layout shows, the current index of a page, the tools page's extra
 * entries, and the dashboard state. No store or notifier is involved; each function is called with
 * plain values and its result is compared.
 */
#include <QtTest>

#include <limits>

#include "state/app_state_record.h"
#include "state/derived_groups.h"
#include "state/navigation.h"

using namespace ovra;

namespace {

// Keeps order, so comparisons also check the entry order.
QList<PageLabel> pageLabels(const QList<NavigationItem> &items)
{
    QList<PageLabel> out;
    for (const NavigationItem &item : items)
        out << item.label;
    return out;
}

// Labels of the entries that currentNavigationItemsState keeps for the layout of this width.
QList<PageLabel> shownLabels(double width, const NavigationItemsState &items)
{
    return pageLabels(currentNavigationItemsState(width, items).value);
}

const double kNan = std::numeric_limits<double>::quiet_NaN();

} // namespace

class TestNavigation : public QObject
{
    Q_OBJECT

private slots:
    void viewModeThresholds_data();
    void viewModeThresholds();
    void itemsInOrder();
    void proxiesEntryBeforeAndAfterInit_data();
    void proxiesEntryBeforeAndAfterInit();
    void directModeHidesTheProxiesEntry();
    void currentIndex_data();
    void currentIndex();
    void navigationStateCarriesModeAndLocale();
    void toolsPageEntries();
    void toolsPageTakesMoreEntries();
    void dashboardAndOverlay();
};

// Up to 600 is mobile, above 600 up to 840 is laptop, and above 840 is desktop. Laptop already
// uses the desktop entries. NaN and infinity both end up desktop, the widest mode.
void TestNavigation::viewModeThresholds_data()
{
    QTest::addColumn<double>("width");
    QTest::addColumn<ViewMode>("mode");
    QTest::addColumn<NavigationItemMode>("layout");
    QTest::newRow("start-up 0") << 0.0 << ViewMode::mobile << NavigationItemMode::mobile;
    QTest::newRow("600") << 600.0 << ViewMode::mobile << NavigationItemMode::mobile;
    QTest::newRow("600.5") << 600.5 << ViewMode::laptop << NavigationItemMode::desktop;
    QTest::newRow("840") << 840.0 << ViewMode::laptop << NavigationItemMode::desktop;
    QTest::newRow("840.5") << 840.5 << ViewMode::desktop << NavigationItemMode::desktop;
    QTest::newRow("NaN") << kNan << ViewMode::desktop << NavigationItemMode::desktop;
    QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << ViewMode::desktop
                              << NavigationItemMode::desktop;
}

void TestNavigation::viewModeThresholds()
{
    QFETCH(double, width);
    QFETCH(ViewMode, mode);
    QFETCH(NavigationItemMode, layout);
    QCOMPARE(viewModeForWidth(width), mode);
    QCOMPARE(navigationLayoutOf(width), layout);
    // The bottom bar (mobile view mode) and the mobile entries go together.
    QCOMPARE(mode == ViewMode::mobile, layout == NavigationItemMode::mobile);
}

// The first argument keeps the proxies entry and the second the referer entry.
void TestNavigation::itemsInOrder()
{
    using L = PageLabel;
    QCOMPARE(pageLabels(navigationItems(true, true)),
             (QList<L>{L::dashboard, L::proxies, L::purchase, L::referer, L::userInfo, L::tools}));
    // The referer entry exists only while signed in.
    QCOMPARE(pageLabels(navigationItems(true, false)),
             (QList<L>{L::dashboard, L::proxies, L::purchase, L::userInfo, L::tools}));
    for (const NavigationItem &item : navigationItems(true, true)) {
        // No built-in entry carries the more layout, a description or a path.
        QVERIFY(!item.modes.contains(NavigationItemMode::more));
        QVERIFY(item.description.isEmpty());
        QVERIFY(item.path.isEmpty());
    }
}

// Before init the proxies entry follows whether a profile exists; after init it follows whether
// any group is shown.
void TestNavigation::proxiesEntryBeforeAndAfterInit_data()
{
    QTest::addColumn<bool>("isInit");
    QTest::addColumn<bool>("hasProfiles");
    QTest::addColumn<bool>("hasShownGroups");
    QTest::addColumn<bool>("shown");
    QTest::newRow("before init, no profile") << false << false << true << false;
    QTest::newRow("before init, a profile") << false << true << false << true;
    QTest::newRow("after init, groups") << true << false << true << true;
    QTest::newRow("after init, no groups") << true << true << false << false;
}

void TestNavigation::proxiesEntryBeforeAndAfterInit()
{
    QFETCH(bool, isInit);
    QFETCH(bool, hasProfiles);
    QFETCH(bool, hasShownGroups);
    QFETCH(bool, shown);
    const NavigationItemsState items =
        navigationItemsState(isInit, hasProfiles, hasShownGroups, false);
    // The entry stays in the list; without groups it belongs to no layout.
    QVERIFY(pageLabels(items.value).contains(PageLabel::proxies));
    // Checked at 1000 (desktop) and at 400 (mobile), so hiding applies to both layouts.
    QCOMPARE(shownLabels(1000, items).contains(PageLabel::proxies), shown);
    QCOMPARE(shownLabels(400, items).contains(PageLabel::proxies), shown);
}

// The same single visible group is shown in rule mode but reported as no groups in direct mode, so
// the proxies entry hides in direct mode.
void TestNavigation::directModeHidesTheProxiesEntry()
{
    Group group;
    group.name = QStringLiteral("Proxy");
    group.hidden = false;
    const QList<Group> reported{group};
    const bool shownInRule = !currentGroupsState(Mode::rule, reported).value.isEmpty();
    const bool shownInDirect = !currentGroupsState(Mode::direct, reported).value.isEmpty();
    QVERIFY(shownLabels(1000, navigationItemsState(true, true, shownInRule, false))
                .contains(PageLabel::proxies));
    QVERIFY(!shownLabels(1000, navigationItemsState(true, true, shownInDirect, false))
                 .contains(PageLabel::proxies));
}

// The list has no referer entry: dashboard 0, proxies 1, purchase 2, userInfo 3, tools 4. Without
// proxies, tools moves to 3, and a page with no entry marks index 0.
void TestNavigation::currentIndex_data()
{
    QTest::addColumn<bool>("hasProxies");
    QTest::addColumn<PageLabel>("page");
    QTest::addColumn<qint64>("index");
    QTest::newRow("dashboard") << true << PageLabel::dashboard << qint64(0);
    QTest::newRow("proxies") << true << PageLabel::proxies << qint64(1);
    QTest::newRow("tools") << true << PageLabel::tools << qint64(4);
    // The proxies entry went away: the first entry is marked, the page stays.
    QTest::newRow("proxies gone") << false << PageLabel::proxies << qint64(0);
    QTest::newRow("tools, proxies gone") << false << PageLabel::tools << qint64(3);
    QTest::newRow("page without entry") << true << PageLabel::profiles << qint64(0);
}

void TestNavigation::currentIndex()
{
    QFETCH(bool, hasProxies);
    QFETCH(PageLabel, page);
    QFETCH(qint64, index);
    const NavigationItemsState current =
        currentNavigationItemsState(1000, NavigationItemsState{navigationItems(hasProxies, false)});
    const NavigationState state = navigationState(page, current, ViewMode::desktop, std::nullopt);
    QCOMPARE(state.currentIndex, index);
    QCOMPARE(state.pageLabel, page);
    QCOMPARE(state.navigationItems, current.value);
}

void TestNavigation::navigationStateCarriesModeAndLocale()
{
    // The last entry of the page counts.
    NavigationItem twice;
    twice.label = PageLabel::tools;
    NavigationItem other;
    other.label = PageLabel::dashboard;
    // tools sits at 0 and 2, and the expected index is 2.
    const NavigationItemsState items{{twice, other, twice}};
    const NavigationState state =
        navigationState(PageLabel::tools, items, ViewMode::laptop, QStringLiteral("ja"));
    QCOMPARE(state.currentIndex, qint64(2));
    QCOMPARE(state.viewMode, ViewMode::laptop);
    QCOMPARE(state.locale, std::optional<QString>("ja"));
    // States that differ only in locale compare unequal.
    QVERIFY(state != navigationState(PageLabel::tools, items, ViewMode::laptop, std::nullopt));
}

void TestNavigation::toolsPageEntries()
{
    // None of the entries carries the `more` layout, so the tools page lists nothing extra.
    for (ViewMode mode : enumValues<ViewMode>()) {
        for (bool loggedIn : {false, true}) {
            const NavigationItemsState items{navigationItems(true, loggedIn)};
            QVERIFY(moreToolsSelectorState(mode, items).navigationItems.isEmpty());
        }
    }
}

// In desktop view an entry that also has the desktop layout is left off the tools page; in mobile
// view every entry with the more layout is listed.
void TestNavigation::toolsPageTakesMoreEntries()
{
    using M = NavigationItemMode;
    NavigationItem onlyMore;
    onlyMore.label = PageLabel::profiles;
    onlyMore.modes = {M::more};
    NavigationItem moreAndDesktop;
    moreAndDesktop.label = PageLabel::referer;
    moreAndDesktop.modes = {M::more, M::desktop};
    const NavigationItemsState items{{onlyMore, moreAndDesktop}};
    QCOMPARE(pageLabels(moreToolsSelectorState(ViewMode::desktop, items).navigationItems),
             QList<PageLabel>{PageLabel::profiles});
    QCOMPARE(pageLabels(moreToolsSelectorState(ViewMode::mobile, items).navigationItems),
             (QList<PageLabel>{PageLabel::profiles, PageLabel::referer}));
}

void TestNavigation::dashboardAndOverlay()
{
    AppSettingProps settings;
    settings.dashboardWidgets = {};
    // contentWidth(1000, 200) gives 800, the first width less the second.
    const DashboardState empty = dashboardState(settings, contentWidth(1000, 200));
    QVERIFY(empty.dashboardWidgets.isEmpty());
    QCOMPARE(empty.contentWidth, 800.0);
    settings.dashboardWidgets = {DashboardWidget::networkDetection};
    // Changing the widget list changes the state, so equality covers the widgets.
    QVERIFY(dashboardState(settings, 800) != empty);
    QCOMPARE(overlayTopOffset(), 96.0);
}

QTEST_GUILESS_MAIN(TestNavigation)
#include "tst_navigation.moc"
