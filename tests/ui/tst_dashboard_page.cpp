/*
 * Qt Test cases for the dashboard page, its cards, its add-cards sheet and its start button.
 * PageFixture builds a GlobalState on fake services and initialises it synchronously. It then
 * attaches an AppController, gives the state one current profile and a view size, and builds
 * SharedState and a PageRegistry on top. open() creates the DashboardView and pushes it onto a
 * navigator window. Tests change the state either through config or appState followed by
 * notifyChanged, or through the runtime notifiers. They then inspect cards, edit mode, the sheet,
 * the stored widget list and the dialogs recorded by RecordingAppUi. Some card tests build a card
 * directly from the shared context, without opening the page.
 */
#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextDocument>

#include "app/group_selection.h"
#include "app/support/app_fakes.h"
#include "support/await_task.h"
#include "support/navigator_window.h"
#include "support/test_support.h"
#include "support/ui_test_support.h"

#include "l10n/app_localizations.h"
#include "state/derived_notifiers.h"
#include "state/notifiers.h"
#include "ui/dashboard/add_cards_sheet.h"
#include "ui/dashboard/dashboard_view.h"
#include "ui/dashboard/setting_cards.h"
#include "ui/dashboard/start_button.h"
#include "ui/dashboard/status_cards.h"
#include "ui/shell/page_registry.h"
#include "ui/widgets/common_radio.h"
#include "ui/widgets/common_switch.h"
#include "ui/widgets/common_tab_bar.h"
#include "ui/widgets/donut_chart.h"
#include "ui/widgets/grid.h"
#include "ui/widgets/line_chart.h"
#include "ui/widgets/list_item.h"
#include "ui/widgets/list_tile.h"
#include "ui/widgets/radio_group.h"
#include "ui/widgets/render_grid.h"
#include "ui/widgets/scroll.h"
#include "ui/widgets/super_grid.h"
#include "ui/widgets/text.h"
#include "viewmodel/shared_state.h"
#include "viewmodel/view_model_context.h"

using namespace ovra;
using namespace ovra::test;
using namespace ovra::ui;

namespace {

using W = DashboardWidget;

// An IP check that answers what the test set.
class ScriptedIpChecker : public IpChecker
{
public:
    // Empty by default. checkIp ignores the cancel token and always succeeds with this value;
    // detectionTimeout shows that an empty answer is displayed as "timeout".
    std::optional<IpInfo> answer;
    QCoro::Task<Result<IpInfo>> checkIp(std::shared_ptr<CancelToken>) override
    {
        co_return Result<IpInfo>::success(answer);
    }
};

// Members are built in declaration order, so debouncer, state and checker exist before the
// controller and detection that use them. They are destroyed in reverse order, so the window and
// its page go before the state.
struct PageFixture
{
    AppFixture fx;
    RecordingAppUi ui;
    Debouncer debouncer;
    std::unique_ptr<GlobalState> state;
    std::unique_ptr<AppController> controller;
    std::unique_ptr<SharedState> shared;
    std::unique_ptr<PageRegistry> registry;
    std::shared_ptr<ScriptedIpChecker> checker = std::make_shared<ScriptedIpChecker>();
    // Detection uses the scripted checker, a fixed runtime returned by the lambda, and the
    // fixture's debouncer.
    DetectionState detection{checker, [] { return DetectionRuntime{true, false}; }, debouncer};
    NavigatorWindow window;
    DashboardView *page = nullptr;

    // The width sets both the window and the state's view size, so the page's layout and the state
    // agree. The default is 900.
    explicit PageFixture(double width = 900)
        : window(QSize(int(width), 700))
    {
        state = std::make_unique<GlobalState>(fx.services());
        // awaitTask blocks until init finishes, so the controller and the config changes below see
        // a loaded state.
        awaitTask(state->init());
        controller = std::make_unique<AppController>(*state, AppControllerHooks{}, debouncer);
        state->setAppController(controller.get());
        Profile profile;
        profile.id = QStringLiteral("1");
        state->config.profiles = {profile};
        state->config.currentProfileId = profile.id;
        state->appState.viewSize = QSizeF(width, 700);
        state->notifyChanged();
        // SharedState and the registry come last, after the state is complete, because the
        // registry is built from the shared context.
        shared = std::make_unique<SharedState>(*state);
        registry = std::make_unique<PageRegistry>(shared->context());
    }

    DashboardView *open()
    {
        // The lambda returns 1073741824, which is 2^30. memoryCardShowsUnits expects the memory
        // card to show this as "1" with the unit "GB".
        page =
            new DashboardView(registry->context(), {&detection, [] { return qint64(1073741824); }});
        window.nav.pushPage(page);
        // Lets queued events run once after the push, before tests inspect the page.
        QTest::qWait(1);
        return page;
    }
    Notifiers &notifiers() const { return shared->context().notifiers; }
    // The list kept in config, which the page's saves write to. Tests compare against it to see
    // whether a save happened.
    const QList<W> &stored() const { return state->config.appSetting.dashboardWidgets; }
    // Changes only the state's view size; the window keeps its size.
    void setWidth(double width)
    {
        state->appState.viewSize = QSizeF(width, 700);
        state->notifyChanged();
    }
    AddCardsSheet *openSheet()
    {
        page->showAddSheet();
        AddCardsSheet *sheet = nullptr;
        (void)QTest::qWaitFor([&] {
            sheet = window.nav.findChild<AddCardsSheet *>();
            return sheet != nullptr;
        });
        return sheet;
    }
};

QList<W> defaults()
{
    // The card order the page shows when nothing else is stored.
    return {W::networkSpeed,     W::systemProxyButton, W::tunButton, W::outboundMode,
            W::networkDetection, W::trafficUsage,      W::intranetIp};
}

} // namespace

// Registers DashboardWidget with the meta-type system so the type can travel in a QVariant.
Q_DECLARE_METATYPE(ovra::DashboardWidget)

class TstDashboardPage : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // A fresh 0.05 time scale for each test function. cleanup drops it before the next test
        // starts.
        m_scale.emplace(0.05);
        applyUiTheme(UiTheme::light);
    }
    void cleanup() { m_scale.reset(); }

    void defaultCardsInOrder()
    {
        PageFixture f;
        f.open();
        QCOMPARE(f.page->shownWidgets(), defaults());
        QVERIFY(f.page->grid());
        // At width 900 the grid has 16 columns. resizeKeepsTheCards gets 8 at 500 and 20 at 1200.
        QCOMPARE(f.page->grid()->renderGrid()->crossAxisCount(), 16);
        // Outside edit mode: the core-status control and the edit button.
        QTRY_VERIFY(f.page->coreStatusButton()->isVisible());
        QTRY_VERIFY(f.page->editButton()->isVisible());
        QVERIFY(!f.page->addButton()->isVisible());
        OVRA_VERIFY_RENDERS(f.page);
    }

    // Outside edit mode the add button is in no bar: it still goes with the page.
    void thePageTakesItsAddButtonAlong()
    {
        PageFixture f;
        f.open();
        QPointer<QAbstractButton> add = f.page->addButton();
        QVERIFY(add);
        // Deleting the page also deletes its add button, even outside edit mode, and the QPointer
        // then reads null.
        delete f.page;
        f.page = nullptr;
        QVERIFY(!add);
    }

    // A new width lays the same cards out again; their state stays.
    void resizeKeepsTheCards()
    {
        PageFixture f(500);
        f.open();
        QCOMPARE(f.page->grid()->renderGrid()->crossAxisCount(), 8);
        auto *speed = qobject_cast<NetworkSpeedCard *>(f.page->card(W::networkSpeed));
        QVERIFY(speed);
        // One sample raises the chart from the 2 points it starts with to 3.
        f.notifiers().runtime.traffics.addTraffic(Traffic{100, 200});
        const int changes = speed->chart()->dataChanges();
        const QList<QWidget *> before{f.page->card(W::networkSpeed), f.page->card(W::trafficUsage)};
        f.setWidth(1200);
        QCOMPARE(f.page->grid()->renderGrid()->crossAxisCount(), 20);
        QCOMPARE((QList<QWidget *>{f.page->card(W::networkSpeed), f.page->card(W::trafficUsage)}),
                 before);
        // Relaying the cards must not rebuild them: the same widgets remain, and the chart
        // received no extra data.
        QCOMPARE(speed->chart()->dataChanges(), changes);
        QCOMPARE(speed->chart()->points().size(), 3);
    }

    // Edit mode draws every card where and as large as it was; the badges take the page's margin.
    void editModeKeepsTheCardsInPlace()
    {
        PageFixture f;
        f.open();
        QWidget *first = f.page->card(W::networkSpeed);
        QTRY_VERIFY(first->isVisible() && first->width() > 0);
        // The card's rectangle in page coordinates, compared with the edit grid's first cell
        // below.
        const QRect before(first->mapTo(f.page, QPoint(0, 0)), first->size());
        awaitTask(f.page->toggleEditMode());
        SuperGrid *grid = f.page->editGrid();
        QVERIFY(grid);
        QTRY_VERIFY(grid->isVisible() && grid->width() > 0);
        const QRectF cell = grid->cellRect(0);
        const QRect after(grid->mapTo(f.page, cell.topLeft().toPoint()), cell.size().toSize());
        // A one-pixel tolerance allows for rounding between the two layouts.
        QVERIFY2(qAbs(after.left() - before.left()) <= 1 && qAbs(after.top() - before.top()) <= 1 &&
                     qAbs(after.width() - before.width()) <= 1 &&
                     qAbs(after.height() - before.height()) <= 1,
                 qPrintable(QStringLiteral("%1,%2 %3x%4 became %5,%6 %7x%8")
                                .arg(before.x()).arg(before.y()).arg(before.width())
                                .arg(before.height()).arg(after.x()).arg(after.y())
                                .arg(after.width()).arg(after.height())));
        awaitTask(f.page->toggleEditMode());
        QWidget *back = f.page->card(W::networkSpeed);
        // Back outside edit mode, the card must return to exactly its old rectangle.
        QTRY_COMPARE(QRect(back->mapTo(f.page, QPoint(0, 0)), back->size()), before);
    }

    // The sheet offers what is not on the grid; adding appends the card, saves the list, drops
    // the card from the open sheet, and the arrangement survives a save and a reload.
    void addFromTheSheet()
    {
        PageFixture f;
        f.open();
        awaitTask(f.page->toggleEditMode());
        QVERIFY(f.page->editGrid());
        QVERIFY(f.page->addButton()->isVisible());
        AddCardsSheet *sheet = f.openSheet();
        QVERIFY(sheet);
        // The sheet offers only widgets missing from the defaults, in this order.
        QCOMPARE(sheet->offered(), (QList<W>{W::outboundModeV2, W::memoryInfo}));
        // Page and sheet scroll with the program's thin bar.
        for (QWidget *root : {static_cast<QWidget *>(f.page), static_cast<QWidget *>(sheet)})
            for (QScrollArea *area : root->findChildren<QScrollArea *>())
                QVERIFY(qobject_cast<CommonScrollBar *>(area->verticalScrollBar()));

        // Adding appends the card to the stored list and removes it from the sheet that is still
        // open.
        QTest::mouseClick(sheet->addButton(W::memoryInfo), Qt::LeftButton);
        QList<W> expected = defaults();
        expected << W::memoryInfo;
        QTRY_COMPARE(f.stored(), expected);
        QCOMPARE(f.page->shownWidgets(), expected);
        QCOMPARE(sheet->offered(), QList<W>{W::outboundModeV2});

        QTest::mouseClick(sheet->addButton(W::outboundModeV2), Qt::LeftButton);
        expected << W::outboundModeV2;
        QTRY_COMPARE(f.stored(), expected);
        QVERIFY(sheet->offered().isEmpty());
        // Once nothing is left to offer, the add button hides.
        QTRY_VERIFY(!f.page->addButton()->isVisible());

        awaitTask(f.page->toggleEditMode());
        QVERIFY(f.page->grid());
        QCOMPARE(f.page->shownWidgets(), expected);

        // Saving, reopening the fake services and loading a new GlobalState shows the order
        // survives persistence.
        awaitTask(f.controller->savePreferences());
        f.fx.reopen();
        GlobalState reloaded(f.fx.services());
        awaitTask(reloaded.init());
        QCOMPARE(reloaded.config.appSetting.dashboardWidgets, expected);
    }

    // Adding with the keyboard: the focus moves on to the next offered card's button and, after
    // the last one, stays in the sheet, where Escape closes it.
    void keyboardAddKeepsFocusInTheSheet()
    {
        PageFixture f;
        f.open();
        f.window.nav.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&f.window.nav));
        awaitTask(f.page->toggleEditMode());
        AddCardsSheet *sheet = f.openSheet();
        QVERIFY(sheet);
        // The route count before the sheet's route, so Escape can be checked to pop exactly one
        // route.
        const qsizetype routes = f.window.nav.routes().size();
        QAbstractButton *first = sheet->addButton(W::outboundModeV2);
        // The name joins the localized "add" and the card's name with ": ".
        QCOMPARE(first->accessibleName(),
                 appLocalizations.add() + QStringLiteral(": ") + appLocalizations.outboundMode());
        first->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), first);
        QTest::keyClick(first, Qt::Key_Space);
        // After the first add, focus moves to the next offered card's button.
        QTRY_VERIFY(sheet->addButton(W::memoryInfo) &&
                    QApplication::focusWidget() == sheet->addButton(W::memoryInfo));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QTRY_VERIFY(sheet->offered().isEmpty());
        QWidget *focused = QApplication::focusWidget();
        // After the last add, focus stays in the sheet or in one of its children.
        QVERIFY(focused && (focused == sheet || sheet->isAncestorOf(focused)));
        QTest::keyClick(focused, Qt::Key_Escape);
        QTRY_COMPARE(f.window.nav.routes().size(), routes - 1);
    }

    // A stored card that is not offered here is skipped and leaves the list with the first
    // save of edit mode.
    void vpnCardDroppedOnSave()
    {
        PageFixture f;
        // vpnButton is stored but not offered on this page. It is not shown, and entering edit
        // mode saves the list without it.
        f.state->config.appSetting.dashboardWidgets = {W::vpnButton, W::intranetIp};
        f.state->notifyChanged();
        f.open();
        QCOMPARE(f.page->shownWidgets(), QList<W>{W::intranetIp});
        awaitTask(f.page->toggleEditMode());
        QTRY_COMPARE(f.stored(), QList<W>{W::intranetIp});
    }

    // Back while editing saves, leaves edit mode and keeps the page.
    void backInEditModeSavesAndStays()
    {
        PageFixture f;
        f.open();
        const qsizetype routes = f.window.nav.routes().size();
        awaitTask(f.page->toggleEditMode());
        SuperGrid *grid = f.page->editGrid();
        QVERIFY(grid);
        // A card removed in the edit grid: the order to be saved.
        f.page->addCard(W::memoryInfo);
        // addCard writes the stored list right away.
        QTRY_VERIFY(f.stored().contains(W::memoryInfo));

        // While editing, a back request is consumed: maybePop returns false, the page leaves edit
        // mode, and the route count stays the same.
        QVERIFY(!f.window.nav.maybePop());
        QTRY_VERIFY(!f.page->model()->editMode());
        QCOMPARE(f.window.nav.routes().size(), routes);
        QVERIFY(f.page->grid());
        QVERIFY(f.page->shownWidgets().contains(W::memoryInfo));
        // Out of edit mode a back request is the page's own again.
        QVERIFY(f.window.nav.maybePop());
    }

    // The core-status control asks before restarting; while connecting it does nothing.
    void coreStatusAsksFirst()
    {
        PageFixture f;
        f.open();
        // While connecting, a click on the control opens no dialog.
        f.state->appState.coreStatus = CoreStatus::connecting;
        f.state->notifyChanged();
        QTest::mouseClick(f.page->coreStatusButton(), Qt::LeftButton);
        QTest::qWait(10);
        QVERIFY(f.ui.messages.isEmpty());

        f.state->appState.coreStatus = CoreStatus::disconnected;
        f.state->notifyChanged();
        // The control's object name follows the core status. Waiting for it ensures the click
        // below reaches the updated control.
        QTRY_COMPARE(f.page->coreStatusButton()->objectName(), QStringLiteral("disconnected"));
        // Declining the question must leave the core without a shutdown call.
        f.ui.answer = false;
        QTest::mouseClick(f.page->coreStatusButton(), Qt::LeftButton);
        QTRY_COMPARE(f.ui.messages.size(), 1);
        QCOMPARE(f.ui.messages[0].text, appLocalizations.restartCoreTip());
        QTest::qWait(10);
        QVERIFY(!f.fx.core.calls.contains(QStringLiteral("shutdown")));
    }

    // ---- Cards ----

    void speedAndTrafficCards()
    {
        PageFixture f;
        f.open();
        auto *speed = qobject_cast<NetworkSpeedCard *>(f.page->card(W::networkSpeed));
        auto *traffic = qobject_cast<TrafficUsageCard *>(f.page->card(W::trafficUsage));
        QCOMPARE(speed->rateText(), QStringLiteral("↑ 0B/s   ↓ 0B/s"));
        QCOMPARE(speed->chart()->points().size(), 2);
        QCOMPARE(traffic->upText(), QStringLiteral("0B"));
        QCOMPARE(traffic->downText(), QStringLiteral("0B"));
        // With no traffic, the donut's two halves are equal.
        const QList<DonutChartData> halves = traffic->donutRow()->donut()->data();
        QCOMPARE(halves.size(), 2);
        QCOMPARE(halves[0].value(), halves[1].value());

        // 1536 up shows as 1.5KB/s, and the new point has x = 2, the third point. Totals of 2048
        // and 3 × 1048576 show as 2KB and 3MB, so units step by 1024.
        f.notifiers().runtime.traffics.addTraffic(Traffic{1536, 0});
        f.notifiers().runtime.totalTraffic.setValue(Traffic{2048, 3 * 1048576.0});
        QCOMPARE(speed->rateText(), QStringLiteral("↑ 1.5KB/s   ↓ 0B/s"));
        QCOMPARE(speed->chart()->points().last(), (Point{2, 1536}));
        QCOMPARE(traffic->upText(), QStringLiteral("2KB"));
        QCOMPARE(traffic->downText(), QStringLiteral("3MB"));
    }

    void trafficLegendLeftOutWhenNarrow()
    {
        // The legend shows at 300 wide and is left out at 110.
        TrafficDonutRow row;
        row.resize(300, 100);
        row.show();
        QVERIFY(row.legendShown());
        row.resize(110, 100);
        QVERIFY(!row.legendShown());
    }

    void memoryCardShowsUnits()
    {
        PageFixture f;
        f.open();
        // The memory card is not a default, so it is added in edit mode and shown after leaving
        // edit mode.
        awaitTask(f.page->toggleEditMode());
        f.page->addCard(W::memoryInfo);
        awaitTask(f.page->toggleEditMode());
        auto *memory = qobject_cast<MemoryInfoCard *>(f.page->card(W::memoryInfo));
        QVERIFY(memory);
        // Waits for at least one refresh, so the value comes from the fixture's 2^30 provider.
        QTRY_VERIFY(memory->model()->cycles() >= 1);
        QCOMPARE(memory->valueText(), QStringLiteral("1"));
        QCOMPARE(memory->unitText(), QStringLiteral("GB"));
    }

    void detectionCard_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("flag");
        // A two-letter code becomes a flag made of regional indicator symbols; the three-letter
        // "USA" is shown as it is.
        QTest::newRow("us") << "us" << QString::fromUtf8("\U0001F1FA\U0001F1F8");
        QTest::newRow("USA") << "USA"
                             << "USA";
    }

    // The flag of the country before the address; the address (plain text, also in its
    // tooltip) as the value.
    void detectionCard()
    {
        QFETCH(QString, code);
        QFETCH(QString, flag);
        PageFixture f;
        // An address that contains markup, to prove it is shown as plain text.
        const QString ip = QStringLiteral("<b>203.0.113.7</b> <img src=x> &amp; a long tail");
        f.checker->answer = IpInfo{ip, code};
        NetworkDetectionCard card(f.shared->context(), f.detection);
        card.resize(150, 80);
        card.show();
        f.detection.startCheck();
        QTRY_COMPARE(card.flagText(), flag);
        auto *value = qobject_cast<TooltipText *>(card.value());
        QVERIFY(value);
        QCOMPARE(value->fullText(), ip);
        QCOMPARE(value->textFormat(), Qt::PlainText);
        QTRY_VERIFY(value->hasTooltip());
        // A tooltip that looks like markup is shown as the text it is.
        QTextDocument shown;
        // Parsing the tooltip as HTML when it looks rich means a raw markup tooltip would lose its
        // tags. The equality below therefore requires the tooltip to read back as the address
        // itself.
        if (Qt::mightBeRichText(value->toolTip()))
            shown.setHtml(value->toolTip());
        else
            shown.setPlainText(value->toolTip());
        QCOMPARE(shown.toPlainText(), ip);
    }

    void detectionTimeout()
    {
        PageFixture f;
        NetworkDetectionCard card(f.shared->context(), f.detection);
        card.show();
        f.detection.startCheck();
        // With no answer, the value becomes a label reading "timeout" and no flag is shown.
        QTRY_VERIFY(card.value() && card.value()->objectName() == "detectionValue" &&
                    qobject_cast<QLabel *>(card.value()) &&
                    qobject_cast<QLabel *>(card.value())->text() == QStringLiteral("timeout"));
        QVERIFY(card.flagText().isEmpty());

        f.ui.answer = true;
        // The info button shows the detection tip in a dialog that cannot be cancelled.
        QTest::mouseClick(qobject_cast<QAbstractButton *>(card.infoButton()), Qt::LeftButton);
        QTRY_COMPARE(f.ui.messages.size(), 1);
        QCOMPARE(f.ui.messages[0].text, appLocalizations.detectionTip());
        QVERIFY(!f.ui.messages[0].cancelable);
    }

    void intranetCard()
    {
        PageFixture f;
        IntranetIpCard card(f.shared->context());
        card.show();
        // Until a local IP arrives, the value is not a TooltipText. An empty IP shows the "no
        // network" text.
        QVERIFY(!qobject_cast<TooltipText *>(card.value()));
        f.notifiers().runtime.localIp.setValue(QString());
        QTRY_COMPARE(qobject_cast<TooltipText *>(card.value())->fullText(),
                     appLocalizations.noNetwork());
        f.notifiers().runtime.localIp.setValue(QStringLiteral("192.168.1.20"));
        QTRY_COMPARE(qobject_cast<TooltipText *>(card.value())->fullText(),
                     QStringLiteral("192.168.1.20"));
    }

    // Direct selects nothing in either mode card; a choice from either switches the mode.
    void modeCards()
    {
        PageFixture f;
        // In direct mode the radio group holds the direct value, but neither of its rows is
        // chosen, and the tab bar selects nothing.
        f.state->config.patchClashConfig.mode = Mode::direct;
        f.state->notifyChanged();
        OutboundModeCard radios(f.shared->context());
        OutboundModeV2Card bar(f.shared->context());
        QCOMPARE(radios.group()->value(), std::optional<QVariant>(int(Mode::direct)));
        QVERIFY(!radios.group()->isChosen(int(Mode::rule)));
        QVERIFY(!radios.group()->isChosen(int(Mode::global)));
        QVERIFY(!bar.tabBar()->selectedValue());

        // A radio choice switches the mode, and the tab bar card follows it.
        radios.group()->activate(int(Mode::global));
        QCOMPARE(f.state->config.patchClashConfig.mode, Mode::global);
        QCOMPARE(bar.tabBar()->selectedValue(), std::optional<QVariant>(int(Mode::global)));
        // Tapping the chosen radio again keeps it chosen.
        radios.group()->activate(int(Mode::global));
        QCOMPARE(f.state->config.patchClashConfig.mode, Mode::global);
        QVERIFY(radios.group()->isChosen(int(Mode::global)));
    }

    // A tap on the switch only switches; a tap elsewhere on the card opens its sheet.
    void switchCardTaps()
    {
        PageFixture f;
        f.open();
        auto *card = qobject_cast<SwitchCard *>(f.page->card(W::systemProxyButton));
        QVERIFY(card);
        const qsizetype routes = f.window.nav.routes().size();
        // A tap on the switch flips systemProxy and pushes no route. The wait below gives a stray
        // navigation time to appear.
        const bool before = f.state->config.networkProps.systemProxy;
        QTest::mouseClick(card->toggle(), Qt::LeftButton);
        QCOMPARE(f.state->config.networkProps.systemProxy, !before);
        QCOMPARE(card->toggle()->value(), !before);
        QTest::qWait(10);
        QCOMPARE(f.window.nav.routes().size(), routes);

        // Opening the card's sheet pushes exactly one route.
        card->openSheet();
        QTRY_COMPARE(f.window.nav.routes().size(), routes + 1);
    }

    // ---- Start button ----

    void startButtonPlayPause()
    {
        PageFixture f;
        // Before any run time is set, the button starts at 0. A button built after run time is set
        // starts at 1, and the existing button animates there.
        StartButton stopped(f.shared->context(), f.registry.get());
        QCOMPARE(stopped.playPauseValue(), 0.0);
        f.notifiers().runtime.runTime.setValue(1000);
        StartButton running(f.shared->context(), f.registry.get());
        QCOMPARE(running.playPauseValue(), 1.0);
        QTRY_COMPARE(stopped.playPauseValue(), 1.0);
    }

    // Without the plan page registered the cart call to action shows a titled empty page; with
    // it, that page.
    void plansPageHook()
    {
        PageFixture f;
        StartButton button(f.shared->context(), f.registry.get(), f.window.home);
        button.show();
        const qsizetype routes = f.window.nav.routes().size();
        // With no plans page registered, a route is still pushed. Once a factory is registered, it
        // is called.
        emit button.model()->openPlansRequested();
        QTRY_COMPARE(f.window.nav.routes().size(), routes + 1);

        bool built = false;
        f.registry->addSubPage(QStringLiteral("plans"), [&built](const PageContext &) {
            built = true;
            return new QWidget;
        });
        emit button.model()->openPlansRequested();
        QTRY_VERIFY(built);
    }

    // The radios follow the mode whoever changed it: a tap on a row, or a change from elsewhere
    // (the tray, another card).
    void modeRowsFollowTheMode()
    {
        PageFixture f;
        OutboundModeCard card(f.shared->context());
        card.resize(300, 200);
        card.show();
        // Two rows, Rule and Global, as the checks below show.
        const QList<ListItem *> rows = card.findChildren<ListItem *>();
        QCOMPARE(rows.size(), 2);
        const auto checked = [&] {
            QList<bool> states;
            for (ListItem *row : rows)
                states << row->findChild<CommonRadio *>()->isChecked();
            return states;
        };
        QCOMPARE(checked(), (QList<bool>{true, false}));
        ListTile *global = rows[1]->tile();
        QTest::mouseClick(global, Qt::LeftButton, {}, global->rect().center());
        QCOMPARE(f.state->config.patchClashConfig.mode, Mode::global);
        QCOMPARE(checked(), (QList<bool>{false, true}));
        // A mode change from outside the card must also move the radios.
        f.controller->groupSelection().changeMode(Mode::rule);
        QCOMPARE(checked(), (QList<bool>{true, false}));
    }

    // Tab reaches the app bar's controls, every card, switch and radio, and the start button,
    // and each of them tells assistive technology what it is.
    void keyboardReachesEveryControl()
    {
        PageFixture f;
        f.state->config.appSetting.dashboardWidgets = defaults() << W::memoryInfo;
        f.state->notifyChanged();
        f.open();
        f.window.nav.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&f.window.nav));
        QWidget *first = f.page->coreStatusButton();
        first->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), first);
        QStringList names;
        QWidget *current = first;
        // Up to 60 Tab presses; the loop ends early once focus cycles back to the first control.
        for (int i = 0; i < 60; ++i) {
            // Only controls inside the page are named. The implied back button is skipped.
            if (f.page->isAncestorOf(current) &&
                current->objectName() != QStringLiteral("impliedBackButton")) {
                QAccessibleInterface *face = QAccessible::queryAccessibleInterface(current);
                QVERIFY(face);
                const QString name = face->text(QAccessible::Name);
                QVERIFY2(!name.isEmpty(), current->metaObject()->className());
                names << name;
            }
            QTest::keyClick(current, Qt::Key_Tab);
            current = QApplication::focusWidget();
            QVERIFY(current);
            if (current == first)
                break;
        }
        QCOMPARE(current, first);
        // Names are compared ignoring case; "global" is matched as a literal.
        for (const QString &expected :
             {appLocalizations.edit(), appLocalizations.networkSpeed(),
              appLocalizations.systemProxy(), appLocalizations.tun(),
              appLocalizations.outboundMode(), appLocalizations.rule(), QStringLiteral("global"),
              appLocalizations.networkDetection(), appLocalizations.detectionTip(),
              appLocalizations.trafficUsage(), appLocalizations.intranetIP(),
              appLocalizations.memoryInfo(), appLocalizations.startButtonLoginToConnect()})
            QVERIFY2(names.contains(expected, Qt::CaseInsensitive), qPrintable(expected));
    }

    // Pictures of the page for a look by eye: set OVRA_DASHBOARD_SHOTS to a folder.
    void screenshots_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<bool>("edit");
        // Each theme gets three widths plus two edit-mode shots. One more light row uses a 1.4
        // text scale.
        for (const bool dark : {false, true}) {
            for (const int width : {400, 800, 1200})
                QTest::addRow("%s-%d", dark ? "dark" : "light", width) << width << dark << false;
            QTest::addRow("%s-edit-400", dark ? "dark" : "light") << 400 << dark << true;
            QTest::addRow("%s-edit-1200", dark ? "dark" : "light") << 1200 << dark << true;
        }
        QTest::addRow("light-800-text-1.4") << 800 << false << false;
    }

    void screenshots()
    {
        // Skipped unless the folder variable is set, so normal runs write no files.
        const QString folder = qEnvironmentVariable("OVRA_DASHBOARD_SHOTS");
        if (folder.isEmpty())
            QSKIP("OVRA_DASHBOARD_SHOTS is not set");
        QFETCH(int, width);
        QFETCH(bool, dark);
        QFETCH(bool, edit);
        applyUiTheme(dark ? UiTheme::dark : UiTheme::light);
        // The text-scaled row is recognised by the suffix of its data tag.
        const bool scaled = QByteArray(QTest::currentDataTag()).endsWith("1.4");
        if (scaled)
            applyTextScale(1.4);
        PageFixture f(width);
        f.state->config.appSetting.dashboardWidgets = defaults() << W::memoryInfo;
        f.state->appState.coreStatus = CoreStatus::connected;
        f.state->appState.localIp = QStringLiteral("192.168.1.20");
        f.state->notifyChanged();
        f.checker->answer = IpInfo{QStringLiteral("203.0.113.7"), QStringLiteral("jp")};
        f.detection.startCheck();
        f.open();
        // 30 samples spread deterministically by multiplying and taking a remainder: up 20000 to
        // 109999, down 150000 to 1049999.
        for (int i = 0; i < 30; ++i)
            f.notifiers().runtime.traffics.addTraffic(Traffic{
                double(20000 + (i * 7919) % 90000), double(150000 + (i * 104729) % 900000)});
        f.notifiers().runtime.totalTraffic.setValue(Traffic{48.2 * 1048576, 731.5 * 1048576});
        // Gives animations and the detection check time to finish before the grab.
        QTest::qWait(600);
        if (edit) {
            awaitTask(f.page->toggleEditMode());
            f.openSheet();
            QTest::qWait(800);
        }
        const QString name = QStringLiteral("%1/dashboard-%2%3-%4%5.png")
                                 .arg(folder, dark ? "dark" : "light", edit ? "-edit" : "")
                                 .arg(width)
                                 .arg(scaled ? "-text-1.4" : "");
        const bool saved = f.window.nav.grab().save(name);
        // The text scale is reset before the check, so a failed save cannot leave it set for later
        // tests.
        if (scaled)
            applyTextScale(1.0);
        QVERIFY(saved);
    }

private:
    // Optional so init can build it and cleanup can destroy it around each test function.
    std::optional<ScopedTimeScale> m_scale;
};

QTEST_MAIN(TstDashboardPage)
#include "tst_dashboard_page.moc"
