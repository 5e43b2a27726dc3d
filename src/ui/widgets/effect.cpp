/*
 * Evaluates cubic Bézier easing curves and implements three animated pieces that use them.
 * CubicCurve::transform solves the curve's x for its parameter and returns the matching y; the
 * widgets pass their animation's raw 0-to-1 value through the named curves. EffectGestureDetector
 * reparents one child and filters the events of that child and all its descendant widgets to
 * detect a long press. It shrinks the child by animating the child's geometry, then restores it.
 * CommonExpandIcon turns a chevron with an animation that can reverse mid-way, and
 * commonProxyDecorator paints a pixmap scaled about its centre.
 */
#include "ui/widgets/effect.h"

#include <algorithm>
#include <cmath>

#include <QChildEvent>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QVariantAnimation>

#include "common/timing.h"
#include "ui/widgets/icon.h"
#include "ui/widgets/theme.h"

namespace ovra::ui {

namespace {

double bezier(double a, double b, double t)
{
    // One coordinate of a cubic Bézier whose end points are 0 and 1.
    const double u = 1.0 - t;
    // Bernstein form with control values 0, a, b and 1. For a = b = 0.25 and t = 0.5 this gives
    // 0.09375 + 0.09375 + 0.125 = 0.3125.
    return 3 * u * u * t * a + 3 * u * t * t * b + t * t * t;
}

double bezierSlope(double a, double b, double t)
{
    const double u = 1.0 - t;
    // The derivative of bezier with respect to t, used as the slope for Newton steps.
    return 3 * u * u * a + 6 * u * t * (b - a) + 3 * t * t * (1.0 - b);
}

} // namespace

double CubicCurve::transform(double t) const
{
    // Inputs outside 0 to 1 are pinned to the end points, so the back curves overshoot only in
    // between.
    if (t <= 0.0)
        return 0.0;
    if (t >= 1.0)
        return 1.0;
    // Find the parameter whose x is t: Newton steps, then bisection when the slope is flat.
    double s = t;
    for (int i = 0; i < 8; ++i) {
        const double dx = bezier(x1, x2, s) - t;
        // Once x matches t to within 1e-7, the y at the same parameter is the answer.
        if (std::abs(dx) < 1e-7)
            return bezier(y1, y2, s);
        const double slope = bezierSlope(x1, x2, s);
        // A nearly flat slope would throw the Newton step far away, so the bisection below takes
        // over.
        if (std::abs(slope) < 1e-6)
            break;
        s -= dx / slope;
    }
    // Bisection relies on x rising with s. That holds when both control x values lie within 0 to
    // 1, as in every curve in easing.
    double lo = 0.0, hi = 1.0;
    s = t;
    for (int i = 0; i < 60; ++i) {
        const double x = bezier(x1, x2, s);
        if (std::abs(x - t) < 1e-9)
            break;
        (x < t ? lo : hi) = s;
        s = (lo + hi) / 2;
    }
    return bezier(y1, y2, s);
}

// ---------------------------------------------------------------------------------------------

EffectGestureDetector::EffectGestureDetector(QWidget *child, std::function<void()> onLongPress,
                                             QWidget *parent)
    : QWidget(parent)
    , m_child(child)
    , m_onLongPress(std::move(onLongPress))
    , m_animation(new QVariantAnimation(this))
    , m_pressTimer(new QTimer(this))
{
    m_animation->setDuration(timing::kPressEffectDuration.ms());
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        const double t = v.toDouble();
        // The raw linear value goes through easeOut and is mapped from the scale at the start of
        // the run to the target.
        m_scale = m_from + (m_target - m_from) * easing::easeOut.transform(t);
        placeChild();
    });
    // The long press fires once after kLongPress, unless a move out of the widget, a release, a
    // hide or a focus loss stops the timer first.
    m_pressTimer->setSingleShot(true);
    m_pressTimer->setInterval(timing::kLongPress.ms());
    connect(m_pressTimer, &QTimer::timeout, this, &EffectGestureDetector::longPressStarted);
    if (m_child) {
        m_child->setParent(this);
        // Filters the child and its whole widget subtree, because presses land on the innermost
        // widget under the cursor.
        watch(m_child);
    }
}

QSize EffectGestureDetector::sizeHint() const
{
    // The detector takes the child's size hints, so layouts treat it like the child.
    return m_child ? m_child->sizeHint() : QSize();
}

QSize EffectGestureDetector::minimumSizeHint() const
{
    return m_child ? m_child->minimumSizeHint() : QSize();
}

void EffectGestureDetector::watch(QObject *object)
{
    // Only widget children are followed. Widgets added later are picked up through ChildAdded in
    // eventFilter.
    object->installEventFilter(this);
    for (QObject *c : object->children()) {
        if (c->isWidgetType())
            watch(c);
    }
}

bool EffectGestureDetector::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::ChildAdded: {
        // ChildAdded reaches every watched widget, so widgets added at any depth get filtered too.
        auto *added = static_cast<QChildEvent *>(event)->child();
        if (added->isWidgetType())
            watch(added);
        break;
    }
    case QEvent::MouseButtonPress:
        // Only the left button arms the long-press timer.
        if (static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
            m_pressTimer->start();
        break;
    case QEvent::MouseMove: {
        // Moving away from the press point is a drag, not a long press.
        auto *w = qobject_cast<QWidget *>(watched);
        auto *me = static_cast<QMouseEvent *>(event);
        // The test uses the rect of the widget that received the move, which can be a descendant
        // smaller than the child.
        if (m_pressTimer->isActive() && w && !w->rect().contains(me->position().toPoint()))
            m_pressTimer->stop();
        break;
    }
    case QEvent::MouseButtonRelease:
        // The synthetic release sent below comes back through this filter; m_cancelling keeps it
        // from being treated as the end of another long press.
        if (m_held && !m_cancelling) {
            // The press was a long press: the child gets its release away from itself, which
            // clears its pressed state without a click.
            auto *w = qobject_cast<QWidget *>(watched);
            auto *me = static_cast<QMouseEvent *>(event);
            m_pressTimer->stop();
            m_held = false;
            animateTo(1.0);
            if (w) {
                const QPointF away(-QWIDGETSIZE_MAX, -QWIDGETSIZE_MAX);
                QMouseEvent cancel(QEvent::MouseButtonRelease, away, w->mapToGlobal(away),
                                   me->button(), me->buttons(), me->modifiers());
                m_cancelling = true;
                // sendEvent delivers synchronously, so the flag is cleared only after the child
                // has handled the release.
                QCoreApplication::sendEvent(w, &cancel);
                m_cancelling = false;
            }
            // The real release is consumed, so the child never sees a release on itself after a
            // long press.
            return true;
        }
        [[fallthrough]];
    case QEvent::Hide:
    case QEvent::FocusOut:
        // Any other release, a hide or a focus loss cancels a pending long press and restores the
        // scale if the child was held.
        m_pressTimer->stop();
        if (m_held) {
            m_held = false;
            animateTo(1.0);
        }
        break;
    default:
        break;
    }
    // Everything not consumed above goes to the base implementation.
    return QWidget::eventFilter(watched, event);
}

void EffectGestureDetector::longPressStarted()
{
    m_held = true;
    // Shrinks first, then calls the handler.
    animateTo(0.95);
    if (m_onLongPress)
        m_onLongPress();
}

void EffectGestureDetector::animateTo(double scale)
{
    m_animation->stop();
    // Each run starts from the scale shown now, so a release halfway through the shrink grows back
    // from there without a jump.
    m_from = m_scale;
    m_target = scale;
    m_animation->setDuration(timing::kPressEffectDuration.ms());
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    m_animation->start();
}

void EffectGestureDetector::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeChild();
}

void EffectGestureDetector::placeChild()
{
    if (!m_child)
        return;
    // Widgets cannot be drawn scaled while they stay interactive: the child's frame shrinks
    // about the centre instead.
    const QSizeF full = size();
    const QSizeF scaled = full * m_scale;
    // A 200 by 100 detector at 0.95 gives a 190 by 95 frame at (5, 2.5), which toRect rounds to
    // whole pixels.
    const QPointF origin((full.width() - scaled.width()) / 2,
                         (full.height() - scaled.height()) / 2);
    m_child->setGeometry(QRectF(origin, scaled).toRect());
}

// ---------------------------------------------------------------------------------------------

CommonExpandIcon::CommonExpandIcon(bool expanded, QWidget *parent)
    : QWidget(parent)
    , m_animation(new QVariantAnimation(this))
    , m_expanded(expanded)
{
    m_animation->setDuration(timing::kExpandIconDuration.ms());
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    // Created expanded: at the end from the first frame, no animation.
    m_animation->setCurrentTime(expanded ? m_animation->duration() : 0);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this] { update(); });
    // Clicks pass through the icon to the widget beneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

double CommonExpandIcon::turns() const
{
    // The fraction of time elapsed; max guards against a zero duration. With the Backward
    // direction the current time falls, so t runs back toward 0.
    double t = double(m_animation->currentTime()) / std::max(1, m_animation->duration());
    // When not running, the state alone decides, so a finished or stopped animation shows 0 or 0.5
    // turns exactly.
    if (m_animation->state() != QAbstractAnimation::Running)
        t = m_expanded ? 1.0 : 0.0;
    return 0.5 * easing::standard.transform(t);
}

void CommonExpandIcon::setExpanded(bool expanded)
{
    if (expanded == m_expanded)
        return;
    m_expanded = expanded;
    // A run already under way keeps its time, so a reversal turns back from the current angle.
    // Starting idle begins at 0 when expanding or at the full duration when collapsing.
    const int at = m_animation->state() == QAbstractAnimation::Running
                       ? m_animation->currentTime()
                       : (expanded ? 0 : m_animation->duration());
    m_animation->stop();
    m_animation->setDuration(timing::kExpandIconDuration.ms());
    m_animation->setDirection(expanded ? QAbstractAnimation::Forward
                                       : QAbstractAnimation::Backward);
    m_animation->start();
    // Applied after start, which would otherwise reset the time to the start of the chosen
    // direction. For example, with a 200 ms duration reversed at 100 ms, the chevron takes 100 ms
    // to return.
    m_animation->setCurrentTime(std::min(at, m_animation->duration()));
}

void CommonExpandIcon::setColor(const QColor &color)
{
    m_color = color;
    update();
}

void CommonExpandIcon::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double side = std::min(width(), height());
    const QRectF box((width() - side) / 2, (height() - side) / 2, side, side);
    // Rotates about the centre of the largest centred square, where the glyph is drawn.
    p.translate(box.center());
    p.rotate(turns() * 360.0);
    p.translate(-box.center());
    // Without a colour set, the palette's window-text colour is used.
    const QColor color = m_color.isValid() ? m_color : palette().color(QPalette::WindowText);
    paintGlyph(p, Glyph::expandMore, box, color);
}

// ---------------------------------------------------------------------------------------------

double commonProxyDecoratorScale(double animationValue)
{
    // Runs from 1 to 1.02; easeInOut is symmetric, so v = 0.5 gives 1.01.
    return 1.0 + 0.02 * easing::easeInOut.transform(animationValue);
}

void commonProxyDecorator(QPainter &painter, const QPixmap &item, const QRectF &target,
                          double animationValue)
{
    const double s = commonProxyDecoratorScale(animationValue);
    // save and restore leave the caller's transform and render hints as they were.
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.translate(target.center());
    painter.scale(s, s);
    painter.translate(-target.center());
    painter.drawPixmap(target, item, QRectF(item.rect()));
    painter.restore();
}

} // namespace ovra::ui

// Compiled here rather than with every other moc file of the library.
#include "moc_effect.cpp"
