/*
 * Tests the home page shell. The checks cover how the window width chooses between a side rail and
 * a bottom bar, which navigation destinations appear for the current state, and how pages are
 * built, kept or rebuilt as the current page changes. They also cover labels, colours, the busy
 * bar and the back action. HomeFixture sets up the state, page registry and controller before
 * creating the home page. Tests change GlobalState fields and call notifyChanged, or switch pages
 * through shell::toPage, then read the home page's widgets. Colour tests render widgets and
 * compare pixels with test::nearColor.
 */
#include <QAbstractButton>
#include <QKeySequence>
#include <QLabel>
#include <QProgressBar>
#include <QScopeGuard>
#include <QScreen>
#include <QSet>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/app_controller.h"
#include "app/global_state.h"
#include "app/support/app_fakes.h"
#include "common/enum_table.h"
#include "l10n/app_localizations.h"
#include "support/test_support.h"
#include "ui/shell/home_page.h"
#include "ui/shell/page_registry.h"
#include "app/shell_actions.h"
#include "viewmodel/shared_state.h"
#include "viewmodel/view_model_context.h"
#include "ui/widgets/scaffold_navigator.h"
#include "ui/widgets/theme.h"
#include "support/ui_test_support.h"

using namespace ovra;

namespace {

// The application's pages over a store, as the application makes them.
struct Pages
{
    // shared is declared before registry because members are built in declaration order, and
    // registry is initialised from shared's context.
    SharedState shared;
    PageRegistry registry{shared.context()};

    explicit Pages(GlobalState &state)
        : shared(state)
    {
        // Registers the application's page factories, so tests see the real pages unless a setUp
        // callback replaces one.
        registerAllPages(registry, registry.context());
    }
};

struct HomeFixture
{
    test::AppFixture app;
    GlobalState state{app.services()};
    test::RecordingAppUi ui;
    std::unique_ptr<AppController> controller;
    Pages pages{state};
    std::unique_ptr<HomePage> home;

    // setUp runs after the application pages are registered and before the home page exists, so a
    // factory it sets is the one used for that page's first build.
    explicit HomeFixture(double width = 800, std::function<void(PageRegistry &)> setUp = {})
    {
        // The controller is made here and handed to the state. viewSize is set before the home
        // page is built, so the first layout already uses the requested width.
        controller = std::make_unique<AppController>(state);
        state.setAppController(controller.get());
        state.appState.viewSize = QSizeF(width, 600);
        if (setUp)
            setUp(pages.registry);
        home = std::make_unique<HomePage>(pages.registry.context());
        home->resize(int(width), 600);
        home->show();
    }

    // Only the state's view size changes here. Tests that also need a wider widget resize it
    // themselves.
    void setWidth(double width)
    {
        state.appState.viewSize = QSizeF(width, 600);
        state.notifyChanged();
    }

    // Returns the destination buttons' object names in order; tests use them as ids in place of
    // translated text.
    QStringList labels(NavigationDestinations *destinations) const
    {
        QStringList out;
        for (int i = 0; i < destinations->count(); ++i)
            out << destinations->button(i)->objectName();
        return out;
    }
};

// A minimal profile. A non-empty profile list is enough to show the proxies entry before the core
// is initialised.
Profile someProfile()
{
    Profile profile;
    profile.id = QStringLiteral("1");
    profile.label = QStringLiteral("work");
    return profile;
}

// The colour of the most opaque pixel of an icon: its ink.
QColor inkOf(const QIcon &icon, QIcon::State state)
{
    // Renders the icon at 24x24 in the given state. Because the test is strictly greater-than,
    // ties keep the first pixel in row order, and a fully transparent image yields its first
    // pixel.
    const QImage image = icon.pixmap(QSize(24, 24), QIcon::Normal, state).toImage();
    QColor best;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (!best.isValid() || c.alpha() > best.alpha())
                best = c;
        }
    return best;
}

QString describe(const QColor &a, const QColor &b)
{
    return a.name() + QStringLiteral(" != ") + b.name();
}

// Reports both colours' hex names when test::nearColor rejects them.
#define VERIFY_NEAR(a, b) QVERIFY2(test::nearColor(a, b), qPrintable(describe(a, b)))

// What a tool button shows: "&&" draws as "&", a single "&" marks a shortcut and vanishes.
QString shownText(const QAbstractButton *button)
{
    // For example, "Refer && Earn" gives "Refer & Earn" and "&Back" gives "Back". A lone "&" at
    // the very end stays, as nothing follows it.
    QString out;
    const QString text = button->text();
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('&') && i + 1 < text.size())
            ++i;
        out += text[i];
    }
    return out;
}

} // namespace

class TestHomePage : public QObject
{
    Q_OBJECT

private slots:
    // English is loaded so the label texts compared below match.
    void initTestCase() { AppLocalizations::load(l10n::Locale{"en", std::nullopt}); }
    void railAboveSixHundredBarUpToIt_data();
    void railAboveSixHundredBarUpToIt();
    void proxiesEntryFollowsProfilesThenGroups();
    void refererEntryFollowsSignIn();
    void destinationsSwitchThePage();
    void newPagedViewStartsAtFirstItemWhenPageHasNone();
    void keptPagesStayRegisteredPagesAreUsed();
    void menuButtonFlipsLabels();
    void railIsAsWideAsItsWidestLabel();
    void barLabelsAreCutToTheirShare();
    void barLabelsShowWholeInTheNarrowestWindow_data();
    void barLabelsShowWholeInTheNarrowestWindow();
    void busyBarOnRailOnly();
    void backPopsSubPageElseBackOrExit();
    void pageSwitchSlidesOnlyInMobileView_data();
    void pageSwitchSlidesOnlyInMobileView();
    void dashboardIsBuiltAnewEachTime();
    void narrowStartDrawsThePageAfterAnEarlyPicture();
    void ampersandLabelsShowAndTakeNoShortcut();
    void coloursFollowTheTheme();
    void selectedDestinationHasAPillAndNoFrame();
    // Every test ends on the dark theme, whichever theme it set.
    void cleanup() { test::applyUiTheme(test::UiTheme::dark); }
};

// 601 is the first width with the rail; 600 itself still shows the bar.
void TestHomePage::railAboveSixHundredBarUpToIt_data()
{
    QTest::addColumn<double>("width");
    QTest::addColumn<bool>("rail");
    QTest::newRow("400") << 400.0 << false;
    QTest::newRow("600") << 600.0 << false;
    QTest::newRow("601") << 601.0 << true;
    QTest::newRow("1200") << 1200.0 << true;
}

void TestHomePage::railAboveSixHundredBarUpToIt()
{
    QFETCH(double, width);
    QFETCH(bool, rail);
    HomeFixture f(width);
    QCOMPARE(f.home->sideBar()->isVisible(), rail);
    QCOMPARE(f.home->bar()->isVisible(), !rail);
    QCOMPARE(f.home->isMobileLayout(), !rail);
    // These are the four destinations present with no profile, no groups and signed out, in order.
    const QStringList expected{"dashboard", "purchase", "userInfo", "tools"};
    QCOMPARE(f.labels(rail ? f.home->rail() : f.home->bar()), expected);
    // The bar always shows labels.
    if (!rail) {
        auto *button = qobject_cast<QToolButton *>(f.home->bar()->button(0));
        QCOMPARE(button->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
        QCOMPARE(button->text(), QStringLiteral("Dashboard"));
    }
    QVERIFY(f.home->currentPageView());
    QCOMPARE(f.home->currentPageView()->objectName(), QStringLiteral("dashboard"));

    // Crossing the boundary switches the layout and keeps the page shown.
    f.setWidth(rail ? 600 : 601);
    QCOMPARE(f.home->sideBar()->isVisible(), !rail);
    QCOMPARE(f.home->bar()->isVisible(), rail);
    QCOMPARE(f.home->currentPageView()->objectName(), QStringLiteral("dashboard"));
}

void TestHomePage::proxiesEntryFollowsProfilesThenGroups()
{
    HomeFixture f;
    // Proxies is absent with no profile. When it is shown, it is the second destination.
    QVERIFY(!f.labels(f.home->rail()).contains("proxies"));
    // Before the core is initialised, a profile is enough.
    f.state.config.profiles = {someProfile()};
    f.state.notifyChanged();
    QCOMPARE(f.labels(f.home->rail()).at(1), QStringLiteral("proxies"));
    // Once initialised, the groups shown decide.
    f.state.appState.isInit = true;
    f.state.notifyChanged();
    QVERIFY(!f.labels(f.home->rail()).contains("proxies"));
    Group group;
    group.name = QStringLiteral("Proxy");
    f.state.appState.groups = {group};
    f.state.notifyChanged();
    QCOMPARE(f.labels(f.home->rail()).at(1), QStringLiteral("proxies"));
}

void TestHomePage::refererEntryFollowsSignIn()
{
    HomeFixture f;
    QVERIFY(!f.labels(f.home->rail()).contains("referer"));
    f.state.isLoggedIn = true;
    f.state.notifyChanged();
    QVERIFY(f.labels(f.home->rail()).contains("referer"));
}

void TestHomePage::destinationsSwitchThePage()
{
    HomeFixture f;
    // Button 3 is tools in the four-entry list, so clicking it sets both the current page label
    // and the rail index.
    f.home->rail()->button(3)->click();
    QCOMPARE(shell::currentPageLabel(f.state), PageLabel::tools);
    QCOMPARE(f.home->currentPageView()->objectName(), QStringLiteral("tools"));
    QCOMPARE(f.home->rail()->currentIndex(), 3);

    // Any caller switches pages through the current-page state.
    shell::toPage(f.state, PageLabel::purchase);
    QCOMPARE(f.home->currentPageView()->objectName(), QStringLiteral("purchase"));
    QCOMPARE(f.home->rail()->currentIndex(), 1);

    // A page without an entry leaves the view where it was and highlights the first entry.
    shell::toPage(f.state, PageLabel::referer);
    QCOMPARE(f.home->currentPageView()->objectName(), QStringLiteral("purchase"));
    QCOMPARE(f.home->rail()->currentIndex(), 0);

    // The bar layout behaves the same way: clicking its first button returns to the dashboard.
    f.setWidth(500);
    shell::toPage(f.state, PageLabel::userInfo);
    f.home->bar()->button(0)->click();
    QCOMPARE(shell::currentPageLabel(f.state), PageLabel::dashboard);
    QCOMPARE(f.home->bar()->currentIndex(), 0);
}

void TestHomePage::newPagedViewStartsAtFirstItemWhenPageHasNone()
{
    test::AppFixture app;
    GlobalState state{app.services()};
    // Signed out, the referer page has no item.
    shell::toPage(state, PageLabel::referer);
    state.appState.viewSize = QSizeF(800, 600);
    Pages pages(state);
    HomePage home(pages.registry.context());
    home.resize(800, 600);
    home.show();
    QVERIFY(home.currentPageView());
    QCOMPARE(home.currentPageView()->objectName(), QStringLiteral("dashboard"));
    QCOMPARE(home.rail()->currentIndex(), 0);

    // Crossing 600 makes the paged view anew: it starts at the first item as well.
    shell::toPage(state, PageLabel::tools);
    shell::toPage(state, PageLabel::referer);
    QCOMPARE(home.currentPageView()->objectName(), QStringLiteral("tools"));
    state.appState.viewSize = QSizeF(500, 600);
    state.notifyChanged();
    QVERIFY(home.isMobileLayout());
    QVERIFY(home.currentPageView());
    QCOMPARE(home.currentPageView()->objectName(), QStringLiteral("dashboard"));
    QCOMPARE(home.bar()->currentIndex(), 0);
    QCOMPARE(shell::currentPageLabel(state), PageLabel::referer);
}

void TestHomePage::keptPagesStayRegisteredPagesAreUsed()
{
    int built = 0;
    HomeFixture f(800, [&built](PageRegistry &pages) {
        pages.setFactory(PageLabel::tools, [&built](const PageContext &) {
            ++built;
            return new QLabel(QStringLiteral("tools page"));
        });
    });
    // The tools factory is not called at construction. The first visit builds the page, and later
    // visits reuse that widget, which carries the object name tools.
    QCOMPARE(built, 0);
    shell::toPage(f.state, PageLabel::tools);
    QCOMPARE(built, 1);
    QPointer<QWidget> tools = f.home->pageView(PageLabel::tools);
    QCOMPARE(qobject_cast<QLabel *>(tools.data())->text(), QStringLiteral("tools page"));
    QCOMPARE(tools->objectName(), QStringLiteral("tools"));
    shell::toPage(f.state, PageLabel::dashboard);
    shell::toPage(f.state, PageLabel::tools);
    QCOMPARE(built, 1);
    QCOMPARE(f.home->pageView(PageLabel::tools), tools.data());
}

void TestHomePage::menuButtonFlipsLabels()
{
    HomeFixture f;
    const bool before = f.state.config.appSetting.showLabel;
    auto style = [&f] {
        return qobject_cast<QToolButton *>(f.home->rail()->button(0))->toolButtonStyle();
    };
    QCOMPARE(style(), before ? Qt::ToolButtonTextUnderIcon : Qt::ToolButtonIconOnly);
    const AppSettingProps settings = f.state.config.appSetting;
    // The menu button flips showLabel, and the rail buttons switch between text-under-icon and
    // icon-only.
    f.home->menuButton()->click();
    QCOMPARE(f.state.config.appSetting.showLabel, !before);
    QCOMPARE(style(), !before ? Qt::ToolButtonTextUnderIcon : Qt::ToolButtonIconOnly);
    // Nothing else of the application settings changes.
    AppSettingProps expected = settings;
    expected.showLabel = !before;
    // Comparing the whole struct catches a change to any other setting.
    QVERIFY(f.state.config.appSetting == expected);
}

void TestHomePage::railIsAsWideAsItsWidestLabel()
{
    HomeFixture f;
    // Signing in adds the referer entry, whose label is the widest.
    f.state.isLoggedIn = true;
    f.state.config.appSetting.showLabel = true;
    f.state.notifyChanged();
    NavigationDestinations *rail = f.home->rail();
    int widest = 0;
    for (int i = 0; i < rail->count(); ++i) {
        auto *button = qobject_cast<NavigationButton *>(rail->button(i));
        QVERIFY(button);
        // Every label whole, none cut.
        QCOMPARE(button->shownText(), shownText(button));
        // Each button shows its full text, and that text is narrower than the button.
        QVERIFY(button->fontMetrics().horizontalAdvance(shownText(button)) < button->width());
        widest = std::max(widest, button->width());
    }
    // "Refer & Earn" needs more than the rail's minimum.
    QVERIFY2(f.home->sideBar()->width() > 80, qPrintable(QString::number(widest)));
    // The side bar is the widest button plus 8 pixels.
    QCOMPARE(f.home->sideBar()->width(), widest + 8);
    // The busy bar keeps to the side bar's right edge.
    f.state.appState.loading = true;
    f.state.notifyChanged();
    // QRect::right is x + width - 1, so the busy bar ends on the side bar's last column.
    QCOMPARE(f.home->busyBar()->geometry().right(), f.home->sideBar()->width() - 1);
    // Views compute the content width from the side width.
    QTRY_COMPARE(f.state.appState.sideWidth, double(f.home->sideBar()->width()));

    // Without labels the rail keeps its minimum.
    f.home->menuButton()->click();
    // With labels off, the side bar drops back to 80 and the state's sideWidth follows.
    QCOMPARE(f.home->sideBar()->width(), 80);
    QTRY_COMPARE(f.state.appState.sideWidth, 80.0);
}

void TestHomePage::barLabelsAreCutToTheirShare()
{
    // Five destinations sharing 300 pixels get 60 each, checked within one pixel.
    HomeFixture f(300);
    f.state.isLoggedIn = true;
    f.state.notifyChanged();
    NavigationDestinations *bar = f.home->bar();
    QCOMPARE(bar->count(), 5);
    // Laid out.
    QTRY_COMPARE(bar->button(4)->geometry().right(), 299);
    // The labels never make the window wider than the view.
    QVERIFY(bar->minimumSizeHint().width() <= 300);
    QCOMPARE(bar->width(), 300);
    for (int i = 0; i < bar->count(); ++i) {
        auto *button = qobject_cast<NavigationButton *>(bar->button(i));
        QVERIFY(button);
        QVERIFY2(std::abs(button->width() - 60) <= 1, qPrintable(QString::number(button->width())));
        const QString shown = button->shownText();
        for (const QString &line : shown.split(QLatin1Char('\n')))
            QVERIFY(QFontMetrics(button->shownFont()).horizontalAdvance(line) < button->width());
        // A label that differs from the full text must carry an ellipsis. A label that only
        // wrapped at a space does not count as cut.
        if (QString(shown).replace(QLatin1Char('\n'), QLatin1Char(' ')) != shownText(button)) {
            QVERIFY2(shown.contains(QChar(0x2026)), qPrintable(shown));
        }
    }
    // A label of several words takes a second line before anything of it is cut.
    const QString twoLines = qobject_cast<NavigationButton *>(bar->button(2))->shownText();
    QVERIFY(twoLines.contains(QLatin1Char('\n')));
    QCOMPARE(QString(twoLines).replace(QLatin1Char('\n'), QLatin1Char(' ')),
             QStringLiteral("Refer & Earn"));
    // With room, the whole label shows.
    f.home->resize(600, 600);
    f.setWidth(600);
    QTRY_COMPARE(bar->button(4)->geometry().right(), 599);
    auto *referer = qobject_cast<NavigationButton *>(bar->button(2));
    QCOMPARE(referer->objectName(), QStringLiteral("referer"));
    QCOMPARE(referer->shownText(), QStringLiteral("Refer & Earn"));
}

void TestHomePage::barLabelsShowWholeInTheNarrowestWindow_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("country");
    QTest::newRow("en") << "en" << QString();
    QTest::newRow("ja") << "ja" << QString();
    QTest::newRow("ru") << "ru" << QString();
    QTest::newRow("zh_CN") << "zh" << "CN";
}

void TestHomePage::barLabelsShowWholeInTheNarrowestWindow()
{
    QFETCH(QString, language);
    QFETCH(QString, country);
    // A country is passed only when the row has one, so en, ja and ru load without a region.
    AppLocalizations::load(l10n::Locale{language, std::nullopt,
                                        country.isEmpty() ? std::nullopt
                                                          : std::optional<QString>(country)});
    // The scope guard restores English even when a check fails and returns early, so later tests
    // read English labels.
    const auto english = qScopeGuard([] { AppLocalizations::load(l10n::Locale{"en", std::nullopt}); });
    // The narrowest window with every destination: six share 380 pixels.
    HomeFixture f(380);
    f.state.isLoggedIn = true;
    f.state.config.profiles = {someProfile()};
    f.state.notifyChanged();
    NavigationDestinations *bar = f.home->bar();
    QCOMPARE(bar->count(), 6);
    QTRY_COMPARE(bar->button(5)->geometry().right(), 379);
    // 380 / 6 is about 63 pixels per button.
    for (int i = 0; i < bar->count(); ++i) {
        auto *button = qobject_cast<NavigationButton *>(bar->button(i));
        // Removing hyphen breaks, line breaks and spaces from both sides lets a label split
        // anywhere while still requiring every letter.
        const QString shown = button->shownText();
        // Whole, on one line or broken in two (a long word hyphenated), and in a font still
        // easy to read.
        QCOMPARE(QString(shown)
                     .remove(QStringLiteral("-\n"))
                     .remove(QLatin1Char('\n'))
                     .remove(QLatin1Char(' ')),
                 QString(shownText(button)).remove(QLatin1Char(' ')));
        // Every line must fit its button, and the font may shrink but not below 10 pixels.
        const QFontMetrics metrics(button->shownFont());
        for (const QString &line : shown.split(QLatin1Char('\n')))
            QVERIFY2(metrics.horizontalAdvance(line) < button->width(), qPrintable(line));
        QVERIFY2(button->shownFont().pixelSize() >= 10, qPrintable(shown));
    }
}

void TestHomePage::busyBarOnRailOnly()
{
    HomeFixture f;
    // The busy bar stays hidden until loading is set, is vertical on the rail, and is hidden again
    // in the bar layout even while loading.
    QVERIFY(f.home->busyBar()->isHidden());
    f.state.appState.loading = true;
    f.state.notifyChanged();
    QVERIFY(!f.home->busyBar()->isHidden());
    QCOMPARE(f.home->busyBar()->orientation(), Qt::Vertical);
    f.setWidth(500);
    QVERIFY(f.home->busyBar()->isHidden());
}

void TestHomePage::backPopsSubPageElseBackOrExit()
{
    HomeFixture f;
    // With minimizeOnExit set, the last back should hide the window; the test watches f.ui.hidden
    // for that.
    f.state.config.appSetting.minimizeOnExit = true;
    ui::Navigator *pageNavigator = f.home->pageNavigator(PageLabel::dashboard);
    QVERIFY(pageNavigator);
    pageNavigator->pushPage(new QLabel(QStringLiteral("sub-page")));
    QVERIFY(pageNavigator->canPop());
    // The first back pops the dashboard's sub-page and must not hide. The second, with nothing
    // left to pop, hides exactly once.
    f.home->handleBack();
    QTRY_VERIFY(!pageNavigator->canPop());
    QCOMPARE(f.ui.hidden, 0);
    f.home->handleBack();
    QTRY_COMPARE(f.ui.hidden, 1);
}


void TestHomePage::pageSwitchSlidesOnlyInMobileView_data()
{
    QTest::addColumn<double>("width");
    QTest::addColumn<bool>("animateSetting");
    QTest::addColumn<bool>("slides");
    QTest::newRow("mobile") << 500.0 << true << true;
    QTest::newRow("mobile, setting off") << 500.0 << false << false;
    QTest::newRow("desktop") << 800.0 << true << false;
}

void TestHomePage::pageSwitchSlidesOnlyInMobileView()
{
    QFETCH(double, width);
    QFETCH(bool, animateSetting);
    QFETCH(bool, slides);
    // A time scale of 0.05 keeps the slide short yet still observable while it runs.
    test::ScopedTimeScale scale(0.05);
    HomeFixture f(width);
    // The animate setting is set directly before the page switch below.
    f.state.config.appSetting.isAnimateToPage = animateSetting;
    QVERIFY(QTest::qWaitForWindowExposed(f.home.get()));

    shell::toPage(f.state, PageLabel::tools);
    QCOMPARE(f.home->isPageSliding(), slides);
    // The new page is current at once, and the pointer reaches it through the slide.
    QWidget *page = f.home->currentPageView();
    QVERIFY(page);
    QCOMPARE(page->objectName(), QStringLiteral("tools"));
    // Walks up to the ancestor that carries the pageLabel property, the holder that the slide
    // moves.
    QWidget *holder = page;
    while (holder->parentWidget() && !holder->property("pageLabel").isValid())
        holder = holder->parentWidget();
    const QPoint center = holder->mapTo(f.home.get(), holder->rect().center());
    // The widget under the holder's centre must be the holder or inside it, so pointer input
    // reaches the new page during the slide.
    QWidget *hit = f.home->childAt(center);
    QVERIFY(hit);
    QVERIFY(hit == holder || holder->isAncestorOf(hit));

    QTRY_VERIFY(!f.home->isPageSliding());
    // Once the slide ends, no child named pageSlide may remain.
    QTRY_VERIFY(!f.home->findChild<QWidget *>(QStringLiteral("pageSlide")));
    // The end state is the plain page, laid out over the whole page area.
    QVERIFY(holder->isVisible());
    QCOMPARE(holder->geometry(), holder->parentWidget()->contentsRect());
    QCOMPARE(f.home->currentPageView(), page);

    // A change of the items jumps even in the mobile view.
    f.state.isLoggedIn = true;
    f.state.notifyChanged();
    QVERIFY(!f.home->isPageSliding());
}

void TestHomePage::dashboardIsBuiltAnewEachTime()
{
    int built = 0;
    HomeFixture f(800, [&built](PageRegistry &pages) {
        pages.setFactory(PageLabel::dashboard, [&built](const PageContext &) {
            ++built;
            return new QLabel(QStringLiteral("dashboard page"));
        });
    });
    // The dashboard is the first page, so it is built during construction.
    QCOMPARE(built, 1);
    QPointer<QWidget> first = f.home->pageView(PageLabel::dashboard);
    QVERIFY(first);
    shell::toPage(f.state, PageLabel::tools);
    // Leaving the dashboard drops it from pageView at once, while its deletion is polled through
    // the QPointer.
    QVERIFY(!f.home->pageView(PageLabel::dashboard));
    QTRY_VERIFY(!first);
    shell::toPage(f.state, PageLabel::dashboard);
    QCOMPARE(built, 2);
    QVERIFY(f.home->pageView(PageLabel::dashboard));
    // The kept page that was left stays.
    QVERIFY(f.home->pageView(PageLabel::tools));
}

// A picture taken of the window before it first shows (a dialog's backdrop, a slide) hands the
// home page its first size while Qt holds the page's updates back; started narrow, that size
// turns the layout to the bar and switches the page. Once shown, every part still draws.
void TestHomePage::narrowStartDrawsThePageAfterAnEarlyPicture()
{
    // Built by hand inside a plain window, so the home page takes its size from the layout and
    // grab() can come before show().
    test::AppFixture app;
    GlobalState state{app.services()};
    Pages pages(state);
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *home = new HomePage(pages.registry.context());
    layout->addWidget(home);
    window.resize(420, 600);
    // Before it has a size the page is in the rail layout; the grab alone must turn it to the bar
    // at 420 wide.
    QVERIFY(!home->isMobileLayout());
    (void)home->grab();
    QVERIFY(home->isMobileLayout());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // What reached the screen holds the page (its title and cards), not a bare area.
    QWidget *page = home->currentPageView();
    QVERIFY(page);
    QCOMPARE(page->objectName(), QStringLiteral("dashboard"));
    // Grabs what reached the screen rather than a render, and samples every second pixel of the
    // page's area clipped to the image.
    const QImage shown = window.screen()->grabWindow(window.winId()).toImage();
    const QRect area = QRect(page->mapTo(&window, QPoint(0, 0)), page->size()) & shown.rect();
    QVERIFY(!area.isEmpty());
    QSet<QRgb> colours;
    for (int y = area.top(); y <= area.bottom(); y += 2)
        for (int x = area.left(); x <= area.right(); x += 2)
            colours.insert(shown.pixel(x, y));
    // More than eight distinct colours means text and cards were drawn, not a flat fill.
    QVERIFY2(colours.size() > 8, qPrintable(QString::number(colours.size())));
    // And it keeps drawing: nothing in the home page is left with its updates off.
    for (QWidget *widget : home->findChildren<QWidget *>())
        QVERIFY2(widget->updatesEnabled(),
                 qPrintable(QString::fromLatin1(widget->metaObject()->className()) +
                            QLatin1Char(' ') + widget->objectName()));
}

void TestHomePage::ampersandLabelsShowAndTakeNoShortcut()
{
    HomeFixture f;
    f.state.isLoggedIn = true;
    f.state.notifyChanged();
    // 800 uses the rail and 500 the bar, and referer must show "Refer & Earn" in both.
    for (const double width : {800.0, 500.0}) {
        f.setWidth(width);
        NavigationDestinations *destinations = width > 600 ? f.home->rail() : f.home->bar();
        const int index = int(f.labels(destinations).indexOf(QStringLiteral("referer")));
        QVERIFY(index >= 0);
        QAbstractButton *button = destinations->button(index);
        QCOMPARE(shownText(button), QStringLiteral("Refer & Earn"));
        // A lone "&" would have bound Alt+Space to the button.
        QVERIFY(QKeySequence::mnemonic(button->text()).isEmpty());
    }
}

void TestHomePage::selectedDestinationHasAPillAndNoFrame()
{
    // Labels are turned off before the pixels are sampled.
    test::applyUiTheme(test::UiTheme::light);
    HomeFixture f;
    f.state.config.appSetting.showLabel = false;
    f.state.notifyChanged();
    shell::toPage(f.state, PageLabel::purchase);
    const ui::SchemeColors &colors = ui::theme().colors();
    // Renders the side bar to an image and samples three points per button: 20 pixels left of the
    // centre, one pixel in from the left edge, and one pixel down from the top edge.
    const QImage side = test::renderWidget(f.home->sideBar());
    for (int i = 0; i < f.home->rail()->count(); ++i) {
        QAbstractButton *button = f.home->rail()->button(i);
        const QPoint at = button->mapTo(f.home->sideBar(), QPoint(0, 0));
        // Beside the icon, inside the pill that marks the selected destination.
        const QPoint besideIcon = at + QPoint(button->width() / 2 - 20, button->height() / 2);
        // Beside the icon, the checked purchase button must show secondaryContainer and every
        // other button surfaceContainer.
        VERIFY_NEAR(side.pixelColor(besideIcon),
                    button->isChecked() ? colors.secondaryContainer : colors.surfaceContainer);
        // No frame of the desktop's style around the button, selected or not.
        VERIFY_NEAR(side.pixelColor(at + QPoint(1, button->height() / 2)), colors.surfaceContainer);
        VERIFY_NEAR(side.pixelColor(at + QPoint(button->width() / 2, 1)), colors.surfaceContainer);
    }
}

void TestHomePage::coloursFollowTheTheme()
{
    test::applyUiTheme(test::UiTheme::dark);
    HomeFixture f;
    // Purchase is button 1, the checked one at the first check.
    shell::toPage(f.state, PageLabel::purchase);
    const auto check = [&f] {
        const ui::SchemeColors &colors = ui::theme().colors();
        // The side bar, left of the app icon and beside the rail, which is transparent.
        const QImage side = test::renderWidget(f.home->sideBar());
        // Points at x 1: near the top beside the app icon, and half way down beside the rail.
        VERIFY_NEAR(side.pixelColor(1, 5), colors.surfaceContainer);
        VERIFY_NEAR(side.pixelColor(1, side.height() / 2), colors.surfaceContainer);
        // Rail: icons by selection, every label in the label-large style and on-surface colour.
        for (int i = 0; i < f.home->rail()->count(); ++i) {
            QAbstractButton *button = f.home->rail()->button(i);
            const bool selected = button->isChecked();
            // Icons are compared by their most opaque pixel in the on or off state.
            VERIFY_NEAR(inkOf(button->icon(), selected ? QIcon::On : QIcon::Off),
                        selected ? colors.onSecondaryContainer : colors.onSurfaceVariant);
            VERIFY_NEAR(button->palette().color(QPalette::ButtonText), colors.onSurface);
            QCOMPARE(button->font().pixelSize(), ui::theme().labelLarge().font.pixelSize());
        }
        VERIFY_NEAR(inkOf(f.home->menuButton()->icon(), QIcon::Off), colors.onSurfaceVariant);
        // Bar: the selected label stands out from the others.
        for (int i = 0; i < f.home->bar()->count(); ++i) {
            QAbstractButton *button = f.home->bar()->button(i);
            VERIFY_NEAR(button->palette().color(QPalette::ButtonText),
                        button->isChecked() ? colors.onSurface : colors.onSurfaceVariant);
        }
    };
    QVERIFY(f.home->rail()->button(1)->isChecked());
    check();
    // Stops after a failed pass so the same mismatch is not reported again.
    if (QTest::currentTestFailed())
        return;
    // The dark surface colour is saved to prove the light theme really differs before checking
    // that the widgets follow it.
    const QColor darkBar = ui::theme().colors().surfaceContainer;
    test::applyUiTheme(test::UiTheme::light);
    QVERIFY(!test::nearColor(darkBar, ui::theme().colors().surfaceContainer));
    check();
    if (QTest::currentTestFailed())
        return;
    // A page change restyles the labels in the theme now current.
    f.setWidth(500);
    shell::toPage(f.state, PageLabel::tools);
    check();
}

QTEST_MAIN(TestHomePage)
#include "tst_home_page.moc"
