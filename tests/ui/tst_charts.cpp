/*
 * Tests the chart helpers and widgets: line_chart normalisation, the smoothed path, decimation of
 * dense data, interpolation between point sets, and the painter's handling of degenerate boxes. It
 * then covers change detection and animation in LineChart and DonutChart, donut slice
 * interpolation, and ring geometry. Pure functions are compared by value, while painters draw into
 * QImage buffers whose curve, fill or pixels are inspected. Animated cases shrink time with
 * ScopedTimeScale and poll with QTRY_VERIFY until the animation has finished.
 */
#include <cmath>
#include <limits>
#include <numbers>

#include <QPainter>
#include <QTest>

#include "support/test_support.h"
#include "support/ui_test_support.h"
#include "ui/widgets/donut_chart.h"
#include "ui/widgets/line_chart.h"
#include "ui/widgets/theme.h"

using namespace ovra;
using namespace ovra::ui;

// Registers the point list so it can serve as a QTest data column.
Q_DECLARE_METATYPE(QList<ovra::ui::Point>)

namespace {
// Non-finite inputs for the normalisation and donut tests.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
} // namespace

class TestCharts : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { test::applyUiTheme(test::UiTheme::light); }

    void normalise_data()
    {
        QTest::addColumn<QList<Point>>("points");
        QTest::addColumn<QList<Point>>("normalised");
        // renderPoints maps x and y each onto 0..1 over the range of the finite points. With
        // negative values, y runs from -10 to 10, so 10 becomes 1 and 0 becomes 0.5, while x 0..2
        // becomes 0, 0.5, 1. A zero range, as in a flat line or a single point, gives 0.
        QTest::newRow("empty") << QList<Point>{} << QList<Point>{};
        QTest::newRow("single point") << QList<Point>{{5, 7}} << QList<Point>{{0, 0}};
        QTest::newRow("flat line") << QList<Point>{{0, 3}, {1, 3}, {2, 3}}
                                   << QList<Point>{{0, 0}, {0.5, 0}, {1, 0}};
        QTest::newRow("negative values") << QList<Point>{{0, -10}, {1, 10}, {2, 0}}
                                         << QList<Point>{{0, 0}, {0.5, 1}, {1, 0.5}};
        // A point with a non-finite x or y is dropped before the ranges are taken. That leaves
        // (0,0) and (3,4), which map to (0,0) and (1,1).
        QTest::newRow("not finite left out")
            << QList<Point>{{0, 0}, {1, kNaN}, {2, kInf}, {3, 4}, {-kInf, 1}}
            << QList<Point>{{0, 0}, {1, 1}};
    }

    void normalise()
    {
        QFETCH(QList<Point>, points);
        QFETCH(QList<Point>, normalised);
        QCOMPARE(line_chart::renderPoints(points), normalised);
    }

    void pathPassesThroughMidpoints()
    {
        // Two points give a move and a line. y is flipped, so (1,1) lands at the top right,
        // (100,0), of a 100x50 box.
        const QPainterPath two = line_chart::path({{0, 0}, {1, 1}}, QSizeF(100, 50));
        QCOMPARE(two.elementCount(), 2);
        QCOMPARE(QPointF(two.elementAt(1)), QPointF(100, 0));

        const QPainterPath three = line_chart::path({{0, 0}, {0.5, 1}, {1, 0}}, QSizeF(100, 50));
        // move, one curve (Qt keeps a quadratic as a cubic: two controls and the end), line
        QCOMPARE(three.elementCount(), 1 + 3 + 1);
        // (0,0) maps to (0,50): x is multiplied by the width, and y becomes (1 - y) times the
        // height.
        QCOMPARE(QPointF(three.elementAt(0)), QPointF(0, 50));
        QCOMPARE(QPointF(three.elementAt(3)), QPointF(75, 25)); // midpoint of points 1 and 2
        QCOMPARE(QPointF(three.elementAt(4)), QPointF(100, 50));
        // The curve bends toward point 1 (the control) without reaching it.
        QVERIFY(three.pointAtPercent(0.3).y() < 50 && three.boundingRect().top() > 0);
    }

    // Far more points than pixels: the drawn line keeps every column's extremes and both ends.
    void densePointsKeepTheirShape()
    {
        // 10000 samples of a sine, with a spike of +5 at i = 4321 that becomes the maximum after
        // normalisation.
        QList<Point> raw;
        for (int i = 0; i < 10000; ++i)
            raw.push_back({double(i), std::sin(i / 50.0) + (i == 4321 ? 5.0 : 0.0)});
        const QList<Point> points = line_chart::renderPoints(raw);
        const QPolygonF line = line_chart::decimated(points, QSizeF(100, 50));
        // At most two points for each of the 101 columns from 0 to 100, plus both ends: 2 * 101 +
        // 2 = 204.
        QVERIFY(line.size() <= 2 * 101 + 2);
        // The ends keep their exact mapped positions: x times width, (1 - y) times height.
        QCOMPARE(line.first(), QPointF(0, (1 - points.first().y) * 50));
        QCOMPARE(line.last(), QPointF(100, (1 - points.last().y) * 50));
        double top = 1e9;
        for (const QPointF &p : line)
            top = std::min(top, p.y());
        QCOMPARE(top, 0.0); // the single spike survives
        QImage image(120, 60, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        LineChartPainter painter;
        // The painter's own curve, built from the same list passed twice, must also reach y 0.
        painter.paint(p, QSizeF(100, 50), Qt::red, points, points, 1.0);
        QCOMPARE(painter.curve().boundingRect().top(), 0.0);
    }

    // A dense line is drawn as one span per pixel column: it must stay one unbroken line,
    // also where the data jumps or leaves columns out, and keep its spike.
    void denseLineIsUnbroken_data()
    {
        QTest::addColumn<QList<Point>>("raw");
        QList<Point> wave, gap, backwards;
        for (int i = 0; i < 10000; ++i)
            wave.push_back({double(i), std::sin(i / 50.0) + (i == 4321 ? 5.0 : 0.0)});
        // Two dense runs far apart in x, at different heights: the columns between them are
        // crossed by one long piece.
        for (int i = 0; i < 500; ++i)
            gap.push_back({i / 2500.0, 0.0});
        for (int i = 0; i < 500; ++i)
            gap.push_back({0.8 + i / 2500.0, 1.0});
        // x running right to left.
        for (int i = 0; i < 3000; ++i)
            backwards.push_back({double(3000 - i), double(i % 7)});
        QTest::newRow("wave with a spike") << wave;
        QTest::newRow("gap between runs") << gap;
        QTest::newRow("right to left") << backwards;
    }

    void denseLineIsUnbroken()
    {
        QFETCH(QList<Point>, raw);
        const QList<Point> points = line_chart::renderPoints(raw);
        QImage image(100, 50, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            QPainter p(&image);
            LineChartPainter painter;
            painter.paint(p, QSizeF(100, 50), Qt::red, points, points, 1.0);
        }
        // The fill under the line is translucent (alpha 97 at most); the line is opaque (a
        // pixel it fully covers may come out at 254).
        auto opaqueRowsOf = [&image](int x) {
            QList<int> rows;
            for (int y = 0; y < image.height(); ++y)
                if (qAlpha(image.pixel(x, y)) >= 250)
                    rows.push_back(y);
            return rows;
        };
        // Every column must contain at least one opaque pixel.
        for (int x = 0; x < image.width(); ++x)
            QVERIFY2(!opaqueRowsOf(x).isEmpty(), qPrintable(QStringLiteral("column %1").arg(x)));
        // Neighbouring columns touch: no step of the line leaves a hole between them.
        for (int x = 1; x < image.width(); ++x) {
            const QList<int> a = opaqueRowsOf(x - 1), b = opaqueRowsOf(x);
            // The vertical ranges of neighbouring columns overlap or meet within one row, checked
            // in both directions.
            QVERIFY2(a.first() <= b.last() + 1 && b.first() <= a.last() + 1,
                     qPrintable(QStringLiteral("columns %1 and %2").arg(x - 1).arg(x)));
        }
        // Only the wave row has the spike. Sample 4321 of 10000 falls into column 43 of 100.
        if (QTest::currentDataTag() == QByteArray("wave with a spike"))
            QCOMPARE(opaqueRowsOf(43).first(), 0); // the spike's column reaches the top
    }

    void extraPointsAppearAtTheirPlace()
    {
        const QList<Point> out =
            line_chart::interpolate({{0, 0}}, {{1, 1}, {0.5, 0.5}}, 0.5);
        QCOMPARE(out, (QList<Point>{{0.5, 0.5}, {0.5, 0.5}}));
        // An empty new list gives an empty result, whatever the old list holds.
        QVERIFY(line_chart::interpolate({{0, 0}}, {}, 0.3).isEmpty());
    }

    void paintsSinglePointAndSkipsTinyBoxes_data()
    {
        QTest::addColumn<QSizeF>("size");
        QTest::addColumn<bool>("drawn");
        // Only a finite box wider and taller than the stroke is drawn; the other rows expect an
        // empty curve and an empty fill.
        QTest::newRow("normal") << QSizeF(100, 40) << true;
        QTest::newRow("zero") << QSizeF(0, 0) << false;
        QTest::newRow("thinner than the stroke") << QSizeF(100, 1.5) << false;
        QTest::newRow("narrower than the stroke") << QSizeF(1, 40) << false;
        QTest::newRow("not a number") << QSizeF(kNaN, 40) << false;
    }

    void paintsSinglePointAndSkipsTinyBoxes()
    {
        QFETCH(QSizeF, size);
        QFETCH(bool, drawn);
        QImage image(120, 60, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        LineChartPainter painter;
        // A single point normalises to (0,0), as the normalise rows show.
        const QList<Point> single = line_chart::renderPoints({{3, 3}});
        painter.paint(p, size, Qt::red, single, single, 1.0);
        QCOMPARE(painter.curve().elementCount() > 0, drawn);
        QCOMPARE(painter.fill().elementCount() > 0, drawn);
        if (drawn) {
            // The curve degenerates to the point (0, 0.7 H); the fill reaches 4 below.
            QCOMPARE(QPointF(painter.curve().elementAt(0)), QPointF(0, 0.7 * size.height()));
            QCOMPARE(painter.fill().boundingRect(),
                     QRectF(0, 0.7 * size.height(), size.width(), 0.3 * size.height() + 4));
        }
    }

    void lineChartComparesDataByValue()
    {
        test::ScopedTimeScale fast(0.05);
        QList<Point> data{{0, 1}, {1, 2}};
        LineChart chart(data, Qt::blue, timing::Interval{std::chrono::milliseconds(300)});
        chart.resize(200, 80);
        // Change detection compares values: a freshly built but equal list counts no change and
        // starts no animation.
        chart.setPoints(QList<Point>{{0, 1}, {1, 2}}); // equal: nothing happens
        QCOMPARE(chart.dataChanges(), 0);
        QVERIFY(!chart.isAnimating());

        data[1].y = 0; // the caller edits its copy and hands it back
        chart.setPoints(data);
        QCOMPARE(chart.dataChanges(), 1);
        QVERIFY(chart.isAnimating());
        // The old data (0,1),(1,2) normalise to (0,0),(1,1), and the edited (0,1),(1,0) normalise
        // to themselves.
        QCOMPARE(chart.previousRenderPoints(), (QList<Point>{{0, 0}, {1, 1}}));
        QCOMPARE(chart.currentRenderPoints(), (QList<Point>{{0, 1}, {1, 0}}));
        // Polls until the 300 ms animation, scaled by 0.05, has ended.
        QTRY_VERIFY(!chart.isAnimating());
        OVRA_VERIFY_RENDERS(&chart);
    }

    void zeroDurationReplacesAtOnce()
    {
        // The chart is built without an interval, and the test expects setPoints then to finish at
        // once at progress 1.
        LineChart chart({{0, 0}, {1, 1}}, Qt::blue);
        chart.setPoints({{0, 1}, {1, 0}});
        QVERIFY(!chart.isAnimating());
        QCOMPARE(chart.progress(), 1.0);
    }

    void donutSlices_data()
    {
        QTest::addColumn<QList<double>>("old");
        QTest::addColumn<QList<double>>("current");
        QTest::addColumn<double>("t");
        QTest::addColumn<QList<double>>("values");
        // Matching counts add the 1 again: amount + 2.
        QTest::newRow("first build") << QList<double>{3, 8} << QList<double>{3, 8} << 1.0
                                     << QList<double>{5, 10};
        QTest::newRow("two zeros weigh alike") << QList<double>{0, 0} << QList<double>{0, 0}
                                               << 1.0 << QList<double>{2, 2};
        // With different counts there is no blend: even at t 0 the result is the current amounts
        // plus one, so 3 gives 4 and 8 gives 9.
        QTest::newRow("count changed jumps") << QList<double>{1} << QList<double>{3, 8} << 0.0
                                             << QList<double>{4, 9};
        QTest::newRow("half way on the log scale")
            << QList<double>{9, 99} << QList<double>{999, 99} << 0.5
            << QList<double>{101, 101};
        QTest::newRow("bad amounts count as zero")
            << QList<double>{-5, kNaN} << QList<double>{kInf, -kInf} << 1.0
            << QList<double>{2, 2};
    }

    void donutSlices()
    {
        QFETCH(QList<double>, old);
        QFETCH(QList<double>, current);
        QFETCH(double, t);
        QFETCH(QList<double>, values);
        // Builds one red slice per amount.
        auto make = [](const QList<double> &amounts) {
            QList<DonutChartData> out;
            for (double a : amounts)
                out.push_back(DonutChartData(a, Qt::red));
            return out;
        };
        const QList<DonutChartData> out = donut_chart::interpolate(make(old), make(current), t);
        QCOMPARE(out.size(), values.size());
        for (qsizetype i = 0; i < out.size(); ++i)
            QVERIFY2(std::abs(out[i].value() - values[i]) < 1e-9,
                     qPrintable(out[i].toString()));
    }

    void donutRing()
    {
        // Two zero slices weigh alike, so the ring splits into equal halves.
        const QList<DonutChartData> halves{DonutChartData(0, Qt::red),
                                           DonutChartData(0, Qt::blue)};
        const donut_chart::Ring ring = donut_chart::ring(halves, QSizeF(100, 120), 10);
        // The largest square centred in 100x120, inset by half the stroke of 10 on each side: side
        // 100 - 10 = 90, at (5, 15).
        QCOMPARE(ring.bounds, QRectF(5, 15, 90, 90));
        QCOMPARE(ring.arcs.size(), 2);
        // Gap per slice: the angle that a chord of 10 spans on radius 45, 2·asin(10/90), widened
        // by 1.2.
        const double gap = 2 * std::asin(10.0 / 90) * 1.2;
        // Arcs start at the top, -π/2, shifted by half a gap; two sweeps and two gaps fill the
        // full circle.
        QCOMPARE(ring.arcs[0].startRadians, -std::numbers::pi / 2 + gap / 2);
        QCOMPARE(ring.arcs[0].sweepRadians, ring.arcs[1].sweepRadians);
        QCOMPARE(ring.arcs[0].sweepRadians * 2 + gap * 2, 2 * std::numbers::pi);
    }

    void donutNothingToDraw_data()
    {
        QTest::addColumn<QSizeF>("size");
        QTest::addColumn<int>("slices");
        QTest::newRow("no slices") << QSizeF(100, 100) << 0;
        QTest::newRow("box no larger than the stroke") << QSizeF(20, 20) << 2;
        QTest::newRow("empty box") << QSizeF(0, 0) << 2;
        // Forty gaps do not fit round a 40-wide ring, so no arcs are produced.
        QTest::newRow("too many gaps") << QSizeF(40, 40) << 40;
    }

    void donutNothingToDraw()
    {
        QFETCH(QSizeF, size);
        QFETCH(int, slices);
        QList<DonutChartData> data;
        // Amounts 0, 1, 2 and upward, one per slice.
        for (int i = 0; i < slices; ++i)
            data.push_back(DonutChartData(i, Qt::red));
        QVERIFY(donut_chart::ring(data, size, 10).arcs.isEmpty());
        DonutChart chart(data);
        chart.resize(size.toSize());
        (void)test::renderWidget(&chart); // and no crash
    }

    void donutComparesByValue()
    {
        test::ScopedTimeScale fast(0.05);
        DonutChart chart({DonutChartData(1, Qt::red), DonutChartData(2, Qt::blue)});
        chart.resize(100, 100);
        // Setting equal data again starts no animation; changing the second amount from 2 to 20
        // does.
        chart.setData({DonutChartData(1, Qt::red), DonutChartData(2, Qt::blue)});
        QVERIFY(!chart.isAnimating());
        chart.setData({DonutChartData(1, Qt::red), DonutChartData(20, Qt::blue)});
        QVERIFY(chart.isAnimating());
        // The previous amount of 2 shows here as 3.
        QCOMPARE(chart.oldData().at(1).value(), 3.0);
        QTRY_VERIFY(!chart.isAnimating());
        // After the animation, both slices still have an arc.
        QCOMPARE(chart.currentRing().arcs.size(), 2);
        OVRA_VERIFY_RENDERS(&chart);
    }
};

// QTEST_MAIN creates the application object the chart widgets need, and the moc include supplies
// the class's Q_OBJECT code.
QTEST_MAIN(TestCharts)
#include "tst_charts.moc"
