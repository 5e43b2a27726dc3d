#include "ui/widgets/page_transition.h"

#include <algorithm>

#include <QPainter>

#include "ui/widgets/scaffold_navigator.h"
#include "ui/widgets/theme.h"

namespace ovra::ui {

namespace {

// 0 before `begin`, 1 after `end`, linear between.
double interval(double t, double begin, double end)
{
    return std::clamp((t - begin) / (end - begin), 0.0, 1.0);
}

} // namespace

SharedAxisFrame sharedAxisAt(double t, bool reverse)
{
    t = std::clamp(t, 0.0, 1.0);
    SharedAxisFrame frame;
    // Both directions ease out at their own end: a pop runs the curve's flipped form.
    const double moved = reverse ? curves::flipped(curves::fastOutSlowIn(), t)
                                 : curves::fastOutSlowIn().valueForProgress(t);
    frame.incomingOffset = kSharedAxisDistance * (1.0 - moved);
    frame.outgoingOffset = -kSharedAxisDistance * moved;
    if (reverse) {
        // The popped page goes first (t from 1 to 0.7), then the page below comes back.
        frame.incomingOpacity = interval(t, 0.7, 1.0);
        frame.outgoingOpacity = 1.0 - interval(t, 0.0, 0.7);
    } else {
        frame.outgoingOpacity = 1.0 - interval(t, 0.0, 0.3);
        frame.incomingOpacity = interval(t, 0.3, 1.0);
    }
    return frame;
}

SharedAxisCover::SharedAxisCover(QWidget *navigator, RouteAnimation *animation)
    : QWidget(navigator)
    , m_animation(animation)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(navigator->rect());
    connect(animation, &RouteAnimation::valueChanged, this, qOverload<>(&QWidget::update));
}

void SharedAxisCover::capture(QWidget *incoming, QWidget *outgoing)
{
    m_incoming = incoming ? incoming->grab() : QPixmap();
    m_outgoing = outgoing ? outgoing->grab() : QPixmap();
    setGeometry(parentWidget()->rect());
    update();
}

void SharedAxisCover::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // No fill of its own: what shows between the pages is the window's background.
    painter.fillRect(rect(), theme().colors().surface);
    if (!m_animation)
        return;
    const SharedAxisFrame f = sharedAxisAt(
        m_animation->value(), m_animation->status() == AnimationStatus::reverse);
    if (!m_outgoing.isNull() && f.outgoingOpacity > 0) {
        painter.setOpacity(f.outgoingOpacity);
        painter.drawPixmap(QPointF(f.outgoingOffset, 0), m_outgoing);
    }
    if (!m_incoming.isNull() && f.incomingOpacity > 0) {
        painter.setOpacity(f.incomingOpacity);
        painter.drawPixmap(QPointF(f.incomingOffset, 0), m_incoming);
    }
}

} // namespace ovra::ui

#include "moc_page_transition.cpp"
