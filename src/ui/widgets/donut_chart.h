#pragma once

#include <QColor>
#include <QList>
#include <QWidget>

#include "common/timing.h"

class QVariantAnimation;

// A ring of coloured arcs with small gaps between them (the traffic-usage card). A new slice list
// moves from the old one on a logarithmic scale, so slices of very different sizes move
// smoothly.

namespace ovra::ui {

// One slice: its weight is the amount plus 1, so an empty slice still shows. Amounts that are
// negative or not finite count as 0.
class DonutChartData
{
public:
    DonutChartData(double amount, QColor color);

    double value() const { return m_value; }
    const QColor &color() const { return m_color; }
    QString toString() const;

    bool operator==(const DonutChartData &other) const
    {
        return m_value == other.m_value && m_color == other.m_color;
    }

private:
    double m_value;
    QColor m_color;
};

namespace donut_chart {
// The slices at progress t between the old list and the current one; the current slices as
// they are when either is empty or their counts differ.
QList<DonutChartData> interpolate(const QList<DonutChartData> &old,
                                  const QList<DonutChartData> &current, double t);

struct Arc
{
    double startRadians;
    double sweepRadians;
    QColor color;
};
struct Ring
{
    QRectF bounds; // the square of the stroke's centre line
    double strokeWidth = 0;
    QList<Arc> arcs;
};
// The arcs of the ring in a box of `size`; none when there is nothing to draw or the box is too
// small for the stroke.
Ring ring(const QList<DonutChartData> &slices, const QSizeF &size, double strokeWidth);
} // namespace donut_chart

class DonutChart : public QWidget
{
    Q_OBJECT

public:
    explicit DonutChart(QList<DonutChartData> data,
                        timing::Interval duration = timing::Interval{std::chrono::milliseconds(300)},
                        QWidget *parent = nullptr);

    // An equal list changes nothing; any other moves to it.
    void setData(QList<DonutChartData> data);
    const QList<DonutChartData> &data() const { return m_data; }
    const QList<DonutChartData> &oldData() const { return m_oldData; }
    bool isAnimating() const;
    double progress() const;
    // The ring as drawn now.
    donut_chart::Ring currentRing() const;

    QSize sizeHint() const override { return {120, 120}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QList<DonutChartData> m_data;
    QList<DonutChartData> m_oldData;
    timing::Interval m_duration;
    QVariantAnimation *m_controller;
};

} // namespace ovra::ui
