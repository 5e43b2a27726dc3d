/*
 * Computes and paints a ring of coloured arcs for a list of weighted slices, and animates between
 * the previous list and the current one. setData keeps the previous list and restarts a 0-to-1
 * QVariantAnimation, and each step of it triggers a repaint. paintEvent asks currentRing, which
 * blends old and current weights at the animation's progress through interpolate, then lays the
 * blended weights out as arcs through ring. Because geometry is rebuilt on every paint, a resize
 * needs no extra handling.
 */
#include "ui/widgets/donut_chart.h"

#include <cmath>
#include <numbers>

#include <QPainter>
#include <QVariantAnimation>

#include "ui/widgets/theme.h"

namespace ovra::ui {

namespace {

// Multiplying a natural log by this gives its base-10 log.
const double kLogBaseInv = 1.0 / std::log(10.0);

double logTransform(double v)
{
    // Maps v to log10(v) + 1, so 1 gives 1, 10 gives 2 and 100 gives 3; anything below 0.1
    // collapses to 0.
    return v < 0.1 ? 0.0 : std::log(v) * kLogBaseInv + 1;
}

double sanitized(double amount)
{
    // NaN, infinities, zero and negatives all become 0, so the stored value is then exactly 1.
    return std::isfinite(amount) && amount > 0 ? amount : 0.0;
}

} // namespace

DonutChartData::DonutChartData(double amount, QColor color)
    : m_value(sanitized(amount) + 1)
    , m_color(std::move(color))
{
}

QString DonutChartData::toString() const
{
    return QStringLiteral("DonutChartData{_value: %1}").arg(m_value);
}

QList<DonutChartData> donut_chart::interpolate(const QList<DonutChartData> &old,
                                               const QList<DonutChartData> &current, double t)
{
    // Without a slice-by-slice pairing there is nothing to blend, so the new list shows at once.
    if (current.isEmpty() || old.size() != current.size())
        return current;
    QList<DonutChartData> out;
    out.reserve(current.size());
    for (qsizetype i = 0; i < current.size(); ++i) {
        const double o = logTransform(old[i].value());
        const double c = logTransform(current[i].value());
        // Linear blend in log space: with an old value of 1 (l = 1), a current value of 100 (l =
        // 3) and t = 0.5, l is 2, and the amount passed on is 10.
        const double l = o + (c - o) * t;
        const double amount = l <= 0 ? 0.0 : std::pow(10.0, l - 1);
        out.push_back(DonutChartData(amount, current[i].color()));
    }
    return out;
}

donut_chart::Ring donut_chart::ring(const QList<DonutChartData> &slices, const QSizeF &size,
                                    double strokeWidth)
{
    Ring out;
    out.strokeWidth = strokeWidth;
    if (slices.isEmpty())
        return out;
    double total = 0;
    for (const DonutChartData &slice : slices)
        total += slice.value();
    // Covers overflow to infinity as well as an empty total.
    if (!(total > 0) || !std::isfinite(total))
        return out;
    // With a 120 by 120 box and a stroke of 10, r is 60 and d, the diameter of the stroke's centre
    // line, is 110.
    const double r = std::min(size.width(), size.height()) / 2;
    const double d = 2 * (r - strokeWidth / 2);
    // The gap angle needs a chord as long as the stroke: no ring fits a smaller box.
    if (!(d > strokeWidth))
        return out;
    const QPointF centre(size.width() / 2, size.height() / 2);
    out.bounds = QRectF(centre.x() - d / 2, centre.y() - d / 2, d, d);
    // Angle of a chord one stroke long, widened by a fifth; for a stroke of 10 and d = 110 it is
    // about 0.218 rad.
    const double gap = 2 * std::asin(strokeWidth / d) * 1.2;
    // One gap per slice; with many slices this can reach zero or less, and then no arcs are drawn.
    const double budget = 2 * std::numbers::pi - slices.size() * gap;
    if (!(budget > 0))
        return out;
    // Starts at the top, half a gap past it; the sweeps plus n gaps make a full turn, so the last
    // arc ends half a gap before the top.
    double angle = -std::numbers::pi / 2 + gap / 2;
    for (const DonutChartData &slice : slices) {
        const double sweep = slice.value() / total * budget;
        if (!(sweep > 0))
            continue;
        out.arcs.push_back({angle, sweep, slice.color()});
        angle += sweep + gap;
    }
    return out;
}

DonutChart::DonutChart(QList<DonutChartData> data, timing::Interval duration, QWidget *parent)
    : QWidget(parent)
    , m_data(std::move(data))
    , m_oldData(m_data)
    , m_duration(duration)
    , m_controller(new QVariantAnimation(this))
{
    m_controller->setStartValue(0.0);
    m_controller->setEndValue(1.0);
    // Only a repaint is needed, because paintEvent reads the animation's current value.
    connect(m_controller, &QVariantAnimation::valueChanged, this, [this] { update(); });
}

void DonutChart::setData(QList<DonutChartData> data)
{
    if (data == m_data)
        return;
    // The previous target becomes the new start, even when an earlier transition is still running.
    m_oldData = m_data;
    m_data = std::move(data);
    m_controller->stop();
    // A duration of at least 1 ms keeps the animation a real run that ends at 1.
    m_controller->setDuration(std::max(1, m_duration.ms()));
    m_controller->start();
    update();
}

bool DonutChart::isAnimating() const
{
    return m_controller->state() == QAbstractAnimation::Running;
}

double DonutChart::progress() const
{
    // Outside a run this gives 1, so interpolate returns the current slices unchanged.
    return isAnimating() ? m_controller->currentValue().toDouble() : 1.0;
}

donut_chart::Ring DonutChart::currentRing() const
{
    return donut_chart::ring(donut_chart::interpolate(m_oldData, m_data, progress()),
                             QSizeF(size()), theme().ap(10));
}

void DonutChart::paintEvent(QPaintEvent *)
{
    const donut_chart::Ring ring = currentRing();
    if (ring.arcs.isEmpty())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    for (const donut_chart::Arc &arc : ring.arcs) {
        QPen pen(arc.color, ring.strokeWidth);
        pen.setCapStyle(Qt::RoundCap);
        painter.setPen(pen);
        // Qt measures angles counter-clockwise in 1/16 degree; ours run clockwise from east.
        const int start = qRound(-arc.startRadians * 180 / std::numbers::pi * 16);
        // The span is negative, so Qt draws it clockwise, the same way the arcs were laid out.
        const int span = qRound(-arc.sweepRadians * 180 / std::numbers::pi * 16);
        painter.drawArc(ring.bounds, start, span);
    }
}

} // namespace ovra::ui

#include "moc_donut_chart.cpp"
