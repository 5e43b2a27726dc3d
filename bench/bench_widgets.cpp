// Figures of the shared view components on 5,000 items: the staggered grid's layout, a line
// chart frame, opening a list editor, and the longest frame of a scroll step over 20,000 rows.

#include <algorithm>
#include <cmath>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QScrollBar>

#include "ui/widgets/grid_layout.h"
#include "ui/widgets/line_chart.h"
#include "ui/widgets/list_editor_model.h"
#include "ui/widgets/list_input_page.h"
#include "ui/widgets/reorderable_list_view.h"
#include "ui/widgets/theme.h"

using namespace ovra;
using namespace ovra::ui;

namespace {

double msSince(const QElapsedTimer &timer)
{
    return timer.nsecsElapsed() / 1e6;
}

// The median of `runs` timings of `work`.
template <class F> double median(int runs, F work)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        times.push_back(msSince(timer));
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

void print(const char *name, double value)
{
    std::printf("%s: %.2f ms\n", name, value);
    std::fflush(stdout);
}

QStringList lines(int n)
{
    QStringList out;
    out.reserve(n);
    for (int i = 0; i < n; ++i)
        out << QStringLiteral("+.host-%1.bypass.example").arg(i);
    return out;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    theme().apply(ThemeSettings{});

    // Grid: 5,000 cards of mixed spans, four columns, some of their own height.
    QList<GridSpan> spans;
    for (int i = 0; i < 5000; ++i)
        spans.push_back(i % 7 == 0   ? GridSpan{2, std::nullopt}
                        : i % 3 == 0 ? GridSpan{1, 2}
                                     : GridSpan{1 + i % 2, 1});
    double sink = 0;
    print("grid_layout_5000_ms", median(21, [&] {
              const GridGeometry g = layoutGrid(448, 4, 16, 16, spans,
                                                [](int index, double) { return 40.0 + index % 50; });
              sink += g.contentHeight;
          }));

    // Line chart: one frame of a 5,000-point move, a fresh painter each time as in a frame.
    QList<Point> before, after;
    for (int i = 0; i < 5000; ++i) {
        before.push_back({double(i), std::sin(i / 40.0) * 100 + i % 17});
        after.push_back({double(i), std::cos(i / 35.0) * 90 + i % 13});
    }
    const QList<Point> previous = line_chart::renderPoints(before);
    const QList<Point> current = line_chart::renderPoints(after);
    QImage canvas(600, 200, QImage::Format_ARGB32_Premultiplied);
    print("line_chart_paint_5000_ms", median(21, [&] {
              canvas.fill(Qt::transparent);
              QPainter painter(&canvas);
              LineChartPainter chart;
              chart.paint(painter, QSizeF(600, 200), QColor(0x67, 0x50, 0xA4), previous, current,
                          0.5);
          }));

    // List editor: open a page of 5,000 lines up to its first frame.
    const QStringList five = lines(5000);
    print("list_editor_open_5000_ms", median(5, [&] {
              ListInputPage page(QStringLiteral("Bypass"), five);
              page.resize(420, 720);
              QImage frame(page.size(), QImage::Format_ARGB32_Premultiplied);
              page.render(&frame);
          }));

    // Scrolling: 20,000 rows, one wheel step at a time, the longest frame.
    ListInputPage big(QStringLiteral("Bypass"), lines(20000));
    big.resize(420, 720);
    big.show();
    QCoreApplication::processEvents();
    ReorderableListView *view = big.view();
    QImage frame(view->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    view->viewport()->render(&frame);
    double longest = 0;
    QScrollBar *bar = view->verticalScrollBar();
    const int step = bar->singleStep() * 3; // one wheel notch
    for (int i = 0; i < 200; ++i) {
        QElapsedTimer timer;
        timer.start();
        bar->setValue(i < 100 ? bar->value() + step : bar->maximum() - (i - 100) * step);
        view->viewport()->render(&frame);
        longest = std::max(longest, msSince(timer));
    }
    print("list_view_scroll_frame_max_ms", longest);
    return sink > 0 ? 0 : 1;
}
