/*
 * Watches a scroll area and its viewport with an event filter, and turns a downward drag or an
 * upward wheel at the top into a pull distance. setPull turns that distance into the indicator's
 * place and visibility. On release, or when the wheel goes quiet, a pull of at least kThreshold
 * starts the coroutine refresh; a smaller pull animates back to zero through the settle animation.
 * While the refresh runs, the pull is held at the threshold, a frame ticker spins the arc and
 * viewport input passes through untouched; when the refresh's task ends, the pull settles back to
 * zero.
 */
#include "ui/widgets/pull_to_refresh.h"

#include <cmath>
#include <numbers>

#include <QAbstractScrollArea>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <QVariantAnimation>
#include <QWheelEvent>

#include "common/app_log.h"
#include "ui/widgets/frame_driver.h"
#include "ui/widgets/kit_timing.h"
#include "ui/widgets/theme.h"

namespace ovra::ui {

namespace {
constexpr int kSize = 40;
constexpr double kDragFactor = 0.5;  // the indicator follows half the pointer's way
constexpr double kWheelFactor = 0.25; // and a quarter of the wheel's
// Wheel pulls come as separate events with no release, so this much quiet ends the pull just as a
// release would.
constexpr int kWheelIdleMs = 200;
} // namespace

PullToRefresh::PullToRefresh(QAbstractScrollArea *area,
                             std::function<QCoro::Task<void>()> onRefresh)
    : QWidget(area)
    , m_area(area)
    , m_areaObject(area)
    , m_onRefresh(std::move(onRefresh))
    , m_wheelEnd(new QTimer(this))
    , m_spinner(new FrameTicker(this))
    , m_settle(new QVariantAnimation(this))
{
    // The indicator is drawn over the list, but every click still reaches the list under it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    resize(kSize, kSize);
    hide();
    // The viewport gets the mouse and wheel input, and the area itself gets key presses and
    // resizes, so both are filtered.
    area->viewport()->installEventFilter(this);
    area->installEventFilter(this);
    m_wheelEnd->setSingleShot(true);
    m_wheelEnd->setInterval(kWheelIdleMs);
    connect(m_wheelEnd, &QTimer::timeout, this, &PullToRefresh::release);
    connect(m_spinner, &FrameTicker::tick, this, [this] {
        // The spin is a fraction of a turn that grows by 0.05 each frame and wraps at 1, so a full
        // turn takes 20 frames.
        m_spin = std::fmod(m_spin + 0.05, 1.0);
        update();
    });
    connect(m_settle, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &v) { setPull(v.toDouble()); });
}

bool PullToRefresh::atTop() const
{
    // Returns false once the area is gone, so no pull can start then.
    return m_area && m_area->verticalScrollBar()->value() <= m_area->verticalScrollBar()->minimum();
}

void PullToRefresh::setPull(double pull)
{
    // A drag back above its start gives a negative pull, which is clamped to 0.
    m_pull = std::max(0.0, pull);
    if (!m_area)
        return;
    // Hidden at zero pull unless a refresh is running.
    setVisible(m_pull > 0 || m_refreshing);
    // Slides down from above the top edge, never further than twice the threshold.
    const double shown = std::min(m_pull, 2 * kThreshold);
    // Centred across the area. The top is the pull minus the indicator's 40: at pull 0 it sits
    // just above the area, and at pull 200 it stops at 128 - 40 = 88.
    move((m_area->width() - kSize) / 2, int(shown - kSize));
    raise();
    update();
}

void PullToRefresh::settleTo(double pull)
{
    // The settle starts from the current pull, so a settle that cuts into another one does not
    // jump.
    m_settle->stop();
    m_settle->setStartValue(m_pull);
    m_settle->setEndValue(pull);
    m_settle->setDuration(timing::kPullSettle.ms());
    m_settle->start();
}

void PullToRefresh::release()
{
    // During a refresh the indicator stays where run holds it.
    m_dragging = false;
    if (m_refreshing)
        return;
    // For example, a pull of 70 refreshes, a pull of 30 slides back to 0, and a pull of 0 does
    // nothing.
    if (m_pull >= kThreshold)
        refresh();
    else if (m_pull > 0)
        settleTo(0);
}

void PullToRefresh::refresh()
{
    if (m_refreshing)
        return;
    run();
}

QCoro::Task<void> PullToRefresh::run()
{
    m_refreshing = true;
    m_settle->stop();
    setPull(kThreshold);
    m_spinner->start();
    emit refreshStarted();
    // The widget may be destroyed while the refresh is awaited, so this guard is checked before
    // any member is touched afterwards.
    QPointer<PullToRefresh> self(this);
    try {
        // With no callback the refresh ends at once, and both signals are still emitted.
        if (m_onRefresh)
            co_await m_onRefresh();
    } catch (const std::exception &e) {
        appLog(AppLogLevel::warning, QStringLiteral("refresh failed: %1").arg(QString::fromUtf8(e.what())));
    }
    if (!self)
        co_return;
    m_refreshing = false;
    m_spinner->stop();
    settleTo(0);
    emit refreshFinished();
}

bool PullToRefresh::eventFilter(QObject *watched, QEvent *event)
{
    // Only input and resizes matter. Other events also come while the area is being destroyed,
    // its scroll-area part gone already, and then it must not be reached through its type.
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::Resize:
    case QEvent::Wheel:
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease:
        break;
    default:
        return false;
    }
    // The area can be gone while its viewport still sends events.
    if (!m_area)
        return false;
    // Watched are the area and the viewport it had when this was made.
    const bool onArea = watched == m_areaObject;
    if (onArea && event->type() == QEvent::KeyPress) {
        // F5 on the area refreshes and is consumed; other keys go on to the area.
        if (static_cast<QKeyEvent *>(event)->key() == Qt::Key_F5) {
            refresh();
            return true;
        }
        return false;
    }
    if (onArea && event->type() == QEvent::Resize) {
        // Re-centres the indicator for the new width.
        setPull(m_pull);
        return false;
    }
    // What is left is viewport input. It is ignored while a refresh runs, so the list scrolls
    // normally then.
    if (onArea || m_refreshing)
        return false;
    switch (event->type()) {
    case QEvent::Wheel: {
        auto *wheel = static_cast<QWheelEvent *>(event);
        // angleDelta is in eighths of a degree, 120 per usual notch, and pixel deltas are scaled
        // by 4. So one notch up adds 120 × 0.25 = 30 to the pull.
        const double dy = wheel->angleDelta().y() != 0 ? wheel->angleDelta().y()
                                                       : wheel->pixelDelta().y() * 4.0;
        // An upward scroll at the top grows the pull and is consumed, so the list does not scroll.
        if (dy > 0 && atTop()) {
            m_settle->stop();
            setPull(m_pull + dy * kWheelFactor);
            m_wheelEnd->start();
            return true;
        }
        // A downward scroll while pulled shrinks the pull first. setPull clamps it at 0, and the
        // list scrolls only from the next event on.
        if (dy < 0 && m_pull > 0) {
            setPull(m_pull + dy * kWheelFactor);
            m_wheelEnd->start();
            return true;
        }
        return false;
    }
    case QEvent::MouseButtonPress: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        // A drag is armed only by a press at the top, and the press itself always passes on.
        if (mouse->button() == Qt::LeftButton && atTop()) {
            m_dragging = true;
            m_dragStart = mouse->position().y();
        }
        return false;
    }
    case QEvent::MouseMove: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (!m_dragging || !(mouse->buttons() & Qt::LeftButton))
            return false;
        // The pull is half the distance moved since the press: 100 pixels down gives 50.
        const double pulled = (mouse->position().y() - m_dragStart) * kDragFactor;
        // Once a pull has started, moving back above the start sets it to 0 and it stays there.
        // The move is consumed only while the pull is positive.
        if (pulled > 0 || m_pull > 0) {
            m_settle->stop();
            setPull(pulled);
            return pulled > 0;
        }
        return false;
    }
    case QEvent::MouseButtonRelease:
        if (m_dragging) {
            // Read before release, which may start a refresh or a settle. A release that ended a
            // pull is consumed.
            const bool pulled = m_pull > 0;
            release();
            return pulled;
        }
        return false;
    default:
        return false;
    }
}

void PullToRefresh::paintEvent(QPaintEvent *)
{
    const SchemeColors &c = theme().colors();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF disc = QRectF(rect()).adjusted(2, 2, -2, -2);
    p.setPen(Qt::NoPen);
    // A faint disc one pixel lower serves as the shadow.
    p.setBrush(QColor(0, 0, 0, 24));
    p.drawEllipse(disc.translated(0, 1));
    p.setBrush(c.surfaceContainerHigh);
    p.drawEllipse(disc);
    // The arc grows with the pull and turns while refreshing.
    const double progress = m_refreshing ? 0.75 : std::min(1.0, m_pull / kThreshold) * 0.8;
    const double start = m_refreshing ? m_spin * 360 : 90;
    QPen pen(c.primary, 3);
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // Qt measures arcs in sixteenths of a degree, counter-clockwise for positive values. Both
    // values are negated so the arc runs clockwise.
    p.drawArc(disc.adjusted(9, 9, -9, -9), int(-start * 16), int(-progress * 360 * 16));
}

} // namespace ovra::ui

#include "moc_pull_to_refresh.cpp"
