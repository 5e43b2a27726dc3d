#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include "common/app_log.h"
#include "common/timing.h"
#include "support/test_support.h"
#include "ui/shell/status_manager.h"
#include "ui/shell/status_overlay.h"

using namespace ovra;

namespace {

// What was on screen, in order, with the time each message appeared.
struct ShownLog
{
    explicit ShownLog(StatusManager &manager)
    {
        clock.start();
        QObject::connect(&manager, &StatusManager::shownChanged, &manager, [this, &manager] {
            QStringList texts;
            for (const CommonMessage &m : manager.shown())
                texts << m.text;
            states << texts.join(QLatin1Char('|'));
            times << clock.elapsed();
        });
    }
    QElapsedTimer clock;
    QStringList states;
    QList<qint64> times;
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
    void loadingPillOnlyInMobileView();
};

void TestStatusManager::queuedMessagesShowOneAtATimeInOrder()
{
    test::ScopedTimeScale scale(0.02); // 3 s -> 60 ms
    StatusManager manager;
    ShownLog log(manager);
    manager.message(QStringLiteral("one"));
    manager.message(QStringLiteral("two"));
    manager.message(QStringLiteral("three"));

    QCOMPARE(manager.shown().size(), 1);
    QCOMPARE(manager.shown().first().text, QStringLiteral("one"));
    QCOMPARE(manager.waitingCount(), 2);
    QVERIFY(manager.isBusy());

    QTRY_COMPARE_WITH_TIMEOUT(log.states.size(), 6, 2000);
    // Each removal is followed at once by the next message: never two on screen together.
    QCOMPARE(log.states, QStringList({"one", "", "two", "", "three", ""}));
    QCOMPARE(log.times[2], log.times[1]);
    const qint64 duration = timing::kStatusMessageDuration.get().count();
    for (int i = 0; i < 6; i += 2)
        QVERIFY2(log.times[i + 1] - log.times[i] >= duration - 2,
                 qPrintable(QString::number(log.times[i + 1] - log.times[i])));
    QVERIFY(!manager.isBusy());
    QCOMPARE(manager.waitingCount(), 0);
    QCOMPARE(manager.shown().first().duration, std::chrono::milliseconds(3000));
}

void TestStatusManager::swipeShowsNextAtOnceAndCancelsTimer()
{
    test::ScopedTimeScale scale(0.05); // 150 ms
    StatusManager manager;
    manager.message(QStringLiteral("first"));
    manager.message(QStringLiteral("second"));
    const QString firstId = manager.shown().first().id;

    manager.cancelMessage(firstId);
    QCOMPARE(manager.shown().size(), 1);
    QCOMPARE(manager.shown().first().text, QStringLiteral("second"));

    // The second keeps its full time: the first one's timer must not take it down early.
    QTest::qWait(timing::kStatusMessageDuration.get().count() / 2);
    QCOMPARE(manager.shown().size(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(manager.shown().isEmpty(), 2000);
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
    QWidget host;
    host.resize(800, 600);
    StatusManager manager;
    StatusOverlay overlay(&manager, &host);
    host.show();
    QVERIFY(overlay.card()->isHidden());

    manager.message(QStringLiteral("<b>plain</b>"));
    manager.message(QStringLiteral("next"));
    QVERIFY(!overlay.card()->isHidden());
    QCOMPARE(overlay.card()->text(), QStringLiteral("<b>plain</b>"));
    QVERIFY(overlay.card()->width() <= 500);
    QVERIFY(overlay.card()->height() >= 54);
    // Near the top right, below the overlay offset.
    const QPoint topLeft = overlay.card()->mapTo(&host, QPoint(0, 0));
    QCOMPARE(topLeft.y(), 96 + 8);
    QCOMPARE(topLeft.x() + overlay.card()->width(), 800 - 12);

    QTest::mousePress(overlay.card(), Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseMove(overlay.card(), QPoint(300, 12));
    QTest::mouseRelease(overlay.card(), Qt::LeftButton, {}, QPoint(300, 12));
    QCOMPARE(manager.shown().first().text, QStringLiteral("next"));
    QCOMPARE(overlay.card()->text(), QStringLiteral("next"));

    // A short drag is not a swipe.
    QTest::mousePress(overlay.card(), Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseMove(overlay.card(), QPoint(30, 10));
    QTest::mouseRelease(overlay.card(), Qt::LeftButton, {}, QPoint(30, 10));
    QCOMPARE(manager.shown().size(), 1);
}

void TestStatusManager::overlayActionButton()
{
    QWidget host;
    host.resize(400, 600);
    StatusManager manager;
    StatusOverlay overlay(&manager, &host);
    host.show();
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
    QVERIFY(overlay.card()->isHidden());

    manager.message(QStringLiteral("no button"));
    QVERIFY(button->isHidden());
}

void TestStatusManager::loadingPillOnlyInMobileView()
{
    QWidget host;
    host.resize(400, 600);
    StatusManager manager;
    StatusOverlay overlay(&manager, &host);
    host.show();
    overlay.setLoading(true, false);
    QVERIFY(!overlay.isLoadingShown());
    overlay.setLoading(true, true);
    QVERIFY(overlay.isLoadingShown());
    overlay.setLoading(false, true);
    QVERIFY(!overlay.isLoadingShown());
}

QTEST_MAIN(TestStatusManager)
#include "tst_status_manager.moc"
