#include <QAbstractButton>
#include <QLabel>
#include <QProgressBar>
#include <QTest>
#include <QToolButton>

#include "app/app_controller.h"
#include "app/global_state.h"
#include "app/support/app_fakes.h"
#include "common/enum_table.h"
#include "support/test_support.h"
#include "ui/shell/home_page.h"
#include "ui/shell/page_registry.h"
#include "ui/shell/shell_actions.h"
#include "ui/widgets/scaffold_navigator.h"

using namespace ovra;

namespace {

struct HomeFixture
{
    test::AppFixture app;
    GlobalState state{app.services()};
    test::RecordingAppUi ui;
    std::unique_ptr<AppController> controller;
    std::unique_ptr<HomePage> home;

    explicit HomeFixture(double width = 800)
    {
        controller = std::make_unique<AppController>(state);
        state.setAppController(controller.get());
        state.appState.viewSize = QSizeF(width, 600);
        home = std::make_unique<HomePage>(state);
        home->resize(int(width), 600);
        home->show();
    }

    void setWidth(double width)
    {
        state.appState.viewSize = QSizeF(width, 600);
        state.notifyChanged();
    }

    QStringList labels(NavigationDestinations *destinations) const
    {
        QStringList out;
        for (int i = 0; i < destinations->count(); ++i)
            out << destinations->button(i)->objectName();
        return out;
    }
};

Profile someProfile()
{
    Profile profile;
    profile.id = QStringLiteral("1");
    profile.label = QStringLiteral("work");
    return profile;
}

} // namespace

class TestHomePage : public QObject
{
    Q_OBJECT

private slots:
    void railAboveSixHundredBarUpToIt_data();
    void railAboveSixHundredBarUpToIt();
    void proxiesEntryFollowsProfilesThenGroups();
    void refererEntryFollowsSignIn();
    void destinationsSwitchThePage();
    void keptPagesStayRegisteredPagesAreUsed();
    void menuButtonFlipsLabels();
    void busyBarOnRailOnly();
    void backPopsSubPageElseBackOrExit();
    void pageSwitchSlidesOnlyInMobileView_data();
    void pageSwitchSlidesOnlyInMobileView();
};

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

    f.setWidth(500);
    shell::toPage(f.state, PageLabel::userInfo);
    f.home->bar()->button(0)->click();
    QCOMPARE(shell::currentPageLabel(f.state), PageLabel::dashboard);
    QCOMPARE(f.home->bar()->currentIndex(), 0);
}

void TestHomePage::keptPagesStayRegisteredPagesAreUsed()
{
    int built = 0;
    setPageBuilder(PageLabel::tools, [&built](QWidget *parent) {
        ++built;
        return new QLabel(QStringLiteral("tools page"), parent);
    });
    HomeFixture f;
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
    setPageBuilder(PageLabel::tools, {});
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
    f.home->menuButton()->click();
    QCOMPARE(f.state.config.appSetting.showLabel, !before);
    QCOMPARE(style(), !before ? Qt::ToolButtonTextUnderIcon : Qt::ToolButtonIconOnly);
    // Nothing else of the application settings changes.
    AppSettingProps expected = settings;
    expected.showLabel = !before;
    QVERIFY(f.state.config.appSetting == expected);
}

void TestHomePage::busyBarOnRailOnly()
{
    HomeFixture f;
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
    f.state.config.appSetting.minimizeOnExit = true;
    ui::Navigator *pageNavigator = f.home->pageNavigator(PageLabel::dashboard);
    QVERIFY(pageNavigator);
    pageNavigator->pushPage(new QLabel(QStringLiteral("sub-page")));
    QVERIFY(pageNavigator->canPop());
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
    test::ScopedTimeScale scale(0.05);
    HomeFixture f(width);
    f.state.config.appSetting.isAnimateToPage = animateSetting;
    QVERIFY(QTest::qWaitForWindowExposed(f.home.get()));

    shell::toPage(f.state, PageLabel::tools);
    QCOMPARE(f.home->isPageSliding(), slides);
    // The new page is current at once, and the pointer reaches it through the slide.
    QWidget *page = f.home->currentPageView();
    QVERIFY(page);
    QCOMPARE(page->objectName(), QStringLiteral("tools"));
    QWidget *holder = page;
    while (holder->parentWidget() && !holder->property("pageLabel").isValid())
        holder = holder->parentWidget();
    const QPoint center = holder->mapTo(f.home.get(), holder->rect().center());
    QWidget *hit = f.home->childAt(center);
    QVERIFY(hit);
    QVERIFY(hit == holder || holder->isAncestorOf(hit));

    QTRY_VERIFY(!f.home->isPageSliding());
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

QTEST_MAIN(TestHomePage)
#include "tst_home_page.moc"
