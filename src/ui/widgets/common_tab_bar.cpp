/*
 * Draws a segmented control: equal-width segments separated by 1-wide separators, with a thumb
 * under the highlighted one. m_options.selectedValue holds the selection, and m_highlighted holds
 * what the thumb shows. The two differ while the thumb is dragged. The thumb slides through
 * m_thumbController, which runs from 0 to 1. refreshThumb turns that value into a rect
 * interpolated from the last drawn rect toward the target segment and stores it in
 * m_lastThumbRect. thumbRect then scales that rect by the press spring m_thumbScale. Each segment
 * has its own opacity animation that dims a pressed, unhighlighted segment to 0.2. Segments are
 * laid out in render coordinates (inside the contents and padding) and mirrored for right-to-left
 * through visualIndex.
 */
#include "ui/widgets/common_tab_bar.h"

#include <algorithm>
#include <cmath>

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVariantAnimation>

#include "common/timing.h"
#include "ui/widgets/readable_color.h"
#include "ui/widgets/spring_simulation.h"
#include "ui/widgets/theme.h"
#include "ui/widgets/kit_style.h"

namespace ovra::ui {

namespace {

constexpr double kSeparatorWidth = 1.0;
constexpr double kMinSegmentHeight = 28.0;
// Added once to the widest label, whichever weight that label is measured in.
constexpr double kSegmentPadding = 20.0; // 10 on each side
constexpr double kPressedOpacity = 0.2;
// The fade time for dimming a pressed segment and for restoring it.
constexpr int kPressOpacityMs = 470;

// Each corner moves separately, so position and size both change. t 0 gives a, and t 1 gives b.
QRectF lerpRect(const QRectF &a, const QRectF &b, double t)
{
    auto lerp = [t](double x, double y) { return x + (y - x) * t; };
    return QRectF(QPointF(lerp(a.left(), b.left()), lerp(a.top(), b.top())),
                  QPointF(lerp(a.right(), b.right()), lerp(a.bottom(), b.bottom())));
}

} // namespace

CommonTabBar::CommonTabBar(Options options, QWidget *parent)
    : QWidget(parent)
    , m_options(std::move(options))
    , m_highlighted(m_options.selectedValue)
    , m_thumbController(new SpringAnimation(springs::kThumb, this))
    , m_thumbScale(new SpringAnimation(springs::kThumb, this))
    , m_longPress(new QTimer(this))
{
    installAccessibleFactory();
    // Tab reaches it; the arrow keys then move the choice.
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The press scale rests at 1 until a press moves it.
    m_thumbScale->stopAt(1.0);
    connect(m_thumbController, &SpringAnimation::valueChanged, this, [this] {
        // Each spring step recomputes the thumb rect before the repaint.
        refreshThumb();
        update();
    });
    connect(m_thumbScale, &SpringAnimation::valueChanged, this, [this] { update(); });
    m_longPress->setSingleShot(true);
    // A press that is still being tracked when the single-shot timer fires becomes a drag.
    connect(m_longPress, &QTimer::timeout, this, [this] {
        // Holding a segment continues as a drag.
        if (m_tracking)
            m_dragging = true;
    });
    // m_opacity is indexed like children and sized only here. Start and end are both 1, so every
    // segment begins fully opaque.
    for (int i = 0; i < m_options.children.size(); ++i) {
        auto *animation = new QVariantAnimation(this);
        animation->setStartValue(1.0);
        animation->setEndValue(1.0);
        animation->setEasingCurve(curves::ease());
        connect(animation, &QVariantAnimation::valueChanged, this, [this] { update(); });
        m_opacity.push_back(animation);
    }
    // An invalid thumb colour falls back to the theme's surface once, at construction.
    if (!m_options.thumbColor.isValid())
        m_options.thumbColor = theme().colors().surface;
}

CommonTabBar::~CommonTabBar() = default;

void CommonTabBar::setSelectedValue(std::optional<QVariant> value)
{
    // Compared by index, so a value that is not among the children counts as -1.
    const int previous = indexOf(m_options.selectedValue);
    m_options.selectedValue = value;
    if (indexOf(value) != previous)
        announceSelection(previous, indexOf(value));
    // While the thumb is dragged, the selection is stored but the highlight is left alone, so the
    // thumb stays under the pointer.
    if (isThumbDragged())
        return;
    if (m_highlighted != value) {
        m_highlighted = value;
        // The slide starts from the last drawn rect, not from the old segment's place.
        startThumbSlide();
        refreshOpacities();
        update();
    }
}

void CommonTabBar::setThumbColor(const QColor &color)
{
    if (color == m_options.thumbColor)
        return;
    m_options.thumbColor = color;
    update();
}

int CommonTabBar::indexOf(const std::optional<QVariant> &value) const
{
    // Both none and an unknown value give -1, which means no thumb.
    if (!value)
        return -1;
    for (int i = 0; i < m_options.children.size(); ++i)
        if (m_options.children[i].value == *value)
            return i;
    return -1;
}

int CommonTabBar::visualIndex(int entryIndex) const
{
    if (entryIndex < 0)
        return -1;
    // Example: with 3 segments in right-to-left order, entry 0 is drawn in slot 2.
    return layoutDirection() == Qt::RightToLeft ? segmentCount() - 1 - entryIndex : entryIndex;
}

bool CommonTabBar::isDisabled(const QVariant &value) const
{
    return m_options.disabledValues.contains(value);
}

bool CommonTabBar::isThumbDragged() const
{
    // A drag counts only when the press began on the thumb and not on a disabled segment.
    return m_startedOnThumb.value_or(false) && !m_startedOnDisabled;
}

QFont CommonTabBar::segmentFont(bool highlighted) const
{
    QFont font = theme().bodyMedium().font;
    // 13 pixels times the text scale, never below 1.
    font.setPixelSize(std::max(1, qRound(13 * theme().textScale())));
    font.setWeight(highlighted ? QFont::DemiBold : QFont::Medium);
    return font;
}

double CommonTabBar::intrinsicSegmentWidth() const
{
    // Measured in the bold weight too, so a segment never grows when it becomes highlighted.
    const QFontMetricsF normal(segmentFont(false)), bold(segmentFont(true));
    double widest = 0;
    for (const Segment &segment : m_options.children)
        widest = std::max({widest, normal.horizontalAdvance(segment.label),
                           bold.horizontalAdvance(segment.label)});
    // Example: a widest label of 60 gives 80.
    return widest + kSegmentPadding;
}

double CommonTabBar::segmentWidth() const
{
    const int n = segmentCount();
    if (n == 0)
        return 0;
    const double width = contentsRect().width() - m_options.padding.left() -
                         m_options.padding.right();
    // Example: 200 of width and 3 segments give (200 - 2) / 3 = 66 each. A width too small for the
    // separators gives 0.
    return std::max(0.0, (width - (n - 1) * kSeparatorWidth) / n);
}

double CommonTabBar::segmentHeight() const
{
    if (segmentCount() == 0)
        return 0;
    const QFontMetricsF bold(segmentFont(true));
    // At least 28, or the bold font's height rounded up.
    return std::max(kMinSegmentHeight, std::ceil(bold.height()));
}

QRectF CommonTabBar::segmentRect(int visual) const
{
    const double w = segmentWidth();
    // Slot i starts at i * (w + 1), because each segment before it is followed by a separator.
    return QRectF(visual * (w + kSeparatorWidth), 0, w, segmentHeight());
}

QRectF CommonTabBar::separatorRect(int index) const
{
    const double w = segmentWidth();
    // Separator i sits directly after segment i.
    return QRectF(index * (w + kSeparatorWidth) + w, 0, kSeparatorWidth, segmentHeight());
}

int CommonTabBar::getClosestSegmentIndex(double x) const
{
    // Works in visual slots. It returns the first slot whose right edge reaches x, the last slot
    // when x is past the end, and 0 when x is before the start.
    const int n = segmentCount();
    for (int i = 0; i < n; ++i)
        if (segmentRect(i).right() >= x)
            return i;
    return n - 1;
}

std::optional<QVariant> CommonTabBar::segmentForXPosition(double x) const
{
    const int n = segmentCount();
    if (n == 0)
        return std::nullopt;
    int i = getClosestSegmentIndex(x);
    // The visual slot is mapped back to the entry index for right-to-left order.
    if (layoutDirection() == Qt::RightToLeft)
        i = n - 1 - i;
    return m_options.children[i].value;
}

QPointF CommonTabBar::toRender(const QPointF &pos) const
{
    // Applies the same offset that paintEvent translates by, so pointer positions compare directly
    // with segmentRect.
    return pos - QPointF(contentsRect().left() + m_options.padding.left(),
                         contentsRect().top() + m_options.padding.top());
}

QRectF CommonTabBar::moveThumbRectInBound(const QRectF &rect) const
{
    const int n = segmentCount();
    // Keeps the rect within 1 of the outer segments' edges and takes its height from the first
    // segment. Called only while a segment is highlighted, so n is at least 1.
    const QRectF first = segmentRect(0), last = segmentRect(n - 1);
    return QRectF(QPointF(std::max(rect.left(), first.left() - 1), first.top()),
                  QPointF(std::min(rect.right(), last.right() + 1), first.bottom()));
}

void CommonTabBar::startThumbSlide()
{
    // With no tween, the next refreshThumb starts a new one from the last drawn rect.
    m_thumbTween.reset();
    m_thumbController->animate(0.0, 1.0);
    refreshThumb();
}

void CommonTabBar::refreshThumb()
{
    const int h = visualIndex(indexOf(m_highlighted));
    // With nothing highlighted, the last rect is dropped, so the next thumb appears at its target
    // without sliding.
    if (h < 0) {
        m_lastThumbRect.reset();
        m_thumbTween.reset();
        return;
    }
    // One wider on each side, so the thumb also covers the neighbouring separators.
    const QRectF target = segmentRect(h).adjusted(-1, 0, 1, 0);
    const double value = m_thumbController->value();
    if (m_thumbController->isRunning()) {
        if (!m_thumbTween) {
            // A new slide interpolates over the controller's whole 0 to 1 run.
            m_thumbTween = Tween{moveThumbRectInBound(m_lastThumbRect.value_or(target)), target, 0};
        } else if (m_thumbTween->to != target) {
            // A segment changed size during the slide: continue toward the new place.
            m_thumbTween = Tween{moveThumbRectInBound(m_lastThumbRect.value_or(target)), target,
                                 value};
        }
    } else {
        // At rest, the thumb sits exactly on its target.
        m_thumbTween.reset();
    }
    QRectF unscaled = target;
    if (m_thumbTween) {
        const double span = 1.0 - m_thumbTween->begin;
        // Clamped, so a controller value outside the tween's span still gives a rect between its
        // ends.
        const double t = span <= 0 ? 1.0 : std::clamp((value - m_thumbTween->begin) / span, 0.0, 1.0);
        unscaled = lerpRect(m_thumbTween->from, m_thumbTween->to, t);
    }
    // Stored unscaled; thumbRect applies the press scale on top.
    m_lastThumbRect = unscaled;
}

std::optional<QRectF> CommonTabBar::thumbRect() const
{
    const int n = segmentCount();
    const int h = visualIndex(indexOf(m_highlighted));
    if (h < 0 || !m_lastThumbRect)
        return std::nullopt;
    const QRectF r = *m_lastThumbRect;
    const double s = thumbScale();
    const QSizeF size(r.width() * s, r.height() * s);
    QRectF scaled(QPointF(), size);
    // The first thumb shrinks toward its left edge, the last toward its right, any other toward
    // its centre, as paintEvent does with the text. Example: 80 wide at scale 0.95 gives 76, with
    // the left edge kept for the first segment.
    if (h == 0)
        scaled.moveTopLeft(QPointF(r.left(), r.center().y() - size.height() / 2));
    else if (h == n - 1)
        scaled.moveTopLeft(QPointF(r.right() - size.width(), r.center().y() - size.height() / 2));
    else
        scaled.moveCenter(r.center());
    return scaled;
}

double CommonTabBar::thumbScale() const
{
    return m_thumbScale->value();
}

double CommonTabBar::thumbScaleTarget() const
{
    return m_thumbScale->target();
}

double CommonTabBar::segmentOpacityTarget(const QVariant &value) const
{
    const int i = indexOf(value);
    // The target is the end value of that segment's fade; unknown values count as 1.
    return i < 0 ? 1.0 : m_opacity[i]->endValue().toDouble();
}

bool CommonTabBar::isThumbAnimating() const
{
    return m_thumbController->isRunning();
}

double CommonTabBar::segmentOpacity(const QVariant &value) const
{
    const int i = indexOf(value);
    return i < 0 ? 1.0 : m_opacity[i]->currentValue().toDouble();
}

double CommonTabBar::segmentScale(const QVariant &value) const
{
    // Only the pressed, highlighted, enabled segment scales, and only while the thumb is dragged.
    const bool shouldScale = m_pressed == value && m_highlighted == value && !isDisabled(value) &&
                             isThumbDragged();
    return shouldScale ? thumbScale() : 1.0;
}

void CommonTabBar::refreshOpacities()
{
    for (int i = 0; i < m_options.children.size(); ++i) {
        const QVariant &value = m_options.children[i].value;
        // Only a pressed, enabled segment that is not highlighted is dimmed.
        const double target =
            m_pressed == value && m_highlighted != value && !isDisabled(value) ? kPressedOpacity
                                                                               : 1.0;
        QVariantAnimation *animation = m_opacity[i];
        // Already heading to this target: the fade is not restarted, so repeated calls leave it
        // running.
        if (animation->endValue().toDouble() == target)
            continue;
        // Starts from the current value, so an interrupted fade does not jump.
        const double current = animation->currentValue().toDouble();
        animation->stop();
        animation->setStartValue(current);
        animation->setEndValue(target);
        animation->setDuration(timing::Interval{std::chrono::milliseconds(kPressOpacityMs)}.ms());
        animation->start();
    }
}

QSize CommonTabBar::sizeHint() const
{
    const int n = segmentCount();
    if (n == 0)
        return {0, 0};
    const QMargins &p = m_options.padding;
    // Every segment gets the widest label's width. Example: 3 segments at 80 give 242, plus the
    // padding.
    const double width = intrinsicSegmentWidth() * n + (n - 1) * kSeparatorWidth;
    return QSize(int(std::ceil(width)) + p.left() + p.right(),
                 int(std::ceil(segmentHeight())) + p.top() + p.bottom());
}

QSize CommonTabBar::minimumSizeHint() const
{
    // The minimum equals the preferred size, so the bar is never laid out narrower than its labels
    // need.
    return sizeHint();
}

void CommonTabBar::paintEvent(QPaintEvent *)
{
    const int n = segmentCount();
    if (n == 0)
        return;
    // Brings the thumb in line with the current geometry and controller value before drawing.
    refreshThumb();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF outline = QRectF(contentsRect());
    QPainterPath clip;
    clip.addRoundedRect(outline, 9, 9);
    painter.setClipPath(clip);
    // From here on, drawing uses render coordinates, the same space segmentRect uses.
    painter.translate(outline.topLeft() +
                      QPointF(m_options.padding.left(), m_options.padding.top()));

    if (const auto thumb = thumbRect()) {
        QPainterPath edge;
        // A path 0.5 larger all round, with radius 8.5, is filled under the body to give the thumb
        // an edge.
        edge.addRoundedRect(thumb->adjusted(-0.5, -0.5, 0.5, 0.5), 8.5, 8.5);
        painter.fillPath(edge, QColor::fromRgba(0x0A000000u));
        QPainterPath body;
        body.addRoundedRect(*thumb, 8, 8);
        painter.fillPath(body, m_options.thumbColor);
    }

    const QColor normal = theme().colors().onSurface;
    const QColor disabled = QColor::fromRgba(0x737A7A7Au);
    for (int i = 0; i < n; ++i) {
        const Segment &segment = m_options.children[i];
        const int visual = visualIndex(i);
        const QRectF rect = segmentRect(visual);
        const bool highlighted = m_highlighted == segment.value;
        painter.save();
        painter.setOpacity(segmentOpacity(segment.value));
        // The press scale applies only to segmentScale's one case; any other segment is drawn at
        // 1.
        const double scale = segmentScale(segment.value);
        if (scale != 1.0) {
            // The leftmost segment shrinks toward its left edge, the rightmost toward its right.
            QPointF anchor = rect.center();
            if (visual == 0)
                anchor.setX(rect.left());
            else if (visual == n - 1 && n > 1)
                anchor.setX(rect.right());
            painter.translate(anchor);
            painter.scale(scale, scale);
            painter.translate(-anchor);
        }
        painter.setFont(segmentFont(highlighted));
        // A thumb colour of the caller's that hides the usual text gets the inverse text.
        const QColor text = highlighted ? readableOn(m_options.thumbColor, normal,
                                                     theme().colors().inverseOnSurface)
                                        : normal;
        // The disabled colour wins over the highlighted text colour.
        painter.setPen(isDisabled(segment.value) ? disabled : text);
        painter.drawText(rect, Qt::AlignCenter, segment.label);
        painter.restore();
    }
    if (showsFocusRing(this)) {
        // The ring is drawn unclipped, across all segments, and inset half a pixel so the 1-wide
        // pen falls on whole pixels.
        painter.setClipping(false);
        painter.setPen(QPen(theme().colors().primary, 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(0.5, 0.5, segmentRect(n - 1).right() - 1,
                                       segmentHeight() - 1),
                                8, 8);
    }
}

void CommonTabBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A new width changes every segment rect, so the thumb's place is recomputed.
    refreshThumb();
}

void CommonTabBar::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // A direction change mirrors the visual slots, and a font change can change the segment
    // height, so both move the thumb rect.
    if (event->type() == QEvent::LayoutDirectionChange || event->type() == QEvent::FontChange)
        refreshThumb();
    if (event->type() == QEvent::PaletteChange)
        update();
}

} // namespace ovra::ui

#include "moc_common_tab_bar.cpp"
