/*
 * Tests the Palette colour wheel bound to a ColorValue: its geometry from the widget size, which
 * zone (hue ring, shade square or none) a point falls in, and how presses and drags set hue,
 * saturation and value. The send helper posts mouse events at offsets from the wheel centre, so
 * cases can sit exactly on a radius or an edge. The zone chosen at press decides what later moves
 * change, even after they leave that zone. Alpha, outside writes, grey input and how often the
 * ring is painted are checked too.
 */
#include <cmath>
#include <numbers>

#include <QMouseEvent>
#include <QTest>

#include "support/ui_test_support.h"
#include "ui/widgets/color_value.h"
#include "ui/widgets/palette.h"
#include "ui/widgets/theme.h"

using namespace ovra;
using namespace ovra::ui;

namespace {

// Mouse events at exact (fractional) positions relative to the wheel's centre.
void send(Palette &palette, QEvent::Type type, QPointF fromCentre)
{
    const QPointF local = palette.centre() + fromCentre;
    // Press and move report the left button held; a release reports none, as a real mouse does.
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton
                                                                        : Qt::LeftButton;
    QMouseEvent event(type, local, palette.mapToGlobal(local), Qt::LeftButton, buttons,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(&palette, &event);
}

const double kSqrt2 = std::numbers::sqrt2;

} // namespace

class TestPalette : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { test::applyUiTheme(test::UiTheme::light); }

    void geometry()
    {
        ColorValue color(Qt::red);
        Palette palette(&color);
        palette.resize(400, 250); // the shorter side decides
        // 250 is the shorter side, so the centre is (200, 125), the ring's track sits at 115 and
        // its inner edge at 105; the square's corners lie 97 from the centre, hence a half side of
        // 97/√2.
        QCOMPARE(palette.centre(), QPointF(200, 125));
        QCOMPARE(palette.trackRadius(), 115.0);
        QCOMPARE(palette.innerRadius(), 105.0);
        QCOMPARE(palette.halfSide(), 97 / kSqrt2);
        QCOMPARE(Palette::vectorToHue({0, 1}), 90.0); // down is 90°, clockwise
        // With a y of -0.0 the angle must come out as 180, not −180.
        QCOMPARE(Palette::vectorToHue({-1, -0.0}), 180.0);
        QCOMPARE(Palette::vectorToHue({0, -1}), 270.0);
    }

    void press_data()
    {
        const double h = 97 / kSqrt2;
        QTest::addColumn<QPointF>("at");
        QTest::addColumn<bool>("changes");
        // At 250 by 250 the centre is (125, 125): the ring spans distances 105 to 125, the
        // square's half side is 97/√2 (about 68.6), and the diagonal point at distance 100 lies in
        // the gap between them.
        QTest::newRow("ring inner edge") << QPointF(0, 105) << true;
        QTest::newRow("ring outer edge") << QPointF(-125, 0) << true;
        QTest::newRow("outside the ring") << QPointF(0, 125.5) << false;
        QTest::newRow("between ring and square") << QPointF(100 / kSqrt2, 100 / kSqrt2) << false;
        QTest::newRow("inside the square") << QPointF(h - 1, 0) << true;
        QTest::newRow("just outside the square") << QPointF(h + 1, 0) << false;
    }

    void press()
    {
        QFETCH(QPointF, at);
        QFETCH(bool, changes);
        // A mid HSV colour, so a hit in either zone moves some component.
        ColorValue color(QColor::fromHsvF(0.1, 0.5, 0.5));
        const QColor before = color.value();
        Palette palette(&color);
        palette.resize(250, 250);
        send(palette, QEvent::MouseButtonPress, at);
        QCOMPARE(color.value() != before, changes);
        send(palette, QEvent::MouseButtonRelease, at);
    }

    void zonesAtTheEdges_data()
    {
        const double h = 97 / kSqrt2;
        QTest::addColumn<QPointF>("at");
        QTest::addColumn<int>("zone");
        const int none = int(Palette::Zone::none), square = int(Palette::Zone::square),
                  ring = int(Palette::Zone::ring);
        // Both ring radii count as ring, but a point exactly on the square's edge does not: the
        // square excludes its boundary.
        QTest::newRow("ring inner edge") << QPointF(105, 0) << ring;
        QTest::newRow("ring outer edge") << QPointF(0, -125) << ring;
        QTest::newRow("beyond the ring") << QPointF(0, 125.001) << none;
        QTest::newRow("square's right edge") << QPointF(h, 0) << none;
        QTest::newRow("square's top edge") << QPointF(0, -h) << none;
        QTest::newRow("square's corner inside") << QPointF(h * 0.999, -h * 0.999) << square;
        QTest::newRow("centre") << QPointF(0, 0) << square;
    }

    void zonesAtTheEdges()
    {
        QFETCH(QPointF, at);
        QFETCH(int, zone);
        ColorValue color(Qt::red);
        Palette palette(&color);
        palette.resize(250, 250);
        QCOMPARE(int(palette.zoneAt(at)), zone);
    }

    void dragFromSquareClampsShade()
    {
        ColorValue color(QColor::fromHsvF(0.0, 0.5, 0.5));
        Palette palette(&color);
        palette.resize(250, 250);
        // A press at the centre maps to the square's middle, saturation 0.5.
        send(palette, QEvent::MouseButtonPress, {0, 0});
        QCOMPARE(palette.saturation(), 0.5);
        send(palette, QEvent::MouseMove, {200, -200}); // past the ring
        // Beyond the top-right corner saturation and value both clamp to 1 while the hue stays
        // put; beyond the bottom-left both clamp to 0, so saturation grows rightwards and value
        // upwards.
        QCOMPARE(palette.saturation(), 1.0);
        QCOMPARE(palette.value(), 1.0);
        QCOMPARE(palette.hue(), 0.0);
        send(palette, QEvent::MouseMove, {-300, 300});
        QCOMPARE(palette.saturation(), 0.0);
        QCOMPARE(palette.value(), 0.0);
        send(palette, QEvent::MouseButtonRelease, {-300, 300});
    }

    void dragFromRingFollowsTheAngleOnly()
    {
        ColorValue color(QColor::fromHsvF(0.0, 0.8, 0.8));
        Palette palette(&color);
        palette.resize(250, 250);
        send(palette, QEvent::MouseButtonPress, {110, 0});
        QCOMPARE(palette.hue(), 0.0);
        send(palette, QEvent::MouseMove, {0, 10}); // through the centre, inside the square
        QCOMPARE(palette.hue(), 90.0);
        // Only the hue moved: the saturation stays at its start value of 0.8.
        QVERIFY(std::abs(palette.saturation() - 0.8) < 1e-3);
        send(palette, QEvent::MouseMove, {-10, 0});
        QCOMPARE(palette.hue(), 180.0);
        send(palette, QEvent::MouseButtonRelease, {-10, 0});
        QCOMPARE(color.value().hsvHue(), 180);
    }

    void keepsAlphaAndIgnoresOutsideWrites()
    {
        QColor start = QColor::fromHsvF(0.25, 1, 1);
        start.setAlpha(128);
        ColorValue color(start);
        Palette palette(&color);
        palette.resize(250, 250);
        send(palette, QEvent::MouseButtonPress, {0, 0});
        QCOMPARE(color.value().alpha(), 128);
        send(palette, QEvent::MouseButtonRelease, {0, 0});

        color.setValue(Qt::blue); // someone else writes: the thumbs stay
        // Hue 0.25 of a turn is 90°, and it stays 90 although blue would be 240.
        QCOMPARE(palette.hue(), 90.0);
    }

    void greyStartsAtHueZero()
    {
        // Qt reports no hue for grey (hsvHue is -1), and the palette starts from 0 instead.
        ColorValue color(QColor(128, 128, 128));
        Palette palette(&color);
        QCOMPARE(palette.hue(), 0.0);
        QCOMPARE(palette.saturation(), 0.0);
    }

    void ringIsDrawnOncePerSize()
    {
        ColorValue color(Qt::red);
        Palette palette(&color);
        palette.resize(250, 250);
        OVRA_VERIFY_RENDERS(&palette);
        send(palette, QEvent::MouseButtonPress, {0, 0});
        send(palette, QEvent::MouseMove, {20, 20});
        (void)test::renderWidget(&palette);
        // The ring was painted once for the first render; the drag and the second render reused
        // it, and only the resize forces a new paint.
        QCOMPARE(palette.ringPaints(), 1);
        palette.resize(200, 200);
        (void)test::renderWidget(&palette);
        QCOMPARE(palette.ringPaints(), 2);
    }
};

QTEST_MAIN(TestPalette)
#include "tst_palette.moc"
