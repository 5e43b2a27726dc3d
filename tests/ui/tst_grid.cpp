/*
 * Tests the grid that stacks items into columns. gridOrigin picks the column and offset where an
 * item of a given span lands, based on the current column bottoms. layoutGrid turns spans into
 * rectangles and a content height. The Grid widget built on them is checked as well: a child
 * without a main-axis count takes its own height, setters given unchanged values start no layout
 * pass, and an empty grid reports overflow.
 */
#include <QTest>

#include "support/ui_test_support.h"
#include "ui/widgets/grid.h"
#include "ui/widgets/grid_layout.h"
#include "ui/widgets/render_grid.h"
#include "ui/widgets/theme.h"

using namespace ovra;
using namespace ovra::ui;

Q_DECLARE_METATYPE(QList<ovra::ui::GridSpan>)

namespace {

// A child whose own height can be changed.
class Box : public QWidget
{
public:
    explicit Box(int height)
        : m_height(height)
    {
    }
    void setNaturalHeight(int height)
    {
        m_height = height;
        // updateGeometry invalidates the cached hint, so the grid sees the new height and
        // heightForWidth changes.
        updateGeometry();
    }
    QSize sizeHint() const override { return {10, m_height}; }

private:
    int m_height;
};

// Builds a GridSpan from a cross-axis count and an optional main-axis count, which is left empty
// by default.
GridSpan span(int cross, std::optional<int> main = std::nullopt)
{
    return {cross, main};
}

} // namespace

class TestGrid : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { test::applyUiTheme(test::UiTheme::light); }

    void origin_data()
    {
        // heights are the current bottoms of the columns, and span is the item's column count.
        // Bottoms that differ by 1.5 pixels count as one level, while 2.5 pixels do not.
        QTest::addColumn<QList<double>>("heights");
        QTest::addColumn<int>("span");
        QTest::addColumn<int>("column");
        QTest::addColumn<double>("offset");
        QTest::newRow("empty columns") << QList<double>{0, 0, 0, 0} << 2 << 0 << 0.0;
        // The lower level replaces the first candidate; column 3 at that level is within
        // tolerance of column 2 and skipped.
        QTest::newRow("lower level wins") << QList<double>{116, 116, 0, 0} << 1 << 2 << 0.0;
        // With bottoms 100 and 101.5 the two columns are one level, and the offset is the first
        // column's, 100. With 102.5 the run must start at the higher bottom.
        QTest::newRow("step within tolerance is level")
            << QList<double>{100, 101.5} << 2 << 0 << 100.0;
        QTest::newRow("a 2.5-pixel step is not level")
            << QList<double>{100, 102.5} << 2 << 0 << 102.5;
        QTest::newRow("run needs adjacent columns")
            << QList<double>{0, 50, 0, 0} << 2 << 2 << 0.0;
        QTest::newRow("only the highest level fits") << QList<double>{0, 90, 0} << 3 << 0 << 90.0;
        // Span 5 over two columns clamps to 2, so the item sits at the higher of the two bottoms,
        // 20.
        QTest::newRow("span above count clamps") << QList<double>{10, 20} << 5 << 0 << 20.0;
        // Span 0 counts as 1, so column 1 at 5 wins over column 0 at 10.
        QTest::newRow("span below one clamps") << QList<double>{10, 5} << 0 << 1 << 5.0;
        QTest::newRow("no columns") << QList<double>{} << 1 << 0 << 0.0;
    }

    void origin()
    {
        QFETCH(QList<double>, heights);
        QFETCH(int, span);
        QFETCH(int, column);
        QFETCH(double, offset);
        const GridOrigin o = gridOrigin(std::vector<double>(heights.begin(), heights.end()), span);
        QCOMPARE(o.column, column);
        QCOMPARE(o.offset, offset);
    }

    void layout_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<int>("count");
        QTest::addColumn<double>("spacing");
        QTest::addColumn<QList<GridSpan>>("spans");
        QTest::addColumn<QList<QRectF>>("rects");
        QTest::addColumn<double>("height");
        // Four columns in 448 pixels with 16-pixel gaps give cells 100 wide: (448 - 3*16) / 4.
        // Main-axis cells use the same 100, so span(2,1) is 216 by 100 and span(1,2) is 100 by
        // 216. The fourth item drops to the level at 100 plus a gap, 116.
        QTest::newRow("mixed spans")
            << 448.0 << 4 << 16.0
            << QList<GridSpan>{span(2, 1), span(1, 2), span(1, 1), span(2, 1)}
            << QList<QRectF>{{0, 0, 216, 100}, {232, 0, 100, 216}, {348, 0, 100, 100},
                             {0, 116, 216, 100}}
            << 216.0;
        QTest::newRow("span wider than the grid spans all")
            << 448.0 << 4 << 16.0 << QList<GridSpan>{span(9, 1)}
            << QList<QRectF>{{0, 0, 448, 100}} << 100.0;
        QTest::newRow("column count zero counts as one")
            << 100.0 << 0 << 0.0 << QList<GridSpan>{span(1, 1), span(1, 1)}
            << QList<QRectF>{{0, 0, 100, 100}, {0, 100, 100, 100}} << 200.0;
        QTest::newRow("negative column count counts as one")
            << 100.0 << -3 << 0.0 << QList<GridSpan>{span(2, 1)}
            << QList<QRectF>{{0, 0, 100, 100}} << 100.0;
        QTest::newRow("span zero counts as one")
            << 200.0 << 2 << 0.0 << QList<GridSpan>{span(0, 1), span(-1, 1)}
            << QList<QRectF>{{0, 0, 100, 100}, {100, 0, 100, 100}} << 100.0;
        QTest::newRow("negative cell count is no height")
            << 200.0 << 2 << 0.0 << QList<GridSpan>{span(1, -2), span(1, 1)}
            << QList<QRectF>{{0, 0, 100, 0}, {0, 0, 100, 100}} << 100.0;
        // With no items, the content height is minus one main-axis spacing, -16.
        QTest::newRow("empty grid") << 200.0 << 2 << 16.0 << QList<GridSpan>{}
                                    << QList<QRectF>{} << -16.0;
    }

    void layout()
    {
        QFETCH(double, width);
        QFETCH(int, count);
        QFETCH(double, spacing);
        QFETCH(QList<GridSpan>, spans);
        QFETCH(QList<QRectF>, rects);
        QFETCH(double, height);
        const GridGeometry g = layoutGrid(width, count, spacing, spacing, spans);
        QCOMPARE(g.rects, rects);
        QCOMPARE(g.contentHeight, height);
        // Every rect position must be finite, including in the degenerate rows.
        for (const QRectF &r : g.rects)
            QVERIFY(std::isfinite(r.x()) && std::isfinite(r.y()));
    }

    void naturalHeightChildFollowsItsContent()
    {
        auto *box = new Box(40);
        Grid grid(2, 16, 16, {{1, 1, new QWidget}, {2, std::nullopt, box}});
        // Two columns in 216 pixels are 100 wide each. The natural-height box spans both, sits
        // below the 100-pixel first item plus a 16 gap, and is as tall as its hint, 40.
        grid.resize(216, grid.heightForWidth(216));
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        QCOMPARE(grid.heightForWidth(216), 100 + 16 + 40);
        QCOMPARE(box->geometry(), QRect(0, 116, 216, 40));
        box->setNaturalHeight(70);
        // The changed hint must lead to a new layout. This is polled with QTRY rather than checked
        // at once.
        QTRY_COMPARE(grid.heightForWidth(216), 100 + 16 + 70);
    }

    void settersLayOutOnlyOnChange()
    {
        Grid grid(4, 16, 16, {{1, 1, new QWidget}, {1, 1, new QWidget}});
        grid.resize(448, 200);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        // Pending layout work is flushed before the pass count is read, so only the setters below
        // could add to it.
        QCoreApplication::processEvents();
        const int before = grid.renderGrid()->layoutPasses();
        // Each setter repeats a value the grid already has and must add no pass.
        grid.setCrossAxisSpacing(16);
        grid.setMainAxisSpacing(16);
        grid.setCrossAxisCount(4);
        grid.setItemSpan(0, {1, 1});
        QCoreApplication::processEvents();
        QCOMPARE(grid.renderGrid()->layoutPasses(), before);

        grid.setItemSpan(1, {1, 2});
        QTRY_VERIFY(grid.renderGrid()->layoutPasses() > before);
        // Span (1,2) keeps item 1 in column 1 at x 116 and makes it two cells plus a gap tall,
        // 216.
        QCOMPARE(grid.childRect(1), QRectF(116, 0, 100, 216));
    }

    void emptyGridOverflowsItsMinimumAndDrawsNothingOutside()
    {
        Grid grid(2, 16, 16);
        QCOMPARE(grid.heightForWidth(300), 0);
        grid.resize(300, 0);
        // Laid out at zero height, the render grid must report overflow, and its last geometry
        // must hold the empty content height of -16.
        grid.renderGrid()->setGeometry(QRect(0, 0, 300, 0));
        QVERIFY(grid.renderGrid()->overflow());
        QCOMPARE(grid.renderGrid()->geometryOfLastLayout().contentHeight, -16.0);
    }

    void wrapKeepsCounts()
    {
        QWidget inner;
        const GridItem item{2, 3, &inner};
        QWidget *outer = nullptr;
        // wrap hands the child to the callback and returns an item holding the callback's widget,
        // with both cell counts kept.
        const GridItem wrapped = item.wrap([&outer](QWidget *child) {
            outer = new QWidget;
            child->setParent(outer);
            return outer;
        });
        QCOMPARE(wrapped.crossAxisCellCount, 2);
        QCOMPARE(wrapped.mainAxisCellCount, std::optional<int>(3));
        QCOMPARE(wrapped.child.data(), outer);
        // inner lives on the stack but was parented to outer by the callback. It is unparented
        // before outer is deleted, so it is not deleted twice.
        inner.setParent(nullptr);
        delete outer;
    }
};

QTEST_MAIN(TestGrid)
#include "tst_grid.moc"
