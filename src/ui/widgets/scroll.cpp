/*
 * Provides a thin self-painted scroll bar and two behaviours that set a scroll area up for drag
 * scrolling. CommonScrollBar paints its own track and rounded thumb, converts between thumb
 * position and slider value with thumbRect and valueAt, and fades out after an idle timer unless
 * hovered or dragged; value changes, presses and entering wake it to full opacity.
 * BaseScrollBehavior enables dragging, turns off the horizontal bar and installs a vertical
 * CommonScrollBar when the area has none; HiddenBarScrollBehavior enables dragging with both bars
 * off.
 */
#include "ui/widgets/scroll.h"

#include <algorithm>

#include <QAbstractScrollArea>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScroller>
#include <QTimer>

#include "ui/widgets/theme.h"

namespace ovra::ui {

namespace {

// The thumb never gets shorter than this many pixels, however long the content.
constexpr int kMinThumb = 24;
constexpr int kThumbRadius = 6;
constexpr int kFadeMs = 300;
// After this many ms without activity the fade-out of kFadeMs starts.
constexpr int kIdleMs = 600;

void enableDrag(QAbstractScrollArea *area)
{
    // Every pointer kind drags: touch, pen and the mouse too.
    QScroller::grabGesture(area->viewport(), QScroller::LeftMouseButtonGesture);
    QScrollerProperties props = QScroller::scroller(area->viewport())->scrollerProperties();
    // Presses reach the rows at once (their pressed look, a click); a drag that starts a scroll
    // cancels them.
    props.setScrollMetric(QScrollerProperties::MousePressEventDelay, 0.0);
    // Overshoot is off in both directions, so a drag stops at the ends instead of pulling past
    // them.
    props.setScrollMetric(QScrollerProperties::OvershootDragResistanceFactor, 0.0);
    props.setScrollMetric(QScrollerProperties::OvershootScrollDistanceFactor, 0.0);
    props.setScrollMetric(QScrollerProperties::HorizontalOvershootPolicy,
                          QVariant::fromValue(QScrollerProperties::OvershootAlwaysOff));
    props.setScrollMetric(QScrollerProperties::VerticalOvershootPolicy,
                          QVariant::fromValue(QScrollerProperties::OvershootAlwaysOff));
    QScroller::scroller(area->viewport())->setScrollerProperties(props);
}

} // namespace

CommonScrollBar::CommonScrollBar(Qt::Orientation orientation, QWidget *parent)
    : QScrollBar(orientation, parent)
{
    setObjectName(QStringLiteral("commonScrollBar"));
    // The bar paints only part of its area, so what lies behind must show through.
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    m_idle = new QTimer(this);
    m_idle->setSingleShot(true);
    m_idle->setInterval(kIdleMs);
    connect(m_idle, &QTimer::timeout, this, [this] {
        // Hovering or dragging holds the bar at full opacity; leaving and releasing restart the
        // timer.
        if (m_hovered || m_dragging)
            return;
        m_fadeAnimation.stop();
        // Fading starts from the current m_fade, so an interrupted fade continues without a jump.
        m_fadeAnimation.setStartValue(m_fade);
        m_fadeAnimation.setEndValue(0.0);
        m_fadeAnimation.setDuration(kFadeMs);
        m_fadeAnimation.start();
    });
    connect(&m_fadeAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_fade = v.toDouble();
        update();
    });
    connect(this, &QAbstractSlider::valueChanged, this, &CommonScrollBar::wake);
    // A range change alters the thumb length, so the bar repaints.
    connect(this, &QAbstractSlider::rangeChanged, this, qOverload<>(&QWidget::update));
}

void CommonScrollBar::setTrackVisibility(bool visible)
{
    m_trackVisible = visible;
    update();
}

void CommonScrollBar::setThumbVisibility(bool visible)
{
    m_thumbVisible = visible;
    update();
}

QSize CommonScrollBar::sizeHint() const
{
    return orientation() == Qt::Vertical ? QSize(kThickness, 48) : QSize(48, kThickness);
}

double CommonScrollBar::trackLength() const
{
    return orientation() == Qt::Vertical ? height() : width();
}

QRectF CommonScrollBar::thumbRect() const
{
    const double range = double(maximum()) - minimum();
    // No range means the content fits; the empty rect makes paintEvent draw no thumb.
    if (range <= 0)
        return {};
    const double track = trackLength();
    // Thumb length is the visible share of the content: track 400, range 600, pageStep 200 gives
    // 400 * 200 / 800 = 100, clamped between kMinThumb and the track.
    const double length =
        std::clamp(track * pageStep() / (range + pageStep()), double(kMinThumb), track);
    // Continuing the example, value 300 puts the start at 300 / 600 * (400 - 100) = 150.
    const double start = (value() - minimum()) / range * (track - length);
    return orientation() == Qt::Vertical ? QRectF(0, start, width(), length)
                                         : QRectF(start, 0, length, height());
}

int CommonScrollBar::valueAt(double thumbStart) const
{
    const QRectF thumb = thumbRect();
    const double length = orientation() == Qt::Vertical ? thumb.height() : thumb.width();
    // free is how far the thumb can travel; zero or less when it fills the track.
    const double free = trackLength() - length;
    if (free <= 0)
        return minimum();
    // Inverse of thumbRect: start 150 over free 300 with range 0..600 gives qRound(0.5 * 600) =
    // 300; starts past either end clamp.
    const double ratio = std::clamp(thumbStart / free, 0.0, 1.0);
    return minimum() + qRound(ratio * (double(maximum()) - minimum()));
}

void CommonScrollBar::wake()
{
    // Activity stops any fade, shows the bar fully and restarts the idle countdown.
    m_fadeAnimation.stop();
    m_fade = 1.0;
    update();
    m_idle->start();
}

void CommonScrollBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const SchemeColors &c = theme().colors();
    // A hidden track still shows while hovered, fading with the thumb.
    const double trackAlpha = m_trackVisible ? 1.0 : (m_hovered ? m_fade : 0.0);
    if (trackAlpha > 0) {
        p.setOpacity(trackAlpha);
        p.fillRect(rect(), withAlpha(c.onSurface, 15));
    }
    const QRectF thumb = thumbRect();
    const double thumbAlpha = m_thumbVisible ? 1.0 : m_fade;
    if (thumb.isEmpty() || thumbAlpha <= 0)
        return;
    p.setOpacity(thumbAlpha);
    p.setPen(Qt::NoPen);
    // The thumb is drawn stronger while dragged or hovered.
    p.setBrush(withAlpha(c.onSurfaceVariant, m_dragging || m_hovered ? 153 : 97));
    // The radius is capped at half the thinner side so a narrow thumb still rounds evenly.
    const double r = std::min<double>(kThumbRadius, std::min(thumb.width(), thumb.height()) / 2);
    p.drawRoundedRect(thumb, r, r);
}

void CommonScrollBar::mousePressEvent(QMouseEvent *event)
{
    // Other buttons are ignored so they can reach the parent.
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    wake();
    const QPointF pos = event->position();
    const QRectF thumb = thumbRect();
    const double along = orientation() == Qt::Vertical ? pos.y() : pos.x();
    const double thumbStart = orientation() == Qt::Vertical ? thumb.top() : thumb.left();
    const double length = orientation() == Qt::Vertical ? thumb.height() : thumb.width();
    if (!thumb.contains(pos)) {
        // A click on the track centres the thumb there.
        setValue(valueAt(along - length / 2));
        // After a track click the thumb is held by its centre for the rest of the drag.
        m_dragOffset = length / 2;
    } else {
        // A press on the thumb keeps the grab point under the cursor while dragging.
        m_dragOffset = along - thumbStart;
    }
    m_dragging = true;
    // setSliderDown makes QAbstractSlider emit its pressed and released signals.
    setSliderDown(true);
    event->accept();
}

void CommonScrollBar::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_dragging) {
        event->ignore();
        return;
    }
    const double along =
        orientation() == Qt::Vertical ? event->position().y() : event->position().x();
    // Cursor position minus the grab offset is where the thumb should start.
    setValue(valueAt(along - m_dragOffset));
    event->accept();
}

void CommonScrollBar::mouseReleaseEvent(QMouseEvent *event)
{
    m_dragging = false;
    setSliderDown(false);
    // Release restarts the idle timer, so the bar fades after kIdleMs unless hovered.
    m_idle->start();
    event->accept();
    update();
}

void CommonScrollBar::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    wake();
    QScrollBar::enterEvent(event);
}

void CommonScrollBar::leaveEvent(QEvent *event)
{
    m_hovered = false;
    m_idle->start();
    update();
    QScrollBar::leaveEvent(event);
}

CommonScrollBar *CommonScrollBar::install(QAbstractScrollArea *area, bool trackVisible,
                                          bool thumbVisible)
{
    // The bar becomes the area's vertical bar and shows only when the content overflows.
    auto *bar = new CommonScrollBar(Qt::Vertical, area);
    bar->setTrackVisibility(trackVisible);
    bar->setThumbVisibility(thumbVisible);
    area->setVerticalScrollBar(bar);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    return bar;
}

void BaseScrollBehavior::apply(QAbstractScrollArea *area)
{
    enableDrag(area);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // An area that already has a CommonScrollBar keeps it with its visibility settings.
    if (!qobject_cast<CommonScrollBar *>(area->verticalScrollBar()))
        CommonScrollBar::install(area);
}

void HiddenBarScrollBehavior::apply(QAbstractScrollArea *area)
{
    enableDrag(area);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // With both bars off the area still scrolls by dragging.
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

} // namespace ovra::ui
