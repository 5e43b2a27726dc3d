/*
 * Draws a data series as a smoothed line over a gradient fill and animates between successive data
 * sets. LineChart scales each new set with renderPoints, keeps the previous target and runs a 0..1
 * animation whose value reaches LineChartPainter::paint as t. paint blends the two sets with
 * interpolate and builds the curve in one of two ways. At most two points per pixel column it uses
 * a quadratic path, which it strokes. Above that it uses a decimated polygon, and it fills the
 * columnSpans rectangles instead of stroking. The line is mapped into the top 70 % of the widget,
 * and the fill runs past its bottom edge.
 */
#include "ui/widgets/line_chart.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include <QPainter>
#include <QVariantAnimation>

#include "ui/widgets/theme.h"

namespace ovra::ui {

namespace {
// Pen width of the line. A chart narrower or shorter than this paints nothing, and each column
// span is widened by this much.
constexpr double kStrokeWidth = 2.0;
constexpr double kCurveShare = 0.7; // the line uses the upper 70 % of the height
// How far below the widget's bottom edge the fill and its gradient reach, so the fill's lower edge
// falls outside the painted area.
constexpr double kFillOverhang = 4.0;
} // namespace

// Works in two passes: it drops points with a non-finite coordinate, finds each axis's range, then
// scales, keeping input order. Example: (0,5), (2,10), (4,5) become (0,0), (0.5,1), (1,0). When
// every x (or y) is equal, hi - lo is 0, the division gives NaN and norm returns 0, so a lone
// point becomes (0,0).
QList<Point> line_chart::renderPoints(const QList<Point> &points)
{
    QList<Point> finite;
    finite.reserve(points.size());
    for (const Point &p : points)
        if (std::isfinite(p.x) && std::isfinite(p.y))
            finite.push_back(p);
    if (finite.isEmpty())
        return {};
    // Starting each range at the largest double and its negative lets the first point set both
    // ends.
    double minX = std::numeric_limits<double>::max(), maxX = -minX;
    double minY = minX, maxY = -minX;
    for (const Point &p : finite) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    auto norm = [](double v, double lo, double hi) {
        const double out = (v - lo) / (hi - lo);
        return std::isfinite(out) ? out : 0.0;
    };
    QList<Point> out;
    out.reserve(finite.size());
    for (const Point &p : finite)
        out.push_back({norm(p.x, minX, maxX), norm(p.y, minY, maxY)});
    return out;
}

// The result has the length of current, and points of previous beyond it are dropped. Example:
// previous y 0, current y 1 and t 0.25 give 0.25, while t 1 gives current exactly.
QList<Point> line_chart::interpolate(const QList<Point> &previous, const QList<Point> &current,
                                     double t)
{
    QList<Point> out;
    out.reserve(current.size());
    for (qsizetype i = 0; i < current.size(); ++i) {
        if (i < previous.size()) {
            const Point &a = previous[i], &b = current[i];
            out.push_back({a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t});
        } else {
            out.push_back(current[i]);
        }
    }
    return out;
}

// Each interior point is a control point, and the curve passes through the midpoint between it and
// the next, so neighbouring pieces join smoothly. The y axis is flipped so 1 maps to the top.
// Example: with three points the path is moveTo(p0), quadTo(p1, midpoint of p1 and p2),
// lineTo(p2). With one or two points it is a straight line.
QPainterPath line_chart::path(const QList<Point> &points, const QSizeF &size)
{
    QPainterPath out;
    if (points.isEmpty())
        return out;
    const double w = size.width(), h = size.height();
    auto map = [w, h](double x, double y) { return QPointF(x * w, (1 - y) * h); };
    out.reserve(int(points.size()) + 1);
    out.moveTo(map(points[0].x, points[0].y));
    const qsizetype n = points.size();
    for (qsizetype i = 1; i + 1 < n; ++i) {
        const Point &p = points[i], &q = points[i + 1];
        out.quadTo(map(p.x, p.y), map((p.x + q.x) / 2, (p.y + q.y) / 2));
    }
    out.lineTo(map(points[n - 1].x, points[n - 1].y));
    return out;
}

// Runs are built only from consecutive points whose floor(x * w) is equal, so the points need to
// be ordered by x to give one run per column. Each run adds its lowest and highest y. The very
// first and very last points are added when a run's extremes are other points.
QPolygonF line_chart::decimated(const QList<Point> &points, const QSizeF &size)
{
    const double w = size.width(), h = size.height();
    QPolygonF out;
    // At most two points per column plus the two ends and some slack, and never more than the
    // input.
    out.reserve(int(std::min<qsizetype>(points.size(), qsizetype(2 * w + 4))));
    const qsizetype n = points.size();
    auto at = [&](qsizetype k) { return QPointF(points[k].x * w, (1 - points[k].y) * h); };
    qsizetype i = 0;
    while (i < n) {
        const double column = std::floor(points[i].x * w);
        qsizetype lowAt = i, highAt = i, j = i + 1;
        for (; j < n && std::floor(points[j].x * w) == column; ++j) {
            if (points[j].y < points[lowAt].y)
                lowAt = j;
            if (points[j].y > points[highAt].y)
                highAt = j;
        }
        // The run's lowest and highest points, in the order they came; the ends of the whole
        // line stay where they are.
        if (i == 0 && lowAt != 0 && highAt != 0)
            out << at(0);
        if (lowAt == highAt)
            out << at(lowAt);
        else if (lowAt < highAt)
            out << at(lowAt) << at(highAt);
        else
            out << at(highAt) << at(lowAt);
        // This check runs after the run's points are added, so a last point that is already a run
        // extreme is not repeated.
        if (j == n && out.last() != at(n - 1))
            out << at(n - 1);
        i = j;
    }
    return out;
}

QList<QRectF> line_chart::columnSpans(const QList<Point> &points, const QSizeF &size,
                                     double stroke, double columnWidth)
{
    const double w = size.width(), h = size.height();
    if (points.isEmpty() || !(columnWidth > 0) || !(w >= columnWidth))
        return {};
    const qsizetype columns = qsizetype(std::ceil(w / columnWidth));
    struct Span
    {
        // A span no point reaches keeps low above high, which marks it empty in the loop below.
        double low = std::numeric_limits<double>::max();
        double high = std::numeric_limits<double>::lowest();
    };
    std::vector<Span> spans(static_cast<size_t>(columns));
    auto columnOf = [columns, columnWidth](double x) {
        // Clamping puts a point at x exactly w (normalised x 1) into the last column instead of
        // one past the end.
        return std::clamp<qsizetype>(qsizetype(std::floor(x / columnWidth)), 0, columns - 1);
    };
    auto add = [&spans](qsizetype column, double y) {
        Span &s = spans[size_t(column)];
        s.low = std::min(s.low, y);
        s.high = std::max(s.high, y);
    };
    QPointF previous;
    for (qsizetype i = 0; i < points.size(); ++i) {
        const QPointF p(points[i].x * w, (1 - points[i].y) * h);
        const qsizetype column = columnOf(p.x());
        add(column, p.y());
        const qsizetype from = i > 0 ? columnOf(previous.x()) : column;
        if (from != column) {
            // The piece from the previous point crosses from its column into this one (and
            // every column between): each gets the heights the piece has at its edges.
            const double dx = p.x() - previous.x();
            const qsizetype step = column > from ? 1 : -1;
            for (qsizetype k = from;; k += step) {
                for (double edge : {double(k) * columnWidth, double(k + 1) * columnWidth}) {
                    // t is where the segment meets this column edge. It is clamped to the segment,
                    // so an end column whose outer edge lies beyond the point gets the point's own
                    // height.
                    const double t = std::clamp((edge - previous.x()) / dx, 0.0, 1.0);
                    add(k, previous.y() + (p.y() - previous.y()) * t);
                }
                if (k == column)
                    break;
            }
        }
        previous = p;
    }
    // A stroke is as wide across a steep piece as along a flat one: each column also takes the
    // heights of the columns within half the stroke of it.
    const qsizetype reach = std::max<long>(0, std::lround(stroke / 2 / columnWidth - 0.5));
    QList<QRectF> out;
    out.reserve(columns);
    for (qsizetype k = 0; k < columns; ++k) {
        // Empty columns get no rectangle. As neighbours they leave s unchanged, because their low
        // and high are still the start values.
        if (spans[size_t(k)].low > spans[size_t(k)].high)
            continue;
        Span s;
        for (qsizetype j = std::max<qsizetype>(0, k - reach);
             j <= std::min(columns - 1, k + reach); ++j) {
            s.low = std::min(s.low, spans[size_t(j)].low);
            s.high = std::max(s.high, spans[size_t(j)].high);
        }
        const double left = double(k) * columnWidth;
        // The top is the highest point (smallest y) minus half the stroke. The last column's width
        // is cut to what remains of w.
        out.push_back(QRectF(left, s.low - stroke / 2, std::min(columnWidth, w - left),
                             s.high - s.low + stroke));
    }
    return out;
}

// Called for every frame of an animation with that frame's t. It rebuilds curve and fill each time
// and keeps only the gradient between calls.
void LineChartPainter::paint(QPainter &painter, const QSizeF &size, const QColor &color,
                             const QList<Point> &previous, const QList<Point> &current, double t)
{
    // Cleared first so that curve() and fill() are empty after an early return.
    m_curve = QPainterPath();
    m_fill = QPainterPath();
    // Nothing to draw, or no room for even the stroke.
    if (current.isEmpty() || !(size.width() >= kStrokeWidth) || !(size.height() >= kStrokeWidth))
        return;
    const double w = size.width(), h = size.height();
    const QList<Point> points = line_chart::interpolate(previous, current, t);
    // A normalised y of 0 lands at 0.7 h, which leaves the lower 30 % to the fill alone.
    const QSizeF curveBox(w, kCurveShare * h);
    // Example: at 200 pixels wide, 401 points or more count as dense.
    const bool dense = points.size() > 2 * w;
    if (dense) {
        // Denser than the pixels: straight pieces between the kept points look the same.
        m_curve.addPolygon(line_chart::decimated(points, curveBox));
    } else {
        m_curve = line_chart::path(points, curveBox);
    }
    // The fill follows the curve, drops below the bottom-right and bottom-left corners by
    // kFillOverhang, and closes back to the curve's start.
    m_fill = m_curve;
    m_fill.lineTo(w, h + kFillOverhang);
    m_fill.lineTo(0, h + kFillOverhang);
    m_fill.closeSubpath();
    // The gradient is rebuilt only when size or colour differ from the last paint. It runs from
    // alpha 97 at the top to 15 at the fill's bottom.
    if (m_shaderSize != size || m_shaderColor != color) {
        m_shader = QLinearGradient(QPointF(w / 2, 0), QPointF(w / 2, h + kFillOverhang));
        m_shader.setColorAt(0, withAlpha(color, 97));
        m_shader.setColorAt(1, withAlpha(color, 15));
        m_shaderSize = size;
        m_shaderColor = color;
    }
    // save/restore undoes the render hints, pen and brush changed below.
    painter.save();
    // The fill's upper edge lies under the stroke, so it needs no antialiasing of its own.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.fillPath(m_fill, m_shader);
    painter.setRenderHint(QPainter::Antialiasing);
    if (dense) {
        // A stroked polyline that turns in every column costs several milliseconds per frame;
        // the same pixels as one span per column are a handful of rectangles.
        // Columns of device pixels: on a scaled screen a logical column would show steps.
        const double scale = std::abs(painter.combinedTransform().m11());
        // Spans come from every interpolated point, not from the decimated polygon, which here
        // only shapes the fill.
        const QList<QRectF> spans = line_chart::columnSpans(points, curveBox, kStrokeWidth,
                                                            scale > 0 ? 1 / scale : 1.0);
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawRects(spans.constData(), int(spans.size()));
    } else {
        painter.strokePath(m_curve, QPen(color, kStrokeWidth));
    }
    painter.restore();
}

LineChart::LineChart(QList<Point> points, QColor color, timing::Interval duration,
                     QWidget *parent)
    : QWidget(parent)
    , m_points(std::move(points))
    , m_color(std::move(color))
    , m_duration(duration)
    , m_controller(new QVariantAnimation(this))
{
    // Previous and current start out equal, so the first paint shows the data at rest whatever the
    // progress.
    m_current = line_chart::renderPoints(m_points);
    m_previous = m_current;
    // The animation runs from 0 to 1, and each value change repaints. paint reads the value
    // through progress().
    m_controller->setStartValue(0.0);
    m_controller->setEndValue(1.0);
    connect(m_controller, &QVariantAnimation::valueChanged, this, [this] { update(); });
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void LineChart::setPoints(QList<Point> points)
{
    // The comparison is on the raw points, before scaling.
    if (points == m_points)
        return;
    ++m_changes;
    m_points = std::move(points);
    // A change during a run starts from the previous target, not from the curve on screen.
    m_previous = m_current;
    m_current = line_chart::renderPoints(m_points);
    // Stopping first makes a new set restart the run from 0. With a zero nominal duration nothing
    // is started: progress() then reports 1 and the new set shows at once.
    m_controller->stop();
    if (m_duration.nominal().count() > 0) {
        m_controller->setDuration(m_duration.ms());
        m_controller->start();
    }
    update();
}

void LineChart::setColor(const QColor &color)
{
    if (color == m_color)
        return;
    m_color = color;
    update();
}

double LineChart::progress() const
{
    // Outside a run (never started, stopped or finished), the chart shows the current set in full.
    if (m_controller->state() == QAbstractAnimation::Running)
        return m_controller->currentValue().toDouble();
    return 1.0;
}

bool LineChart::isAnimating() const
{
    return m_controller->state() == QAbstractAnimation::Running;
}

void LineChart::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    m_painter.paint(painter, QSizeF(size()), m_color, m_previous, m_current, progress());
}

} // namespace ovra::ui

#include "moc_line_chart.cpp"
