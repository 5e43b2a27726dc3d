/*
 * Checks the spring simulation and the spring animation built on it. For several springs it
 * verifies that the simulation from 0 to 1 settles within ten seconds at position 1 with no speed,
 * that it reaches 1 only at settleTime, and whether it overshoots. It also bounds the thumb
 * spring's settling time and checks that a sped-up animation lands exactly on its target.
 */
#include <QSignalSpy>
#include <QTest>

#include "support/test_support.h"
#include "ui/widgets/spring_simulation.h"

using namespace ovra;
using namespace ovra::ui;

Q_DECLARE_METATYPE(ovra::ui::SpringDescription)

class TestSpringSimulation : public QObject
{
    Q_OBJECT

private slots:
    void settles_data()
    {
        QTest::addColumn<SpringDescription>("spring");
        QTest::addColumn<bool>("overshoots");
        QTest::newRow("thumb") << springs::kThumb << false;
        QTest::newRow("critical") << SpringDescription{1, 100, 20} << false;
        QTest::newRow("over-damped") << SpringDescription{1, 100, 40} << false;
        QTest::newRow("drop") << springs::kDrop << true;
    }

    void settles()
    {
        QFETCH(SpringDescription, spring);
        QFETCH(bool, overshoots);
        const SpringSimulation sim(spring, 0, 1);
        const double settle = sim.settleTime();
        QVERIFY(settle > 0 && settle < 10);
        // At settleTime the position is within 0.001 of the target and the speed within 0.001 of
        // zero.
        QVERIFY(std::abs(sim.x(settle) - 1) < 1e-3);
        QVERIFY(std::abs(sim.dx(settle)) < 1e-3);
        // Two milliseconds earlier it is not done yet, so settleTime is the first done time.
        QVERIFY(!sim.isDone(settle - 0.002));
        double highest = 0;
        // Sampling every 0.5 ms up to a second past settling finds the highest point.
        for (double t = 0; t <= settle + 1; t += 0.0005)
            highest = std::max(highest, sim.x(t));
        QCOMPARE(highest > 1.0, overshoots);
        QCOMPARE(sim.x(0), 0.0);
    }

    void thumbSpringSettlesInAboutHalfASecond()
    {
        const double settle = SpringSimulation(springs::kThumb, 0, 1).settleTime();
        QVERIFY2(settle > 0.3 && settle < 0.8, qPrintable(QString::number(settle)));
    }

    void animationLandsOnItsTarget()
    {
        test::ScopedTimeScale fast(0.05);
        SpringAnimation animation(springs::kThumb);
        QSignalSpy finished(&animation, &QAbstractAnimation::finished);
        animation.animate(1.0, 0.95);
        QVERIFY(animation.isRunning());
        QTRY_COMPARE(finished.size(), 1);
        QCOMPARE(animation.value(), 0.95);
        // Start and target are equal, so no animation runs and the value is set at once.
        animation.animate(0.5, 0.5); // nothing to move
        QVERIFY(!animation.isRunning());
        QCOMPARE(animation.value(), 0.5);
    }
};

QTEST_MAIN(TestSpringSimulation)
#include "tst_spring_simulation.moc"
