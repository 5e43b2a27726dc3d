/*
 * Builds a rounded, optionally squashed star outline and uses it for an animated spinner. starPath
 * places alternating tip and valley vertices round the box centre, then cuts each corner with a
 * quadratic curve. CommonCircleLoading runs two endless animations. One turns the drawing; the
 * other swings the point count, and paintEvent reads both to build a fresh outline each frame.
 * m_lastPoints links the two: the paint records the count it drew, so the point-count animation
 * only asks for a repaint when that count has moved.
 */
#include "ui/widgets/loading.h"

#include <cmath>
#include <numbers>

#include <QPainter>
#include <QVariantAnimation>

#include "common/timing.h"
#include "ui/widgets/color_scheme_box.h"
#include "ui/widgets/effect.h"

namespace ovra::ui {

QPainterPath starPath(const QRectF &box, const StarShape &shape)
{
    QPainterPath path;
    const double points = std::max(2.0, shape.points);
    // The star fits the shorter side; an empty or negative box gives an empty path.
    const double outer = std::min(box.width(), box.height()) / 2;
    if (outer <= 0)
        return path;
    const double inner = outer * std::clamp(shape.innerRadiusRatio, 0.0, 1.0);
    // Squash stretches the star toward the box's own proportions.
    const double rx = outer + (box.width() / 2 - outer) * shape.squash;
    const double ry = outer + (box.height() / 2 - outer) * shape.squash;
    const QPointF c = box.center();
    // Half the angle between two tips, since tips and valleys alternate.
    const double step = std::numbers::pi / points;
    // Twice the point count rounded up, with a small epsilon so that 5.0 computed as 5.0000000001
    // still gives 10 vertices. A fractional 4.5 gives 9, ending on a tip next to the first tip,
    // which is how the outline changes continuously.
    const int count = int(std::ceil(points * 2 - 1e-9));
    // With y pointing down, -pi/2 puts vertex 0, a tip, straight up.
    const double start = -std::numbers::pi / 2 + shape.rotationDegrees * std::numbers::pi / 180;

    struct Vertex
    {
        QPointF at;
        bool tip;
    };
    std::vector<Vertex> vertices;
    vertices.reserve(count);
    for (int i = 0; i < count; ++i) {
        const double angle = start + i * step;
        const double r = (i % 2 == 0) ? 1.0 : inner / outer;
        vertices.push_back(
            {c + QPointF(std::cos(angle) * rx * r, std::sin(angle) * ry * r), i % 2 == 0});
    }
    const auto len = [](QPointF v) { return std::hypot(v.x(), v.y()); };
    // Where each corner's curve starts, on the edge from the previous vertex, and ends, on the
    // edge to the next.
    std::vector<QPointF> before(count), after(count);
    for (int i = 0; i < count; ++i) {
        const QPointF v = vertices[i].at;
        const QPointF prev = vertices[(i + count - 1) % count].at;
        const QPointF next = vertices[(i + 1) % count].at;
        const double lp = len(prev - v), ln = len(next - v);
        const double rounding = vertices[i].tip ? shape.pointRounding : shape.valleyRounding;
        // Rounding cuts the corner by up to half the shorter edge.
        const double cut = std::clamp(rounding, 0.0, 1.0) * 0.5 * std::min(lp, ln);
        // Guards against dividing by zero when neighbouring vertices coincide.
        before[i] = lp > 0 ? v + (prev - v) * (cut / lp) : v;
        after[i] = ln > 0 ? v + (next - v) * (cut / ln) : v;
    }
    path.moveTo(before[0]);
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            path.lineTo(before[i]);
        // The vertex is only the control point, so the sharp corner becomes a curve from before[i]
        // to after[i].
        path.quadTo(vertices[i].at, after[i]);
    }
    // Closing adds the last straight edge, from after[count-1] back to before[0].
    path.closeSubpath();
    return path;
}

// ---------------------------------------------------------------------------------------------

CommonCircleLoading::CommonCircleLoading(QWidget *parent)
    : QWidget(parent)
    , m_rotate(new QVariantAnimation(this))
    , m_points(new QVariantAnimation(this))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // Only the star is painted, so the parent must show through around it.
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    m_rotate->setStartValue(0.0);
    m_rotate->setEndValue(1.0);
    m_rotate->setDuration(timing::kLoadingRotation.ms());
    m_rotate->setLoopCount(-1);
    // One run is forward over the first half and back over the second.
    m_points->setStartValue(0.0);
    // One run goes 0 to 2; points() folds the second half back onto the first.
    m_points->setEndValue(2.0);
    m_points->setDuration(2 * timing::kLoadingPoints.ms());
    m_points->setLoopCount(-1);
    // The turn changes on every tick, so each tick repaints.
    connect(m_rotate, &QVariantAnimation::valueChanged, this, [this] { update(); });
    connect(m_points, &QVariantAnimation::valueChanged, this, [this] {
        // Repaint when the shape changes (the turn repaints on its own tick).
        if (points() != m_lastPoints)
            update();
    });
    m_rotate->start();
    m_points->start();
}

bool CommonCircleLoading::isRunning() const
{
    // Both animations loop forever, so this only turns false if one is stopped from outside.
    return m_rotate->state() == QAbstractAnimation::Running &&
           m_points->state() == QAbstractAnimation::Running;
}

double CommonCircleLoading::rotation() const
{
    return m_rotate->currentValue().toDouble();
}

double CommonCircleLoading::points() const
{
    const double v = m_points->currentValue().toDouble();
    // Example: v = 1.5 folds to t = 0.5, the same as v = 0.5, so the count retraces its way back.
    const double t = v <= 1.0 ? v : 2.0 - v;
    return 3.0 + 6.0 * easing::easeInOut.transform(t);
}

void CommonCircleLoading::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double side = std::min(width(), height());
    // A centred square on the shorter side, matching the box starPath sizes the star by.
    const QRectF box((width() - side) / 2, (height() - side) / 2, side, side);
    // Rotates about the square's centre rather than the widget's origin.
    p.translate(box.center());
    p.rotate(rotation() * 360.0);
    p.translate(-box.center());
    // Recorded so the point-count handler can skip repaints when the count has not moved.
    m_lastPoints = points();
    StarShape shape;
    shape.points = m_lastPoints;
    shape.pointRounding = 0.5;
    shape.valleyRounding = 0.1;
    shape.squash = 0.5;
    shape.innerRadiusRatio = 0.8;
    p.fillPath(starPath(box, shape), schemeColorsOf(this).primary);
}

} // namespace ovra::ui

// Compiled here rather than with every other moc file of the library.
#include "moc_loading.cpp"
