// The tab bar's input: taps, drags of the thumb, a long press that continues as a drag, and the
// arrow keys.

#include <algorithm>
#include <cmath>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>

#include "common/timing.h"
#include "ui/widgets/common_tab_bar.h"
#include "ui/widgets/spring_simulation.h"

namespace ovra::ui {

namespace {
// The scale the thumb shrinks to while a press or drag holds it.
constexpr double kThumbShrunk = 0.95;
} // namespace

// ---- Gestures ----

void CommonTabBar::mousePressEvent(QMouseEvent *event)
{
    // A press while the thumb is being dragged (by another pointer) is ignored.
    if (segmentCount() == 0 || event->button() != Qt::LeftButton || isThumbDragged() ||
        m_tracking) {
        // An ignored press passes on to the parent widget.
        event->ignore();
        return;
    }
    m_tracking = true;
    m_dragging = false;
    m_pressPos = event->position();
    // The timer is stopped once a drag starts or the button is released.
    m_longPress->start(timing::kLongPress.ms());
    onDown(toRender(event->position()));
}

void CommonTabBar::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_tracking)
        return;
    // A drag begins once the Manhattan distance reaches the platform threshold. With a threshold
    // of 10, a move of (6, 5) gives 11 and starts it.
    if (!m_dragging &&
        (event->position() - m_pressPos).manhattanLength() >= QApplication::startDragDistance()) {
        m_dragging = true;
        m_longPress->stop();
    }
    if (m_dragging)
        onUpdate(toRender(event->position()));
}

void CommonTabBar::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_tracking || event->button() != Qt::LeftButton)
        return;
    m_tracking = false;
    m_longPress->stop();
    if (m_dragging) {
        m_dragging = false;
        onEnd();
    } else {
        // Without a drag the release is a tap. onCancel then resets the press state and any thumb
        // shrink.
        onTapUp(toRender(event->position()));
        // The drag that never started is cancelled.
        onCancel();
    }
}

void CommonTabBar::keyPressEvent(QKeyEvent *event)
{
    const int n = segmentCount();
    if (n == 0) {
        QWidget::keyPressEvent(event);
        return;
    }
    int step = 0;
    // Left and Right swap their step in right-to-left layouts.
    if (event->key() == Qt::Key_Left)
        step = layoutDirection() == Qt::RightToLeft ? 1 : -1;
    else if (event->key() == Qt::Key_Right)
        step = layoutDirection() == Qt::RightToLeft ? -1 : 1;
    if (step == 0) {
        QWidget::keyPressEvent(event);
        return;
    }
    int i = indexOf(m_options.selectedValue);
    // Steps over disabled entries, at most n times, stopping at the ends. Example: entries 0 to 2
    // with 1 disabled, chosen 0, Right: 1 is skipped and 2 is reported. If all are disabled,
    // report refuses the last one reached.
    for (int tries = 0; tries < n; ++tries) {
        i = i < 0 ? 0 : std::clamp(i + step, 0, n - 1);
        if (!isDisabled(m_options.children[i].value))
            break;
    }
    report(m_options.children[i].value);
}

void CommonTabBar::onDown(const QPointF &pos)
{
    const auto s = segmentForXPosition(pos.x());
    if (!s)
        return;
    // Records whether the press began on the highlighted segment. A press that starts on a
    // disabled segment leaves the whole gesture inert.
    m_startedOnThumb = m_highlighted == *s;
    m_startedOnDisabled = isDisabled(*s);
    if (m_startedOnDisabled)
        return;
    setPressed(*s);
    if (isThumbDragged())
        playThumbScaleAnimation(true);
}

void CommonTabBar::onUpdate(const QPointF &pos)
{
    const auto s = segmentForXPosition(pos.x());
    if (!s || m_startedOnDisabled || isDisabled(*s))
        return;
    // While the thumb is dragged, the highlight follows the pointer at once. Otherwise the press
    // is dropped once the pointer strays too far.
    if (isThumbDragged()) {
        setPressed(*s);
        onHighlightChangedByGesture(*s);
    } else {
        setPressed(hasDraggedTooFar(pos) ? std::nullopt : s);
    }
}

void CommonTabBar::onEnd()
{
    // A thumb drag reports where the thumb ended; a plain drag reports the segment still pressed.
    if (isThumbDragged()) {
        playThumbScaleAnimation(false);
        if (m_highlighted)
            report(*m_highlighted);
    } else if (m_pressed) {
        onHighlightChangedByGesture(*m_pressed);
        report(*m_pressed);
    }
    m_startedOnThumb.reset();
    setPressed(std::nullopt);
}

void CommonTabBar::onCancel()
{
    if (isThumbDragged())
        playThumbScaleAnimation(false);
    m_startedOnThumb.reset();
    setPressed(std::nullopt);
}

void CommonTabBar::onTapUp(const QPointF &pos)
{
    // A tap during a thumb drag reports nothing; onCancel restores the thumb's scale.
    if (isThumbDragged())
        return;
    setPressed(std::nullopt);
    if (const auto s = segmentForXPosition(pos.x()))
        report(*s);
}

void CommonTabBar::onHighlightChangedByGesture(const QVariant &value)
{
    if (m_highlighted == value)
        return;
    m_highlighted = value;
    startThumbSlide();
    refreshOpacities();
    update();
}

void CommonTabBar::setPressed(std::optional<QVariant> value)
{
    if (m_pressed == value)
        return;
    m_pressed = value;
    refreshOpacities();
    update();
}

void CommonTabBar::playThumbScaleAnimation(bool shrink)
{
    m_thumbScale->animate(m_thumbScale->value(), shrink ? kThumbShrunk : 1.0);
}

bool CommonTabBar::hasDraggedTooFar(const QPointF &pos) const
{
    const QSizeF size(segmentRect(segmentCount() - 1).right(), segmentHeight());
    // Distance outside the box of all segments. With the segments 300 by 32 and the pointer at
    // (360, 60): dx 60, dy 28, 3600 + 784 > 2500, a 50 px radius, so too far.
    const double dx = std::max(std::abs(pos.x() - size.width() / 2) - size.width() / 2, 0.0);
    const double dy = std::max(std::abs(pos.y() - size.height() / 2) - size.height() / 2, 0.0);
    return dx * dx + dy * dy > 2500;
}

void CommonTabBar::report(const QVariant &value)
{
    // Disabled values and the current choice are not reported. The choice itself changes only when
    // the caller passes it back.
    if (isDisabled(value) || m_options.selectedValue == value)
        return;
    if (m_options.onSelected)
        m_options.onSelected(value);
}

} // namespace ovra::ui
