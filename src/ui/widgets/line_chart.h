#pragma once

#include <QColor>
#include <QLinearGradient>
#include <QList>
#include <QPainterPath>
#include <QPolygonF>
#include <QWidget>

#include "common/timing.h"

class QVariantAnimation;

// A smoothed line with a fading fill under it, no axes or labels (the network-speed card). A new
// data set moves from the previous one over the chart's duration.

namespace ovra::ui {

struct Point
{
    double x = 0;
    double y = 0;

    bool operator==(const Point &) const = default;
};

namespace line_chart {
// Each coordinate scaled to 0..1 by the set's minimum and maximum (0 where they are equal).
// Points with a coordinate that is not a finite number are left out.
QList<Point> renderPoints(const QList<Point> &points);
// The current points moved from the previous ones by t; points beyond the previous list as is.
QList<Point> interpolate(const QList<Point> &previous, const QList<Point> &current, double t);
// Through the first point, the midpoints of the interior points and the last point, in a box of
// `size` with the largest value at the top.
QPainterPath path(const QList<Point> &points, const QSizeF &size);
// More points than the box has pixel columns: the points mapped into the box, keeping of each run
// that falls in one column its first, lowest, highest and last point, in order. What is drawn
// does not change; the work per frame follows the width, not the data.
QPolygonF decimated(const QList<Point> &points, const QSizeF &size);
// The same dense line as one span per column of `columnWidth` (a pixel): the column's lowest and
// highest point and where the line enters it from its neighbours, widened by `stroke` (columns
// the line does not touch have none). Filling these draws the stroked line far cheaper than
// stroking it.
QList<QRectF> columnSpans(const QList<Point> &points, const QSizeF &size, double stroke,
                          double columnWidth = 1.0);
} // namespace line_chart

// Paints one frame; keeps its fill gradient for repeated paints of the same size and colour.
class LineChartPainter
{
public:
    void paint(QPainter &painter, const QSizeF &size, const QColor &color,
               const QList<Point> &previous, const QList<Point> &current, double t);
    // The curve of the last paint (empty when nothing was drawn).
    const QPainterPath &curve() const { return m_curve; }
    const QPainterPath &fill() const { return m_fill; }

private:
    QLinearGradient m_shader;
    QSizeF m_shaderSize;
    QColor m_shaderColor;
    QPainterPath m_curve;
    QPainterPath m_fill;
};

class LineChart : public QWidget
{
    Q_OBJECT

public:
    LineChart(QList<Point> points, QColor color,
              timing::Interval duration = timing::Interval{std::chrono::milliseconds(0)},
              QWidget *parent = nullptr);

    // A data set equal to the current one changes nothing; any other moves to it.
    void setPoints(QList<Point> points);
    const QList<Point> &points() const { return m_points; }
    void setColor(const QColor &color);

    const QList<Point> &previousRenderPoints() const { return m_previous; }
    const QList<Point> &currentRenderPoints() const { return m_current; }
    double progress() const;
    bool isAnimating() const;
    // How many new data sets were taken (tests: an equal set is not one).
    int dataChanges() const { return m_changes; }
    const LineChartPainter &painter() const { return m_painter; }

    QSize sizeHint() const override { return {200, 100}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QList<Point> m_points;
    QColor m_color;
    timing::Interval m_duration;
    QList<Point> m_previous;
    QList<Point> m_current;
    QVariantAnimation *m_controller;
    LineChartPainter m_painter;
    int m_changes = 0;
};

} // namespace ovra::ui
