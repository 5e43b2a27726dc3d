/*
 * Cross-fades and slides between two children, driven by a QVariantAnimation running from 0 to 1.
 * value() gives the progress, relayout places and fades both children from it on every value and
 * state change, and sizeHint blends the two children's hints by it. m_forward holds the direction:
 * the child it points to is on top, takes input and fills the height, while the other is shown
 * only during the animation. setCrossSlideState reverses from the current progress instead of
 * restarting.
 */
#include "ui/widgets/animated_cross_slide.h"

#include <cmath>

#include <QGraphicsOpacityEffect>
#include <QVariantAnimation>

#include "common/timing.h"
#include "ui/widgets/effect.h"

namespace ovra::ui {

double AnimatedCrossSlide::secondOffset(double t)
{
    // Example: at t = 0 the second child is one full width to the right and fully transparent; at
    // t = 1 it sits at 0 and is opaque.
    return 1.0 - easing::easeOut.transform(t);
}

double AnimatedCrossSlide::secondOpacity(double t)
{
    return easing::easeOut.transform(t);
}

AnimatedCrossSlide::AnimatedCrossSlide(QWidget *firstChild, QWidget *secondChild,
                                       CrossSlideState state, QWidget *parent)
    : QWidget(parent)
    , m_first(firstChild)
    , m_second(secondChild)
    , m_firstFade(new QGraphicsOpacityEffect(this))
    , m_secondFade(new QGraphicsOpacityEffect(this))
    , m_controller(new QVariantAnimation(this))
    , m_state(state)
{
    m_controller->setStartValue(0.0);
    m_controller->setEndValue(1.0);
    m_controller->setDuration(timing::kCrossSlideDuration.ms());
    // Created showing the second child: at the end, no animation.
    m_forward = state == CrossSlideState::showSecond;
    // Places the stopped animation at its end so value() and the layout start at 1 or 0.
    m_controller->setCurrentTime(m_forward ? m_controller->duration() : 0);
    connect(m_controller, &QVariantAnimation::valueChanged, this, [this] { relayout(); });
    connect(m_controller, &QVariantAnimation::stateChanged, this, [this] {
        relayout();
        // A stop also updates the geometry, so the size hint settles on the end child's size.
        updateGeometry();
    });
    if (m_first) {
        m_first->setParent(this);
        m_first->setGraphicsEffect(m_firstFade);
    }
    if (m_second) {
        m_second->setParent(this);
        m_second->setGraphicsEffect(m_secondFade);
    }
    // The sliding children never draw outside the box.
    setAttribute(Qt::WA_NoSystemBackground);
    relayout();
}

AnimatedCrossSlide::~AnimatedCrossSlide()
{
    // A running animation, deleted with the children, reports that it stopped: by then this box
    // is gone.
    m_controller->disconnect(this);
}

double AnimatedCrossSlide::value() const
{
    // When not running, the end of the current direction: 1 toward the second child, 0 toward the
    // first.
    if (m_controller->state() != QAbstractAnimation::Running)
        return m_forward ? 1.0 : 0.0;
    return m_controller->currentValue().toDouble();
}

bool AnimatedCrossSlide::isAnimating() const
{
    return m_controller->state() == QAbstractAnimation::Running;
}

QWidget *AnimatedCrossSlide::topChild() const
{
    // Running forward or completed: the second child is on top.
    return m_forward ? m_second : m_first;
}

QWidget *AnimatedCrossSlide::bottomChild() const
{
    return m_forward ? m_first : m_second;
}

void AnimatedCrossSlide::setDuration(int ms)
{
    // Keeps the progress under the new duration: at 0.5 with 300 ms it jumps to 150 ms; a stopped
    // animation is left at its time.
    const double at = value();
    m_controller->setDuration(ms);
    if (isAnimating())
        m_controller->setCurrentTime(int(std::round(at * ms)));
}

void AnimatedCrossSlide::setCrossSlideState(CrossSlideState state)
{
    if (state == m_state)
        return;
    m_state = state;
    // Read before m_forward changes and the animation stops, since value() would then report the
    // new end instead of the current progress.
    const double at = value();
    m_forward = state == CrossSlideState::showSecond;
    m_controller->stop();
    m_controller->setDirection(m_forward ? QAbstractAnimation::Forward
                                         : QAbstractAnimation::Backward);
    m_controller->start();
    // Reverses from where it is.
    m_controller->setCurrentTime(int(std::round(at * m_controller->duration())));
    relayout();
}

void AnimatedCrossSlide::setSecondChild(QWidget *child)
{
    // The old second child is deleted at once; a null child leaves the first child alone in the
    // box.
    delete m_second;
    m_second = child;
    if (child) {
        // The old fade went with the old child.
        m_secondFade = new QGraphicsOpacityEffect(this);
        child->setParent(this);
        child->setGraphicsEffect(m_secondFade);
    }
    relayout();
}

QSize AnimatedCrossSlide::sizeHint() const
{
    const QSize a = m_first ? m_first->sizeHint() : QSize(0, 0);
    const QSize b = m_second ? m_second->sizeHint() : QSize(0, 0);
    // The size follows the top child, animated between the two (linear).
    const double t = value();
    // Example: a = 100×40, b = 200×80, t = 0.25 gives 125×50.
    return {int(std::round(a.width() + (b.width() - a.width()) * t)),
            int(std::round(a.height() + (b.height() - a.height()) * t))};
}

QSize AnimatedCrossSlide::minimumSizeHint() const
{
    // No minimum, so a layout may shrink the box while the children change.
    return {0, 0};
}

void AnimatedCrossSlide::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    relayout();
}

void AnimatedCrossSlide::relayout()
{
    const double t = value();
    const bool running = isAnimating();
    QWidget *top = topChild();
    QWidget *bottom = bottomChild();
    const auto place = [&](QWidget *child, double offset, double opacity,
                           QGraphicsOpacityEffect *fade) {
        if (!child)
            return;
        // The top child fills the box's height; the other keeps its own hinted height, clamped at
        // 0 because an invalid hint is negative.
        const int h = child == top ? height() : std::max(child->sizeHint().height(), 0);
        child->setGeometry(int(std::round(offset * width())), 0, width(), h);
        // Clamped so an easing value outside 0 to 1 still gives a valid opacity.
        fade->setOpacity(std::clamp(opacity, 0.0, 1.0));
    };
    place(m_first, firstOffset(t), firstOpacity(t), m_firstFade);
    place(m_second, secondOffset(t), secondOpacity(t), m_secondFade);
    if (top) {
        top->setAttribute(Qt::WA_TransparentForMouseEvents, false);
        top->setVisible(true);
        top->raise();
    }
    if (bottom) {
        // The bottom child takes no input and no focus, and shows only while animating.
        bottom->setAttribute(Qt::WA_TransparentForMouseEvents, true);
        bottom->setVisible(running);
        // Moves focus off the bottom child, which may be hidden and takes no input.
        if (bottom->hasFocus() || bottom->isAncestorOf(focusWidget()))
            bottom->clearFocus();
    }
    updateGeometry();
    // Sent after every placement, including each animation step.
    emit relaidOut();
}

} // namespace ovra::ui

// Compiled here rather than with every other moc file of the library.
#include "moc_animated_cross_slide.cpp"
