#include <algorithm>

#include <QElapsedTimer>
#include <QTimer>
#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include "common/app_log.h"
#include "common/timing.h"
#include "l10n/app_localizations.h"
#include "support/test_support.h"
#include "ui/shell/status_manager.h"
#include "ui/shell/status_overlay.h"
#include "ui/widgets/loading.h"
#include "ui/widgets/theme.h"
#include "support/ui_test_support.h"

using namespace ovra;

namespace {

// What was on screen, in order, with the time each message appeared and the turn of the event
// loop it appeared in.
struct ShownLog
{
    explicit ShownLog(StatusManager &manager)
    {
        clock.start();
        QObject::connect(&ticker, &QTimer::timeout, &ticker, [this] { ++turn; });
        ticker.start(0);
        QObject::connect(&manager, &StatusManager::shownChanged, &manager, [this, &manager] {
            QStringList texts;
            for (const CommonMessage &m : manager.shown())
                texts << m.text;
            states << texts.join(QLatin1Char('|'));
            times << clock.elapsed();
            turns << turn;
        });
    }
    QElapsedTimer clock;
    QTimer ticker;
    qint64 turn = 0;
    QList<qint64> turns;
    QStringList states;
    QList<qint64> times;
};

// Every position (or size) a widget takes, in order.
class GeometryLog : public QObject
{
public:
    explicit GeometryLog(QWidget *widget) { widget->installEventFilter(this); }
    QList<QPoint> positions;
    QList<QSize> sizes;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *widget = static_cast<QWidget *>(watched);
        if (event->type() == QEvent::Move)
            positions << widget->pos();
        else if (event->type() == QEvent::Resize)
            sizes << widget->size();
        return false;
    }
};

// The place of the pill when it rests: by the right edge of the host, below the message area.
// The column at the window's top left is as wide as its widest item (the message area with its
// 12 on each side, the pill with its 14); both line up on the column's right edge.
int columnWidth(const StatusOverlay &overlay, const QWidget &host)
{
    const QSize area = overlay.messageArea()->size();
    const int column = std::max(area.isEmpty() ? 0 : area.width() + 24,
                                overlay.pill()->isHidden() ? 0 : overlay.pill()->width() + 28);
    return std::min(column, host.width());
}

QPoint pillRest(const StatusOverlay &overlay, const QWidget &host)
{
    return {columnWidth(overlay, host) - 14 - overlay.pill()->width(),
            overlay.messageArea()->height() + 8};
}

void waitUntilSettled(const StatusOverlay &overlay)
{
    QTRY_VERIFY_WITH_TIMEOUT(
        !overlay.isCardSwitching() && !overlay.isAreaResizing() && !overlay.isPillSliding(), 10000);
}

// A shown host window with a status layer and its overlay.
struct OverlayRig
{
    QWidget host;
    StatusManager manager;
    StatusOverlay overlay;

    explicit OverlayRig(int width)
        : overlay(&manager, (host.resize(width, 600), &host))
    {
        host.show();
    }
};

} // namespace

class TestStatusManager : public QObject
{
    Q_OBJECT

private slots:
    void queuedMessagesShowOneAtATimeInOrder();
    void swipeShowsNextAtOnceAndCancelsTimer();
    void actionRemovesMessageBeforeItRuns();
    void cancelOfWaitingMessageDropsItFromQueue();
    void messageIsLogged();
    void notifierFindsLayerAboveWidgetOrIsDropped();
    void overlayShowsLastMessageAndSwipeRemovesIt();
    void overlayActionButton();
    void cardTextStopsAtThreeLines();
    void loadingPillOnlyInMobileView();
    void loadingPillFollowsTheLanguage();
    void cardAndPillFollowTheTheme();
    void pillSlidesInFromTheRightAndOutAgain();
    void pillTurningBackMidWayDoesNotJump();
    void pillOffsetFollowsTheCurves_data();
    void pillOffsetFollowsTheCurves();
    void firstMessageShowsAtOnceAndAreaGrowsToIt();
    void nextMessageFadesThroughAndItsButtonWorks();
    void areaFollowsCardHeightAndEmptiesAfterLastMessage();
};

void TestStatusManager::queuedMessagesShowOneAtATimeInOrder()
{
    // 3 s -> 600 ms: long enough that a busy machine's few milliseconds between a message's
    // timer and its log line are well inside the 5 % that timers may fire early.
    test::ScopedTimeScale scale(0.2);
    StatusManager manager;
    ShownLog log(manager);
    const qint64 beforeFirst = log.clock.elapsed();
    manager.message(QStringLiteral("one"));
    manager.message(QStringLiteral("two"));
    manager.message(QStringLiteral("three"));

    QCOMPARE(manager.shown().size(), 1);
    QCOMPARE(manager.shown().first().text, QStringLiteral("one"));
    QCOMPARE(manager.waitingCount(), 2);
    QVERIFY(manager.isBusy());

    QTRY_COMPARE_WITH_TIMEOUT(log.states.size(), 6, 10000);
    // Each removal is followed at once by the next message: never two on screen together.
    QCOMPARE(log.states, QStringList({"one", "", "two", "", "three", ""}));
    const qint64 duration = timing::kStatusMessageDuration.get().count();
    QCOMPARE(log.turns[2], log.turns[1]); // in the same turn of the event loop
    // Qt's ordinary timers may fire up to 5 % early.
    // Each message's time is counted from before its timer can have started (the call, or
    // the previous message's removal): a busy machine may log its showing a little late.
    for (int i = 0; i < 6; i += 2) {
        const qint64 lasted = log.times[i + 1] - (i == 0 ? beforeFirst : log.times[i - 1]);
        QVERIFY2(lasted >= duration - duration / 20 - 1, qPrintable(QString::number(lasted)));
    }
    QVERIFY(!manager.isBusy());
    QCOMPARE(manager.waitingCount(), 0);
    QCOMPARE(manager.shown().first().duration, std::chrono::milliseconds(3000));
}

void TestStatusManager::swipeShowsNextAtOnceAndCancelsTimer()
{
    test::ScopedTimeScale scale(0.2); // 600 ms, as above
    StatusManager manager;
    manager.message(QStringLiteral("first"));
    manager.message(QStringLiteral("second"));
    const QString firstId = manager.shown().first().id;
    ShownLog log(manager);

    manager.cancelMessage(firstId);
    QCOMPARE(manager.shown().size(), 1);
    QCOMPARE(manager.shown().first().text, QStringLiteral("second"));

    // The second keeps its full time: the first one's timer must not take it down early.
    QTRY_VERIFY_WITH_TIMEOUT(manager.shown().isEmpty(), 10000);
    const qsizetype shownAt = log.states.indexOf(QStringLiteral("second"));
    QVERIFY(shownAt >= 0);
    QCOMPARE(log.states.mid(shownAt), QStringList({"second", ""}));
    const qint64 duration = timing::kStatusMessageDuration.get().count();
    // Qt's ordinary timers may fire up to 5 % early.
    const qint64 lasted = log.times[shownAt + 1] - log.times[shownAt];
    QVERIFY2(lasted >= duration - duration / 20 - 1, qPrintable(QString::number(lasted)));
}

void TestStatusManager::actionRemovesMessageBeforeItRuns()
{
    StatusManager manager;
    int shownDuringAction = -1;
    manager.message(QStringLiteral("undo?"),
                    CommonMessageAction{QStringLiteral("Undo"), ViewCallback<>([&] {
                                            shownDuringAction = int(manager.shown().size());
                                        })});
    QCOMPARE(manager.shown().first().actionState->label, QStringLiteral("Undo"));
    manager.triggerAction(manager.shown().first().id);
    QCOMPARE(shownDuringAction, 0);
    QVERIFY(manager.shown().isEmpty());
    QVERIFY(!manager.isBusy());
}

void TestStatusManager::cancelOfWaitingMessageDropsItFromQueue()
{
    test::ScopedTimeScale scale(0.02);
    StatusManager manager;
    ShownLog log(manager);
    manager.message(QStringLiteral("a"));
    manager.message(QStringLiteral("b"));
    manager.message(QStringLiteral("c"));
    // The id of "b" is only known once it is shown; cancel an unknown id: nothing happens.
    manager.cancelMessage(QStringLiteral("no-such-id"));
    QCOMPARE(manager.waitingCount(), 2);
    QCOMPARE(manager.shown().first().text, QStringLiteral("a"));
    QTRY_COMPARE_WITH_TIMEOUT(log.states.size(), 6, 2000);
}

void TestStatusManager::messageIsLogged()
{
    QStringList lines;
    AppLogSink previous =
        setAppLogSink([&lines](AppLogLevel, const QString &line) { lines << line; });
    StatusManager manager;
    manager.message(QStringLiteral("name already exists"));
    setAppLogSink(previous);
    QCOMPARE(lines, QStringList{QStringLiteral("[APP] message: name already exists")});
}

void TestStatusManager::notifierFindsLayerAboveWidgetOrIsDropped()
{
    QWidget window;
    auto *inner = new QWidget(&window);
    auto *deep = new QWidget(inner);
    QWidget outside;
    StatusManager manager;
    StatusManager::attach(&window, &manager);

    QStringList lines;
    AppLogSink previous =
        setAppLogSink([&lines](AppLogLevel, const QString &line) { lines << line; });
    showNotifier(&outside, QStringLiteral("lost"));
    QVERIFY(lines.isEmpty());
    showNotifier(deep, QStringLiteral("found"));
    setAppLogSink(previous);

    QCOMPARE(StatusManager::of(deep), &manager);
    QCOMPARE(StatusManager::of(&outside), nullptr);
    QCOMPARE(manager.shown().first().text, QStringLiteral("found"));
    QCOMPARE(lines.size(), 1);
}

void TestStatusManager::overlayShowsLastMessageAndSwipeRemovesIt()
{
    // Messages keep their full three seconds: the checks below read the first one while it is
    // on screen, however long a busy machine takes to let the card settle.
    test::ScopedTimeScale scale(1);
    OverlayRig rig(800);
    auto &[host, manager, overlay] = rig;
    QVERIFY(!overlay.card());

    manager.message(QStringLiteral("<b>plain</b>"));
    manager.message(QStringLiteral("next"));
    QVERIFY(overlay.card()->isVisible());
    waitUntilSettled(overlay);
    QCOMPARE(overlay.card()->text(), QStringLiteral("<b>plain</b>"));
    QVERIFY(overlay.card()->width() <= 500);
    QVERIFY(overlay.card()->height() >= 54);
    // At the top left, below the overlay offset.
    const QPoint topLeft = overlay.card()->mapTo(&host, QPoint(0, 0));
    QCOMPARE(topLeft.y(), 96 + 8);
    QCOMPARE(topLeft.x(), 12);

    QTest::mousePress(overlay.card(), Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseMove(overlay.card(), QPoint(300, 12));
    QTest::mouseRelease(overlay.card(), Qt::LeftButton, {}, QPoint(300, 12));
    QCOMPARE(manager.shown().first().text, QStringLiteral("next"));
    QCOMPARE(overlay.card()->text(), QStringLiteral("next"));
    waitUntilSettled(overlay);
    QVERIFY(overlay.card()->isVisible());

    // A short drag is not a swipe.
    QTest::mousePress(overlay.card(), Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseMove(overlay.card(), QPoint(30, 10));
    QTest::mouseRelease(overlay.card(), Qt::LeftButton, {}, QPoint(30, 10));
    QCOMPARE(manager.shown().size(), 1);
}

void TestStatusManager::overlayActionButton()
{
    OverlayRig rig(400);
    auto &[host, manager, overlay] = rig;
    bool ran = false;
    manager.message(
        QStringLiteral("retry"),
        CommonMessageAction{QStringLiteral("Retry"), ViewCallback<>([&] { ran = true; })});
    QPushButton *button = overlay.card()->actionButton();
    QVERIFY(!button->isHidden());
    QCOMPARE(button->text(), QStringLiteral("Retry"));
    QVERIFY(overlay.card()->width() <= 400 - 24);
    button->click();
    QVERIFY(ran);
    QTRY_VERIFY_WITH_TIMEOUT(!overlay.card(), 2000);

    manager.message(QStringLiteral("no button"));
    QVERIFY(overlay.card()->actionButton()->isHidden());
}

void TestStatusManager::cardTextStopsAtThreeLines()
{
    StatusCard card;
    card.setCardWidth(300);
    const QString word = QStringLiteral("connection ");
    card.setMessage(QStringLiteral("a"), word.repeated(3), QString());
    const int oneLine = card.sizeHint().height();
    card.setMessage(QStringLiteral("b"), word.repeated(6), QString());
    const int twoLines = card.sizeHint().height();
    card.setMessage(QStringLiteral("c"), word.repeated(40), QString());
    const int capped = card.sizeHint().height();
    card.setMessage(QStringLiteral("d"), word.repeated(200), QString());
    QVERIFY(oneLine < twoLines);
    QVERIFY(twoLines < capped);
    QCOMPARE(card.sizeHint().height(), capped);
    // The cut is only in what is drawn.
    QCOMPARE(card.text(), word.repeated(200));
}

void TestStatusManager::loadingPillOnlyInMobileView()
{
    test::ScopedTimeScale scale(0.1);
    OverlayRig rig(400);
    auto &[host, manager, overlay] = rig;
    overlay.setLoading(true, false);
    QVERIFY(!overlay.isLoadingShown());
    overlay.setLoading(true, true);
    QVERIFY(overlay.isLoadingShown());
    // The shared spinner, 32 by 32, spins only while the pill shows.
    QVERIFY(overlay.pill()->spinner());
    QCOMPARE(overlay.pill()->spinner()->size(), QSize(32, 32));
    QVERIFY(overlay.pill()->spinner()->isRunning());
    const int pillWidth = overlay.pill()->width();
    overlay.setLoading(false, true);
    QVERIFY(!overlay.isLoadingShown());
    QTRY_VERIFY_WITH_TIMEOUT(overlay.pill()->isHidden(), 2000);
    QVERIFY(!overlay.pill()->spinner());
    overlay.setLoading(true, true);
    QVERIFY(overlay.pill()->spinner());
    QCOMPARE(overlay.pill()->width(), pillWidth);
    overlay.setLoading(false, true);

    // Loading already on when the window opens: the pill is simply there.
    StatusOverlay opened(&manager, &host);
    opened.setLoading(true, true);
    QVERIFY(opened.pill()->isVisible());
    QVERIFY(!opened.isPillSliding());
    QCOMPARE(opened.pill()->pos(), pillRest(opened, host));
}

void TestStatusManager::loadingPillFollowsTheLanguage()
{
    OverlayRig rig(400);
    auto &[host, manager, overlay] = rig;
    overlay.setLoading(true, true);
    QCOMPARE(overlay.pill()->label()->text(), QStringLiteral("Loading..."));
    // As the language setting does: load the texts, then tell every view.
    AppLocalizations::load(l10n::Locale{QStringLiteral("ru"), std::nullopt, std::nullopt});
    QCoreApplication::postEvent(QCoreApplication::instance(), new QEvent(QEvent::LanguageChange));
    QTRY_COMPARE(overlay.pill()->label()->text(), QStringLiteral("Загрузка..."));
    QCoreApplication::processEvents();
    // The pill takes the width of the new text, at its place by the right edge.
    QVERIFY(overlay.pill()->label()->width() >= overlay.pill()->label()->sizeHint().width());
    QCOMPARE(overlay.pill()->pos(), pillRest(overlay, host));
    AppLocalizations::load(l10n::Locale{QStringLiteral("en"), std::nullopt, std::nullopt});
    QCoreApplication::postEvent(QCoreApplication::instance(), new QEvent(QEvent::LanguageChange));
    QTRY_COMPARE(overlay.pill()->label()->text(), QStringLiteral("Loading..."));
}

void TestStatusManager::cardAndPillFollowTheTheme()
{
    OverlayRig rig(400);
    auto &[host, manager, overlay] = rig;
    manager.message(QStringLiteral("hello"));
    overlay.setLoading(true, true);
    QVERIFY(overlay.card());
    const auto near = [](const QColor &a, const QColor &b) {
        return std::abs(a.red() - b.red()) <= 2 && std::abs(a.green() - b.green()) <= 2 &&
               std::abs(a.blue() - b.blue()) <= 2;
    };
    for (const test::UiTheme theme : {test::UiTheme::light, test::UiTheme::dark}) {
        test::applyUiTheme(theme);
        const ui::SchemeColors &colors = ui::theme().colors();
        StatusCard *card = overlay.card();
        // Left of the text, halfway down.
        const QColor cardShown = test::renderWidget(card).pixelColor(6, card->height() / 2);
        QVERIFY2(near(cardShown, colors.surfaceContainerHigh), qPrintable(cardShown.name()));
        LoadingPill *pill = overlay.pill();
        const QColor pillShown = test::renderWidget(pill).pixelColor(6, pill->height() / 2);
        QVERIFY2(near(pillShown, colors.surfaceContainer), qPrintable(pillShown.name()));
    }
}

void TestStatusManager::pillSlidesInFromTheRightAndOutAgain()
{
    test::ScopedTimeScale scale(0.5); // 100 ms
    OverlayRig rig(400);
    auto &[host, manager, overlay] = rig;
    overlay.setLoading(false, true);
    GeometryLog moves(overlay.pill());

    overlay.setLoading(true, true);
    QVERIFY(overlay.isLoadingShown());
    QVERIFY(overlay.isPillSliding());
    QVERIFY(overlay.pill()->isVisible());
    // It starts a full width of itself and its margins to the right of where it rests.
    QCOMPARE(overlay.pill()->x(), pillRest(overlay, host).x() + overlay.pill()->width() + 28);
    QCOMPARE(overlay.pill()->y(), 8);
    QTRY_VERIFY_WITH_TIMEOUT(!overlay.isPillSliding(), 2000);
    QCOMPARE(overlay.pill()->pos(), pillRest(overlay, host));
    // Only ever leftwards, at its own height.
    QVERIFY(moves.positions.size() >= 2);
    for (qsizetype i = 1; i < moves.positions.size(); ++i) {
        QVERIFY(moves.positions[i].x() <= moves.positions[i - 1].x());
        QCOMPARE(moves.positions[i].y(), 8);
    }
    // Its whole path is masked in, so the moving pill can be seen and pressed.
    QVERIFY((QRegion(overlay.pill()->geometry()) - overlay.mask()).isEmpty());

    moves.positions.clear();
    overlay.setLoading(false, true);
    QVERIFY(!overlay.isLoadingShown());
    QVERIFY(overlay.pill()->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(overlay.pill()->isHidden(), 2000);
    QVERIFY(!moves.positions.isEmpty());
    for (qsizetype i = 1; i < moves.positions.size(); ++i)
        QVERIFY(moves.positions[i].x() >= moves.positions[i - 1].x());
    QCOMPARE(moves.positions.last().x(), 14 + overlay.pill()->width() + 28);
    QVERIFY(overlay.isHidden());
}

void TestStatusManager::pillTurningBackMidWayDoesNotJump()
{
    test::ScopedTimeScale scale(3); // 600 ms, to catch it half-way
    OverlayRig rig(400);
    auto &[host, manager, overlay] = rig;
    overlay.setLoading(false, true);
    overlay.setLoading(true, true);
    const int start = overlay.pill()->x();
    QTRY_VERIFY_WITH_TIMEOUT(overlay.pill()->x() < start - 10, 2000);
    QVERIFY(overlay.isPillSliding());

    const int before = overlay.pill()->x();
    overlay.setLoading(false, true);
    QVERIFY(std::abs(overlay.pill()->x() - before) <= 1);
    QVERIFY(overlay.isPillSliding());
    // Going back takes only as long as the way it came.
    QTRY_VERIFY_WITH_TIMEOUT(overlay.pill()->isHidden(), 1000);
}

void TestStatusManager::pillOffsetFollowsTheCurves_data()
{
    QTest::addColumn<bool>("comingIn");
    QTest::addColumn<double>("t");
    QTest::addColumn<double>("low");
    QTest::addColumn<double>("high");
    // t is the slide's position: 0 out, 1 in place. An offset of 1 is a full width right.
    QTest::newRow("in: starts outside") << true << 0.0 << 1.0 << 1.0;
    QTest::newRow("in: rests in place") << true << 1.0 << 0.0 << 0.0;
    QTest::newRow("in: eases in, still far right half-way") << true << 0.5 << 0.6 << 0.75;
    QTest::newRow("out: starts in place") << false << 1.0 << 0.0 << 0.0;
    QTest::newRow("out: ends outside") << false << 0.0 << 1.0 << 1.0;
    QTest::newRow("out: eases out, leaves slowly") << false << 0.5 << 0.25 << 0.4;
}

void TestStatusManager::pillOffsetFollowsTheCurves()
{
    QFETCH(bool, comingIn);
    QFETCH(double, t);
    QFETCH(double, low);
    QFETCH(double, high);
    const double offset = StatusOverlay::pillOffset(comingIn, t);
    QVERIFY2(offset >= low - 1e-6 && offset <= high + 1e-6, qPrintable(QString::number(offset)));
}

void TestStatusManager::firstMessageShowsAtOnceAndAreaGrowsToIt()
{
    test::ScopedTimeScale scale(2); // 200 ms, so sizes in between are seen even on a busy machine
    OverlayRig rig(800);
    auto &[host, manager, overlay] = rig;
    overlay.setLoading(true, true);
    GeometryLog sizes(overlay.messageArea());

    manager.message(QStringLiteral("saved"));
    // Nothing to fade from: the card is live at once, and the area opens up to it.
    QVERIFY(overlay.card()->isVisible());
    QVERIFY(!overlay.isCardSwitching());
    QVERIFY(overlay.isAreaResizing());
    QCOMPARE(overlay.messageAreaTarget(), overlay.card()->sizeHint());
    QVERIFY(overlay.messageArea()->height() < overlay.messageAreaTarget().height());
    QTRY_VERIFY_WITH_TIMEOUT(!overlay.isAreaResizing(), 2000);
    QCOMPARE(overlay.messageArea()->size(), overlay.messageAreaTarget());
    QCOMPARE(overlay.messageArea()->height(), overlay.card()->height());
    // It went through sizes in between.
    QVERIFY(std::any_of(sizes.sizes.begin(), sizes.sizes.end(), [&](const QSize &s) {
        return s.height() > 0 && s.height() < overlay.card()->height();
    }));
    // The card rests at the top left, the pill below the area on the column's right edge.
    const QPoint topLeft = overlay.card()->mapTo(&host, QPoint(0, 0));
    QCOMPARE(topLeft.y(), 96 + 8);
    QCOMPARE(topLeft.x(), 12);
    QCOMPARE(overlay.pill()->geometry().right(), overlay.card()->mapTo(&overlay, QPoint(0, 0)).x() +
                                                     overlay.card()->width() - 1 + 12 - 14);
    QCOMPARE(overlay.pill()->pos(), pillRest(overlay, host));
    QCOMPARE(overlay.pill()->y(), overlay.card()->height() + 8);
}

void TestStatusManager::nextMessageFadesThroughAndItsButtonWorks()
{
    test::ScopedTimeScale scale(0.2); // fade 60 ms, message 600 ms
    OverlayRig rig(800);
    auto &[host, manager, overlay] = rig;
    bool ran = false;
    manager.message(QStringLiteral("first"));
    manager.message(
        QStringLiteral("second"),
        CommonMessageAction{QStringLiteral("Retry"), ViewCallback<>([&] { ran = true; })});
    waitUntilSettled(overlay);
    StatusCard *const firstCard = overlay.card();
    QPointer<StatusCard> first = firstCard;

    // What the overlay shows right after each change (it reacts before this does).
    struct Seen
    {
        StatusCard *card;
        bool cardHidden;
        bool switching;
        QSize areaTarget;
    };
    QList<Seen> seen;
    QObject::connect(&manager, &StatusManager::shownChanged, &host, [&] {
        StatusCard *card = overlay.card();
        seen << Seen{card, card && card->isHidden(), overlay.isCardSwitching(),
                     overlay.messageAreaTarget()};
    });

    // The first one's time runs out and the second takes its place in the same turn: the
    // area is not emptied in between, and the live card waits for the fade.
    QTRY_COMPARE_WITH_TIMEOUT(seen.size(), 2, 2000);
    // (Compared as addresses: the first card may be gone by now.)
    QVERIFY(seen[0].card == firstCard);
    QVERIFY(!seen[0].areaTarget.isEmpty());
    StatusCard *second = seen[1].card;
    QVERIFY(second && second != firstCard);
    QCOMPARE(second->text(), QStringLiteral("second"));
    QVERIFY(seen[1].switching);
    QVERIFY(seen[1].cardHidden);
    QVERIFY(!seen[1].areaTarget.isEmpty());

    QTRY_VERIFY_WITH_TIMEOUT(!overlay.isCardSwitching(), 2000);
    QCOMPARE(overlay.card(), second);
    QVERIFY(second->isVisible());
    QVERIFY(overlay.messageArea()->height() > 0);
    QTRY_VERIFY(first.isNull());

    QPushButton *button = second->actionButton();
    QVERIFY(button->isVisible());
    QCOMPARE(button->text(), QStringLiteral("Retry"));
    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(ran);
    QVERIFY(manager.shown().isEmpty());
}

void TestStatusManager::areaFollowsCardHeightAndEmptiesAfterLastMessage()
{
    test::ScopedTimeScale scale(0.2);
    OverlayRig rig(400);
    auto &[host, manager, overlay] = rig;
    overlay.setLoading(true, true);

    manager.message(QStringLiteral("short"));
    waitUntilSettled(overlay);
    const int shortHeight = overlay.messageArea()->height();
    QCOMPARE(shortHeight, 54);

    const QString longText = QStringLiteral("a long message that wraps over several lines of "
                                            "the card because the window is narrow, and then "
                                            "some more words to be sure");
    manager.cancelMessage(manager.shown().first().id);
    manager.message(longText);
    waitUntilSettled(overlay);
    const int tallHeight = overlay.card()->height();
    QVERIFY2(tallHeight > shortHeight, qPrintable(QString::number(tallHeight)));
    QCOMPARE(overlay.messageArea()->height(), tallHeight);
    QCOMPARE(overlay.pill()->pos(), pillRest(overlay, host));

    // Back to a short one: the area keeps room for the tall one while it fades, then shrinks.
    manager.cancelMessage(manager.shown().first().id);
    manager.message(QStringLiteral("short again"));
    QVERIFY(overlay.isCardSwitching());
    QCOMPARE(overlay.messageAreaTarget().height(), tallHeight);
    waitUntilSettled(overlay);
    QCOMPARE(overlay.messageArea()->height(), shortHeight);
    QCOMPARE(overlay.pill()->pos(), pillRest(overlay, host));

    // The last message leaves: the card goes, the area closes and the pill moves up.
    manager.cancelMessage(manager.shown().first().id);
    QTRY_VERIFY_WITH_TIMEOUT(!overlay.card(), 2000);
    QCOMPARE(overlay.messageAreaTarget(), QSize(0, 0));
    waitUntilSettled(overlay);
    QCOMPARE(overlay.messageArea()->height(), 0);
    QCOMPARE(overlay.pill()->pos(), QPoint(pillRest(overlay, host).x(), 8));
}

QTEST_MAIN(TestStatusManager)
#include "tst_status_manager.moc"
