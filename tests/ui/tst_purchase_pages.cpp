/*
 * Drives the account pages inside a real navigator window built over a PanelLaunch. The scripted
 * panel's plans, orders and balance are set up in each test before the launch signs in. Tests find
 * widgets by object name, press them with mouse or keyboard, and wait with the QTRY macros,
 * because page pushes, fetches and syncs finish asynchronously. Checks go to what is on screen, to
 * the view models behind the pages, and to the requests the panel recorded. init gives each test a
 * fresh panel and the light theme, so a test that ends dark does not leak into the next.
 */
#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QListView>
#include <QPointer>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include "fakes/fake_panel.h"
#include "fakes/panel_launch.h"
#include "l10n/app_localizations.h"
#include "viewmodel/account/orders_view_model.h"
#include "viewmodel/account/payment_view_model.h"
#include "viewmodel/account/plan_detail_view_model.h"
#include "support/await_task.h"
#include "support/test_support.h"
#include "support/ui_test_support.h"
#include "ui/panel/order_record_page.h"
#include "ui/panel/panel_pages.h"
#include "ui/panel/purchase_payment_page.h"
#include "ui/panel/payment_web_view_page.h"
#include "ui/panel/purchase_detail_page.h"
#include "ui/panel/purchase_page.h"
#include "viewmodel/account/plans_view_model.h"
#include "ui/panel/purchase_pages.h"
#include "ui/panel/purchase_widgets.h"
#include "ui/shell/page_registry.h"
#include "ui/widgets/icon.h"
#include "ui/widgets/scaffold_navigator.h"
#include "ui/widgets/target_icon_cache.h"
#include "viewmodel/shared_state.h"
#include "viewmodel/view_model_context.h"

// The plans, plan detail, payment and orders pages in a window over the program's account road
// (scripted panel, stand-in core): buying with the balance and through the gateway's web page,
// the orders page's actions, and pictures of every page in light and dark.

using namespace ovra;
using namespace ovra::test;

namespace {

// A window with the registered account pages over a launch.
struct PurchaseWindow
{
    // Members are built in declaration order, so shared exists before registry asks it for its
    // context; reordering the fields would hand registry an unbuilt SharedState.
    explicit PurchaseWindow(PanelLaunch &launch)
        : shared(*launch.state, launch.notifiers.get())
        , registry(shared.context())
    {
        registry.setAccount(accountContext(*launch.account, *launch.state));
        registerPanelPages(registry, registry.context());
        nav.resize(900, 720);
        // home is the first route, so a navigator back at its first page holds exactly one route,
        // which the tests read as the window having returned to the start.
        nav.push(new ui::PageRoute(home));
        nav.show();
    }

    // Looks only at the direct children of the topmost route's widget and gives null when there is
    // no route or no widget.
    template <class Page> Page *top() const
    {
        ui::Route *route = nav.topRoute();
        return route && route->widget()
                   ? route->widget()->findChild<Page *>(QString(), Qt::FindDirectChildrenOnly)
                   : nullptr;
    }
    // Searches the whole navigator and returns the last match findChildren yields, or null when
    // there is none; the tests use it to reach the page just opened.
    template <class Page> Page *shown() const
    {
        const QList<Page *> pages = nav.findChildren<Page *>();
        return pages.isEmpty() ? nullptr : pages.last();
    }
    // A null container gives null instead of a crash, so a missing page surfaces as a failed
    // check.
    QAbstractButton *button(QWidget *in, const QString &name) const
    {
        return in ? in->findChild<QAbstractButton *>(name) : nullptr;
    }

    SharedState shared;
    PageRegistry registry;
    ui::Navigator nav;
    QWidget *home = new QWidget;
};

// The orders a page lists (its rows).
int orderRows(QWidget *ordersPage)
{
    auto *list = ordersPage->findChild<QListView *>(QStringLiteral("ordersList"));
    // -1 marks a missing list or model and is kept apart from 0, which means a list with no
    // orders, as after sign-out.
    return list && list->model() ? list->model()->rowCount() : -1;
}

void click(QWidget *widget)
{
    // QVERIFY returns from this function on failure, so a missing widget fails the test without a
    // click on a null pointer.
    QVERIFY(widget);
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

// Whether the widget paints some pixel in exactly this colour.
bool paints(QWidget *widget, const QColor &color)
{
    // RGB32 drops alpha and the match is on exact rgb, so a colour blended at an edge does not
    // count; the scan stops at the first hit, and an empty grab gives false.
    const QImage image = widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y).rgb() == color.rgb())
                return true;
    return false;
}

} // namespace

class TestPurchasePages : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<ChosenPanel> m_panel;

private slots:
    void initTestCase()
    {
        if (!PanelLaunch::coreBuilt())
            QSKIP("the stand-in core is not built");
    }
    void init()
    {
        m_panel = std::make_unique<ChosenPanel>();
        // Every test starts light; the dark steps further down depend on a change away from this.
        applyUiTheme(UiTheme::light);
    }
    void cleanup() { m_panel.reset(); }

    void buyingWithTheBalance()
    {
        ScopedTimeScale scale(0.05);
        m_panel->userInfo["balance"] = 100000;
        PanelLaunch launch;
        launch.signIn();
        QVERIFY(launch.currentProfile().contains("Demo Loopback A"));
        PurchaseWindow window(launch);

        QWidget *plans = window.registry.pushSubPage(&window.nav, QStringLiteral("plans"));
        QVERIFY(plans);
        QTRY_COMPARE(plans->findChildren<QWidget *>(QStringLiteral("planCard")).size(), 2);
        // The trial is the second card: its only price is one-time ¥0.
        QWidget *trial = plans->findChildren<QWidget *>(QStringLiteral("planCard"))[1];
        click(window.button(trial, QStringLiteral("choosePlan")));
        QTRY_VERIFY(window.shown<PurchaseDetailPage>());
        PurchaseDetailPage *detail = window.shown<PurchaseDetailPage>();
        // Buy now stays disabled until a period is picked; the trial's only period is the one-time
        // price.
        QVERIFY(!window.button(detail, QStringLiteral("buyNow"))->isEnabled());
        click(detail->findChild<QWidget *>(QStringLiteral("period_onetime_price")));
        QTRY_VERIFY(window.button(detail, QStringLiteral("buyNow"))->isEnabled());
        click(window.button(detail, QStringLiteral("buyNow")));

        QTRY_VERIFY(window.shown<PurchasePaymentPage>());
        PurchasePaymentPage *payment = window.shown<PurchasePaymentPage>();
        QTRY_VERIFY(payment->findChild<QAbstractButton *>(QStringLiteral("useBalance")));
        click(payment->findChild<QAbstractButton *>(QStringLiteral("useBalance")));
        // The payment goes on only after the view model has taken the switch, and with the balance
        // the ¥0 trial leaves nothing to pay.
        QTRY_VERIFY(payment->viewModel()->useBalance());
        QTRY_COMPARE(payment->findChild<QLabel *>(QStringLiteral("amountDue"))->text(),
                     QStringLiteral("¥0"));
        click(window.button(payment, QStringLiteral("payNow")));

        // The sync finds the new plan, the window returns to its first page.
        QTRY_COMPARE_WITH_TIMEOUT(window.nav.routes().size(), 1, 20000);
        QTRY_VERIFY(launch.ui.notifiers.contains(QStringLiteral("Plan activated")));
        QTRY_VERIFY_WITH_TIMEOUT(launch.currentProfile().contains("Trial Loopback A"), 20000);
        // The new plan's profile is what the core is given.
        QTRY_VERIFY_WITH_TIMEOUT(launch.coreConfig().contains("Trial Loopback A"), 20000);
        launch.settle();
        // The trial bought here is plan 2, and the checkout request the panel recorded carries the
        // method and use_balance values checked below.
        QCOMPARE(launch.account->userSubscribe().state().subscription->planId, qint64(2));
        const Json checkout =
            m_panel->requestsTo(QStringLiteral("/api/v1/user/order/checkout"))[0].json();
        QVERIFY(checkout["method"] == Json("0"));
        QVERIFY(checkout["use_balance"] == Json(true));
    }

    void ordersPage()
    {
        ScopedTimeScale scale(0.05);
        PanelLaunch launch;
        launch.signIn();
        // The two pending orders (status 0) come first in the panel's list and are the only ones
        // that get buttons.
        for (const char *trade : {"PEND1", "PEND2"})
            m_panel->orders.push_back(Json::object({{"trade_no", trade},
                                                    {"total_amount", 1500},
                                                    {"period", "month_price"},
                                                    {"status", 0},
                                                    {"created_at", 1700000000},
                                                    {"plan", {{"id", 1}, {"name", "Standard"}}}}));
        // A long history behind them: rows of a list, buttons only where there is something
        // to do.
        constexpr int kSettled = 1500;
        for (int i = 0; i < kSettled; ++i)
            m_panel->orders.push_back(Json::object({{"trade_no", "DONE" + std::to_string(i)},
                                                    {"total_amount", 1500},
                                                    {"period", "month_price"},
                                                    {"status", 3},
                                                    {"created_at", 1600000000 + i},
                                                    {"plan", {{"id", 1}, {"name", "Standard"}}}}));
        PurchaseWindow window(launch);
        QWidget *orders = window.registry.pushSubPage(&window.nav, QStringLiteral("orders"));
        QVERIFY(orders);
        // 1500 settled orders plus 2 pending gives 1502 rows.
        QTRY_COMPARE(orderRows(orders), kSettled + 2);
        QCOMPARE(orders->findChildren<QAbstractButton *>(QStringLiteral("orderPay")).size(), 2);
        // With 1502 orders, fewer than 200 child widgets shows that the list draws its rows
        // instead of building a widget for each.
        QVERIFY(orders->findChildren<QWidget *>().size() < 200);
        auto *list = orders->findChild<QListView *>(QStringLiteral("ordersList"));
        QVERIFY(list->isVisible());
        const QString firstRead =
            list->model()->index(0, 0).data(Qt::AccessibleTextRole).toString();
        // The first row's accessible text names its trade number and its pending state for screen
        // readers.
        QVERIFY2(firstRead.contains(QStringLiteral("PEND1")) &&
                     firstRead.contains(QStringLiteral("Pending payment")),
                 qPrintable(firstRead));

        // The keyboard: the list, then the first order's Cancel and Pay, named with its number.
        window.nav.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window.nav));
        list->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(list->hasFocus());
        // Tab leaves the list for the first order's Cancel, and a second Tab goes on to its Pay.
        QTest::keyClick(list, Qt::Key_Tab);
        auto *firstCancel =
            orders->findChildren<QAbstractButton *>(QStringLiteral("orderCancel"))[0];
        QTRY_VERIFY(firstCancel->hasFocus());
        QCOMPARE(QAccessible::queryAccessibleInterface(firstCancel)->text(QAccessible::Name),
                 appLocalizations.orderCancel());
        QVERIFY(firstCancel->accessibleDescription().contains(QStringLiteral("PEND1")));
        QTest::keyClick(firstCancel, Qt::Key_Tab);
        QTRY_COMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("orderPay"));

        // An animated theme change and a language change keep the buttons, the focus on Pay
        // and Cancel in the error colour of the new theme.
        {
            // The QPointer turns null if a rebuild on the theme or language change deletes the
            // focused button, which the checks below would catch.
            const QPointer<QWidget> pay = QApplication::focusWidget();
            ui::ThemeSettings dark = ui::theme().settings();
            dark.mode = ThemeMode::dark;
            ui::theme().apply(dark, ui::ThemeChange::animated);
            // The checks wait until the animated change ends, so the colours read are the final
            // dark ones.
            QTRY_VERIFY(!ui::theme().isAnimating());
            QVERIFY(pay && pay->hasFocus());
            QVERIFY(paints(firstCancel, ui::theme().colors().error));
            switchLanguageLive("ja");
            // The guard switches back to English when the block ends, even when a check in it
            // fails and returns early.
            const auto english = qScopeGuard([] { switchLanguageLive("en"); });
            QTRY_COMPARE(static_cast<QAbstractButton *>(pay.get())->text(),
                         appLocalizations.orderPay());
            QVERIFY(pay && pay->hasFocus());
            QCOMPARE(QAccessible::queryAccessibleInterface(firstCancel)->text(QAccessible::Name),
                     appLocalizations.orderCancel());
            // Light again, so the later steps run in the theme the test started in.
            applyUiTheme(UiTheme::light);
        }

        // Down at the end of the history and back: the last order has its place.
        list->scrollToBottom();
        // Row index kSettled + 1, that is 1501, is the last of 1502 rows; after scrolling, its
        // rect lies inside the viewport.
        QTRY_VERIFY(list->viewport()->rect().intersects(
            list->visualRect(list->model()->index(kSettled + 1, 0))));

        // Space on the focused Cancel cancels PEND1: its buttons go, the panel marks it status 2,
        // and the row stays, so the count is still 1502.
        QTest::keyClick(firstCancel, Qt::Key_Space);
        QTRY_COMPARE(orders->findChildren<QAbstractButton *>(QStringLiteral("orderCancel")).size(),
                     1);
        QVERIFY(m_panel->orders[0]["status"] == Json(2));
        QCOMPARE(orderRows(orders), kSettled + 2);

        // With PEND1's buttons gone, the first Pay left belongs to PEND2.
        click(orders->findChildren<QAbstractButton *>(QStringLiteral("orderPay"))[0]);
        QTRY_VERIFY(window.shown<PurchasePaymentPage>());
        const PaymentRequest &request = window.shown<PurchasePaymentPage>()->viewModel()->request();
        QCOMPARE(request.tradeNo, QStringLiteral("PEND2"));
        // The order's total_amount of 1500 arrives as 15.0 yuan, a hundredth of the panel's
        // figure.
        QCOMPARE(request.amountYuan, 15.0);
        QCOMPARE(request.title.text(), QStringLiteral("Buy plan: Standard"));
        QVERIFY(request.allowBalance);

        // Signed out, the held orders are gone and the page says so.
        launch.state->logout();
        // The window pops to its first page before the orders page is pushed again, so the checks
        // read a page built after logout.
        window.nav.popToFirst();
        QWidget *signedOut = window.registry.pushSubPage(&window.nav, QStringLiteral("orders"));
        QCOMPARE(orderRows(signedOut), 0);
        QCOMPARE(signedOut->findChild<QLabel *>(QStringLiteral("ordersMessage"))->text(),
                 QStringLiteral("You are not signed in"));
        // The account's held orders are emptied as well, not just hidden by the page.
        QVERIFY(launch.account->orders().orders().empty());
    }

    // A sign-out closes what the account had open over the plans (a plan, the orders, a
    // payment) and leaves the plans as their first page, where the next sign-in starts.
    void signOutClosesWhatTheAccountHadOpen()
    {
        ScopedTimeScale scale(0.05);
        PanelLaunch launch;
        launch.signInAccount();
        PurchaseWindow window(launch);
        QWidget *plans = window.registry.pushSubPage(&window.nav, QStringLiteral("plans"));
        QVERIFY(plans);
        QTRY_COMPARE(plans->findChildren<QWidget *>(QStringLiteral("planCard")).size(), 2);
        click(window.button(plans->findChildren<QWidget *>(QStringLiteral("planCard"))[0],
                            QStringLiteral("choosePlan")));
        QTRY_VERIFY(window.shown<PurchaseDetailPage>());
        QVERIFY(window.registry.pushSubPage(&window.nav, QStringLiteral("orders")));
        openPayment(window.shown<OrderRecordPage>(), window.registry,
                    PaymentRequest{QStringLiteral("PEND1"), 15, QStringLiteral("Standard"), true});
        QTRY_VERIFY(window.shown<PurchasePaymentPage>());
        // Five routes: home, plans, plan detail, orders and payment.
        QCOMPARE(window.nav.routes().size(), 5);

        launch.account->bridge().signOut();
        // Sign-out leaves home and plans, and the plans route is the same widget as before, not a
        // new one.
        QTRY_COMPARE(window.nav.routes().size(), 2);
        QCOMPARE(window.nav.routes().last()->widget(), plans);
        QTRY_VERIFY(!window.shown<PurchaseDetailPage>() && !window.shown<OrderRecordPage>() &&
                    !window.shown<PurchasePaymentPage>());
        QTRY_VERIFY(plans->isVisible());
        // The plans page stays, but its cards are cleared along with the account.
        QTRY_VERIFY(plans->findChildren<QWidget *>(QStringLiteral("planCard")).isEmpty());

        // The next account finds the plans page as its first page.
        launch.signInAccount();
        QTRY_COMPARE(plans->findChildren<QWidget *>(QStringLiteral("planCard")).size(), 2);
        // Signing in again fills the kept plans page and pushes nothing new.
        QCOMPARE(window.nav.routes().size(), 2);
        launch.settle();
    }

    void buyingThroughTheGatewayPage()
    {
        const QString helper = QDir(binDir()).filePath(QStringLiteral("ovra-webview"));
        if (!QFile::exists(helper))
            QSKIP("the web view helper is not built");
        PaymentWebViewPage::setHelperPath(helper);
        ScopedTimeScale scale(0.05);
        m_panel->gatewayAutoPay = true;
        m_panel->plans[1]["month_price"] = 990; // the trial, monthly ¥9.9
        PanelLaunch launch;
        launch.signIn();
        PurchaseWindow window(launch);

        QWidget *plans = window.registry.pushSubPage(&window.nav, QStringLiteral("plans"));
        QTRY_COMPARE(plans->findChildren<QWidget *>(QStringLiteral("planCard")).size(), 2);
        click(window.button(plans->findChildren<QWidget *>(QStringLiteral("planCard"))[1],
                            QStringLiteral("choosePlan")));
        QTRY_VERIFY(window.shown<PurchaseDetailPage>());
        PurchaseDetailPage *detail = window.shown<PurchaseDetailPage>();
        click(detail->findChild<QWidget *>(QStringLiteral("period_month_price")));
        click(window.button(detail, QStringLiteral("buyNow")));
        QTRY_VERIFY(window.shown<PurchasePaymentPage>());
        PurchasePaymentPage *payment = window.shown<PurchasePaymentPage>();
        QTRY_VERIFY(payment->findChild<QWidget *>(QStringLiteral("method_1")));
        // This picks the payment method with id 1, the one paid through the gateway's web page
        // here.
        click(payment->findChild<QWidget *>(QStringLiteral("method_1")));
        {
            // The helper's time to start and connect is real time: the web engine loads at its
            // own pace, slowly on a busy machine.
            ScopedTimeScale realTime(1.0);
            // Inside this block time runs at scale 1.0; the waits after it run at the test's scale
            // again.
            click(window.button(payment, QStringLiteral("payNow")));
            // The gateway's page opens in the web view, presses Pay and comes back.
            QTRY_VERIFY_WITH_TIMEOUT(window.nav.routeNamed(PurchasePaymentPage::webViewRouteName()),
                                     30000);
        }
        // The trade number is read after payNow, once the view model holds the order created for
        // it.
        const QString tradeNo = payment->viewModel()->request().tradeNo;
        // A request to /pay/<tradeNo>/pay at the panel shows that the web view pressed Pay on the
        // gateway page; the long timeout allows for a slow web engine.
        QTRY_VERIFY_WITH_TIMEOUT(
            !m_panel->requestsTo(QStringLiteral("/pay/") + tradeNo + QStringLiteral("/pay"))
                 .isEmpty(),
            90000);
        // The watcher sees the payment, the sync the new plan; back on the first page.
        QTRY_COMPARE_WITH_TIMEOUT(window.nav.routes().size(), 1, 30000);
        QTRY_VERIFY(launch.ui.notifiers.contains(QStringLiteral("Plan activated")));
        QTRY_VERIFY_WITH_TIMEOUT(launch.currentProfile().contains("Trial Loopback A"), 20000);
        // The new plan's profile is what the core is given.
        QTRY_VERIFY_WITH_TIMEOUT(launch.coreConfig().contains("Trial Loopback A"), 20000);
        launch.settle();
        // Both the gateway page load and an order detail query were recorded by the panel.
        QVERIFY(!m_panel->requestsTo(QStringLiteral("/pay/") + tradeNo).isEmpty());
        QVERIFY(!m_panel->requestsTo(QStringLiteral("/api/v1/user/order/detail")).isEmpty());
    }

    // A theme change reaches the parts of the plan detail and payment pages that are built once;
    // a method picked from the keyboard keeps the focus; a method's own picture is drawn.
    void detailAndPaymentFollowTheThemeAndTheKeyboard()
    {
        ScopedTimeScale scale(0.05);
        QTemporaryDir iconFolder;
        ui::DownloadCache iconFiles(iconFolder.path());
        QStringList fetched;
        // The fetcher records every URL it is asked for and answers with the fake gateway icon, so
        // the test can count downloads.
        iconFiles.setFetcher([&fetched](QString url) -> QCoro::Task<QByteArray> {
            fetched << url;
            co_return FakePanel::kGatewayIconSvg;
        });
        PurchasePaymentPage::methodIcons().setDownloadCache(&iconFiles);
        // Declared after iconFiles, this guard runs first on scope exit, so the shared methodIcons
        // cache is detached before the local cache and its folder are destroyed.
        const auto restoreIcons =
            qScopeGuard([] { PurchasePaymentPage::methodIcons().setDownloadCache(nullptr); });
        PanelLaunch launch;
        launch.signIn();
        PurchaseWindow window(launch);
        window.nav.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window.nav));

        QWidget *plans = window.registry.pushSubPage(&window.nav, QStringLiteral("plans"));
        QTRY_COMPARE(plans->findChildren<QWidget *>(QStringLiteral("planCard")).size(), 2);
        // A refresh that brings the same plans leaves their cards and the header as they are.
        PlansViewModel *plansModel = static_cast<PurchasePage *>(plans)->viewModel();
        QTRY_VERIFY(!plansModel->isFetching());
        // QPointer makes any card or header that the refresh deletes show up as null below.
        const auto kept = [plans] {
            QList<QPointer<QWidget>> cards;
            for (QWidget *card : plans->findChildren<QWidget *>(QStringLiteral("planCard")))
                cards << card;
            cards << plans->findChild<QWidget *>(QStringLiteral("plansHeader"));
            return cards;
        }();
        const int fetches = m_panel->requestsTo(QStringLiteral("/api/v1/user/plan/fetch")).size();
        // The refresh is awaited to completion, and the request count rising by one proves it
        // reached the panel.
        awaitTask(plansModel->fetchPlansFromNetwork());
        QCOMPARE(m_panel->requestsTo(QStringLiteral("/api/v1/user/plan/fetch")).size(),
                 fetches + 1);
        for (const QPointer<QWidget> &card : kept)
            QVERIFY(card && card->isVisible());
        QCOMPARE(plans->findChildren<QWidget *>(QStringLiteral("planCard")).size(), 2);
        click(window.button(plans->findChildren<QWidget *>(QStringLiteral("planCard"))[0],
                            QStringLiteral("choosePlan")));
        QTRY_VERIFY(window.shown<PurchaseDetailPage>());
        PurchaseDetailPage *detail = window.shown<PurchaseDetailPage>();
        auto *planCard =
            detail->findChild<ui::RoundedPanel *>(QStringLiteral("planDetailPlanCard"));
        auto *planName = detail->findChild<QLabel *>(QStringLiteral("planDetailName"));
        auto *bar = detail->findChild<ui::RoundedPanel *>(QStringLiteral("planDetailBottom"));
        const QColor lightBar = ui::theme().colors().surfaceContainerHigh;
        QCOMPARE(bar->fill(), lightBar);
        QCOMPARE(planCard->fill(), ui::theme().colors().primaryContainer);
        applyUiTheme(UiTheme::dark);
        const ui::SchemeColors dark = ui::theme().colors();
        // The light and dark colours differ; otherwise the next compares could pass even if no
        // theme change reached the page.
        QVERIFY(dark.surfaceContainerHigh != lightBar);
        QCOMPARE(planCard->fill(), dark.primaryContainer);
        QCOMPARE(planName->palette().color(QPalette::WindowText), dark.onPrimaryContainer);
        QCOMPARE(bar->fill(), dark.surfaceContainerHigh);
        // The rule in the payment summary takes the new theme's colour too.
        QWidget *summary =
            detail->findChild<QLabel *>(QStringLiteral("summaryPayable"))->parentWidget();
        // The rule is drawn by the payable label's parent container, so that container is the
        // widget grabbed.
        QVERIFY(paints(summary, dark.outlineVariant));
        // The plan's allowance line ("… GB · … devices") follows the language.
        {
            // The label is found by its English text before the switch, so the same label object
            // is checked after it.
            const QString englishLine = detail->viewModel()->planLine();
            QLabel *line = nullptr;
            for (QLabel *label : detail->findChildren<QLabel *>())
                if (label->text() == englishLine)
                    line = label;
            QVERIFY(line);
            switchLanguageLive("ja");
            const auto english = qScopeGuard([] { switchLanguageLive("en"); });
            QVERIFY(detail->viewModel()->planLine() != englishLine);
            QTRY_COMPARE(line->text(), detail->viewModel()->planLine());
        }
        // Returns the first panel with that name that is not hidden, or null.
        auto visible = [](QWidget *in, const QString &name) -> ui::RoundedPanel * {
            for (auto *panel : in->findChildren<ui::RoundedPanel *>(name))
                if (!panel->isHidden())
                    return panel;
            return nullptr;
        };
        QTRY_VERIFY(visible(detail, QStringLiteral("period_year_price")));
        // The yearly tile shows the dark primary container fill.
        QCOMPARE(visible(detail, QStringLiteral("period_year_price"))->fill(),
                 dark.primaryContainer);

        // Monthly chosen from the keyboard: the rebuilt tile has the focus again.
        ui::RoundedPanel *monthly = visible(detail, QStringLiteral("period_month_price"));
        monthly->setFocus(Qt::TabFocusReason);
        QTest::keyClick(monthly, Qt::Key_Space);
        QTRY_COMPARE(detail->viewModel()->selectedPeriod(),
                     std::optional<QString>(QStringLiteral("month_price")));
        QTRY_VERIFY(QApplication::focusWidget() && QApplication::focusWidget()->objectName() ==
                                                       QLatin1String("period_month_price"));
        // The focused widget is a new tile with the same name: picking the period rebuilt the
        // tiles and moved focus to the replacement.
        QVERIFY(QApplication::focusWidget() != monthly);

        click(window.button(detail, QStringLiteral("buyNow")));
        QTRY_VERIFY(window.shown<PurchasePaymentPage>());
        PurchasePaymentPage *payment = window.shown<PurchasePaymentPage>();
        QTRY_VERIFY(visible(payment, QStringLiteral("method_1")));
        ui::RoundedPanel *method = visible(payment, QStringLiteral("method_1"));
        // Choosing a method builds only the cards whose look changes.
        const QPointer<QWidget> order =
            payment->findChild<QWidget *>(QStringLiteral("paymentOrder"));
        QVERIFY(order);
        method->setFocus(Qt::TabFocusReason);
        QTest::keyClick(method, Qt::Key_Space);
        QTRY_COMPARE(payment->viewModel()->selectedMethod(), std::optional<qint64>(1));
        QTRY_VERIFY(QApplication::focusWidget() &&
                    QApplication::focusWidget()->objectName() == QLatin1String("method_1"));
        QVERIFY(order && order->isVisible());

        // The demo gateway's picture, fetched once, drawn in place of the generic icon.
        QTRY_COMPARE(fetched,
                     QStringList{m_panel->url(QString::fromLatin1(FakePanel::kGatewayIconPath))});
        QTRY_VERIFY(visible(payment, QStringLiteral("method_1")));
        QWidget *icon = visible(payment, QStringLiteral("method_1"))
                            ->findChild<QWidget *>(QStringLiteral("methodIcon"));
        QVERIFY(icon);
        // QTRY retries the lambda, because the icon is drawn only once its download finishes and
        // the grab changes afterwards.
        QTRY_VERIFY([icon] {
            const QColor corner = icon->grab().toImage().pixelColor(6, 20);
            return corner.green() > 110 && corner.red() < 60 && corner.blue() < 90;
        }());

        // Back to light: the bar and the rebuilt panels take the light colours.
        applyUiTheme(UiTheme::light);
        const ui::SchemeColors light = ui::theme().colors();
        QCOMPARE(payment->findChild<ui::RoundedPanel *>(QStringLiteral("paymentBar"))->fill(),
                 light.surfaceContainerHigh);
        QTRY_VERIFY(visible(payment, QStringLiteral("method_1")));
        // The chosen method_1 panel takes the light secondary container fill.
        QCOMPARE(visible(payment, QStringLiteral("method_1"))->fill(), light.secondaryContainer);
    }

    // A plan the panel sends without a name reads "Unknown plan" in the language of the moment,
    // on its card and on its detail page, never the record's placeholder.
    void unnamedPlanIsShownInTheLanguage()
    {
        ScopedTimeScale scale(0.05);
        // The second plan is sent with a null name.
        m_panel->plans[1]["name"] = nullptr;
        PanelLaunch launch;
        launch.signIn();
        PurchaseWindow window(launch);
        QWidget *plans = window.registry.pushSubPage(&window.nav, QStringLiteral("plans"));
        const auto cardTitles = [plans] {
            QStringList titles;
            for (QWidget *card : plans->findChildren<QWidget *>(QStringLiteral("planCard"))) {
                titles << card->accessibleName();
                for (const QLabel *label : card->findChildren<QLabel *>())
                    titles << label->text();
            }
            return titles;
        };
        QTRY_VERIFY(cardTitles().contains(QStringLiteral("Unknown plan")));
        QVERIFY(!cardTitles().join(QString()).contains(shop::Plan::kNoName));
        // Each unnamed card gives two matches: its accessible name and its visible label.
        QCOMPARE(cardTitles().count(QStringLiteral("Unknown plan")), 2); // the name, the label

        switchLanguageLive("ja");
        const auto english = qScopeGuard([] { switchLanguageLive("en"); });
        QTRY_COMPARE(cardTitles().count(QStringLiteral("不明なプラン")), 2);
        QWidget *unnamed = nullptr;
        // The card is found by its Japanese accessible name, because the English one is gone after
        // the switch.
        for (QWidget *card : plans->findChildren<QWidget *>(QStringLiteral("planCard")))
            if (card->accessibleName() == QStringLiteral("不明なプラン"))
                unnamed = card;
        click(window.button(unnamed, QStringLiteral("choosePlan")));
        QTRY_VERIFY(window.shown<PurchaseDetailPage>());
        auto *name = window.shown<PurchaseDetailPage>()->findChild<QLabel *>(
            QStringLiteral("planDetailName"));
        QVERIFY(name);
        QCOMPARE(name->text(), QStringLiteral("不明なプラン"));
        // A second switch on the open detail page shows that the label follows each change, not
        // only the first.
        switchLanguageLive("zh_CN");
        QTRY_COMPARE(name->text(), QStringLiteral("未知套餐"));
    }

    // The gateway page's icon is drawn in the primary colour of the theme of the moment.
    void gatewayPageFollowsTheTheme()
    {
        // A scheme the web view refuses: no helper starts, the page stays as built.
        PaymentWebViewPage page(QUrl(QStringLiteral("ftp://pay.example/gate")), {});
        page.resize(480, 640);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        ui::GlyphView *icon = nullptr;
        for (ui::GlyphView *glyph : page.findChildren<ui::GlyphView *>())
            if (glyph->icon() == ui::MaterialIcon::payment)
                icon = glyph;
        QVERIFY(icon);
        // Checked in light and then again after dark, each time against that theme's primary
        // colour; init restores light for the next test.
        QVERIFY(paints(icon, ui::theme().colors().primary));
        applyUiTheme(UiTheme::dark);
        QVERIFY(paints(icon, ui::theme().colors().primary));
    }

    // Pictures of the pages for a person to look at: set OVRA_PURCHASE_SHOTS to a folder.
    void pictures()
    {
        const QString folder = qEnvironmentVariable("OVRA_PURCHASE_SHOTS");
        if (folder.isEmpty())
            QSKIP("OVRA_PURCHASE_SHOTS is not set");
        QDir().mkpath(folder);
        ScopedTimeScale scale(0.05);
        // This list replaces the panel's orders: a pending monthly order and a settled deposit
        // without a plan.
        m_panel->orders = Json::array({Json::object({{"trade_no", "DEMO1001"},
                                                     {"total_amount", 1500},
                                                     {"period", "month_price"},
                                                     {"status", 0},
                                                     {"created_at", 1700000000},
                                                     {"plan", {{"id", 1}, {"name", "Standard"}}}}),
                                       Json::object({{"trade_no", "DEMO1000"},
                                                     {"total_amount", 5000},
                                                     {"period", "deposit"},
                                                     {"status", 3},
                                                     {"created_at", 1690000000}})});
        PanelLaunch launch;
        launch.signIn();
        for (UiTheme theme : {UiTheme::light, UiTheme::dark}) {
            applyUiTheme(theme);
            const QString suffix = uiThemeName(theme);
            // A fresh window per theme, so every page is built in that theme.
            PurchaseWindow window(launch);
            auto save = [&](const QString &name) {
                // The 400 ms wait lets painting and animations settle before the grab; each file
                // is named after the page, then the theme name.
                QTest::qWait(400);
                window.nav.grab().save(folder + u'/' + name + u'_' + suffix +
                                       QStringLiteral(".png"));
            };
            QWidget *plans = window.registry.pushSubPage(&window.nav, QStringLiteral("plans"));
            QTRY_COMPARE(plans->findChildren<QWidget *>(QStringLiteral("planCard")).size(), 2);
            save(QStringLiteral("plans"));
            click(window.button(plans->findChildren<QWidget *>(QStringLiteral("planCard"))[0],
                                QStringLiteral("choosePlan")));
            QTRY_VERIFY(window.shown<PurchaseDetailPage>());
            PurchaseDetailPage *detail = window.shown<PurchaseDetailPage>();
            click(detail->findChild<QWidget *>(QStringLiteral("couponToggle")));
            // The coupon is entered and verified through the view model, so the picture shows a
            // verified coupon.
            detail->viewModel()->setCouponText(FakePanel::kCouponCode);
            awaitTask(detail->viewModel()->verifyCoupon());
            save(QStringLiteral("plan_detail"));
            window.nav.popToFirst();
            QWidget *orders = window.registry.pushSubPage(&window.nav, QStringLiteral("orders"));
            QTRY_COMPARE(orderRows(orders), 2);
            save(QStringLiteral("orders"));
            click(orders->findChildren<QAbstractButton *>(QStringLiteral("orderPay"))[0]);
            QTRY_VERIFY(window.shown<PurchasePaymentPage>());
            PurchasePaymentPage *payment = window.shown<PurchasePaymentPage>();
            QTRY_VERIFY(payment->findChild<QWidget *>(QStringLiteral("method_1")));
            click(payment->findChild<QWidget *>(QStringLiteral("method_1")));
            // The balance switch is clicked only where the payment page offers it.
            if (QAbstractButton *useBalance =
                    payment->findChild<QAbstractButton *>(QStringLiteral("useBalance")))
                click(useBalance);
            save(QStringLiteral("payment"));
            window.nav.popToFirst();
            QTest::qWait(400);
        }
        // Light again for the tests that follow.
        applyUiTheme(UiTheme::light);
    }
};

QTEST_MAIN(TestPurchasePages)
#include "tst_purchase_pages.moc"
