#include "ui/widgets/common_tab_bar.h"

#include <algorithm>
#include <cmath>

#include <QAccessibleWidget>
#include <QApplication>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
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
constexpr double kSegmentPadding = 20.0; // 10 on each side
constexpr double kPressedOpacity = 0.2;
constexpr double kThumbShrunk = 0.95;
constexpr int kPressOpacityMs = 470;

QRectF lerpRect(const QRectF &a, const QRectF &b, double t)
{
    auto lerp = [t](double x, double y) { return x + (y - x) * t; };
    return QRectF(QPointF(lerp(a.left(), b.left()), lerp(a.top(), b.top())),
                  QPointF(lerp(a.right(), b.right()), lerp(a.bottom(), b.bottom())));
}

// One segment: a selectable tab named by its label.
class SegmentAccessible : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    SegmentAccessible(CommonTabBar *bar, int index)
        : m_bar(bar)
        , m_index(index)
    {}

    bool isValid() const override { return m_bar && m_index < m_bar->segmentCount(); }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return m_bar ? m_bar->windowHandle() : nullptr; }
    QAccessibleInterface *parent() const override
    {
        return m_bar ? QAccessible::queryAccessibleInterface(m_bar) : nullptr;
    }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessible::Role role() const override { return QAccessible::PageTab; }
    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Name && isValid() ? m_bar->segmentLabel(m_index) : QString();
    }
    void setText(QAccessible::Text, const QString &) override {}
    QRect rect() const override
    {
        if (!isValid())
            return {};
        const QRect local = m_bar->segmentWidgetRect(m_index);
        return QRect(m_bar->mapToGlobal(local.topLeft()), local.size());
    }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        if (!isValid()) {
            state.invalid = true;
            return state;
        }
        state.selectable = true;
        state.focusable = true;
        state.selected = m_bar->isSegmentSelected(m_index);
        // The bar's keyboard focus stands on the chosen segment.
        state.focused = state.selected && m_bar->hasFocus();
        state.disabled = m_bar->isSegmentDisabled(m_index);
        state.invisible = !m_bar->isVisible();
        return state;
    }
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface *>(this)
                                                    : nullptr;
    }

    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString &name) override
    {
        if (name == pressAction() && isValid())
            m_bar->tapSegment(m_index);
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    QPointer<CommonTabBar> m_bar;
    int m_index;
};

// The bar: a tab list of its segments.
class TabBarAccessible : public QAccessibleWidget
{
public:
    explicit TabBarAccessible(CommonTabBar *bar)
        : QAccessibleWidget(bar, QAccessible::PageTabList)
    {}

    ~TabBarAccessible() override
    {
        for (QAccessibleInterface *segment : std::as_const(m_segments))
            QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(segment));
    }

    CommonTabBar *bar() const { return static_cast<CommonTabBar *>(widget()); }

    int childCount() const override { return bar()->segmentCount(); }
    QAccessibleInterface *child(int index) const override
    {
        if (index < 0 || index >= childCount())
            return nullptr;
        while (m_segments.size() <= index) {
            auto *segment = new SegmentAccessible(bar(), int(m_segments.size()));
            QAccessible::registerAccessibleInterface(segment);
            m_segments.push_back(segment);
        }
        return m_segments[index];
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        return int(m_segments.indexOf(const_cast<QAccessibleInterface *>(child)));
    }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        for (int i = 0; i < childCount(); ++i) {
            if (child(i)->rect().contains(x, y))
                return child(i);
        }
        return nullptr;
    }
    QAccessibleInterface *focusChild() const override
    {
        for (int i = 0; bar()->hasFocus() && i < childCount(); ++i) {
            if (bar()->isSegmentSelected(i))
                return child(i);
        }
        return nullptr;
    }

private:
    mutable QList<QAccessibleInterface *> m_segments;
};

QAccessibleInterface *tabBarFactory(const QString &, QObject *object)
{
    if (auto *bar = qobject_cast<CommonTabBar *>(object))
        return new TabBarAccessible(bar);
    return nullptr;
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
    static const bool accessible = [] {
        QAccessible::installFactory(&tabBarFactory);
        return true;
    }();
    Q_UNUSED(accessible);
    // Tab reaches it; the arrow keys then move the choice.
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_thumbScale->stopAt(1.0);
    connect(m_thumbController, &SpringAnimation::valueChanged, this, [this] {
        refreshThumb();
        update();
    });
    connect(m_thumbScale, &SpringAnimation::valueChanged, this, [this] { update(); });
    m_longPress->setSingleShot(true);
    connect(m_longPress, &QTimer::timeout, this, [this] {
        // Holding a segment continues as a drag.
        if (m_tracking)
            m_dragging = true;
    });
    for (int i = 0; i < m_options.children.size(); ++i) {
        auto *animation = new QVariantAnimation(this);
        animation->setStartValue(1.0);
        animation->setEndValue(1.0);
        animation->setEasingCurve(curves::ease());
        connect(animation, &QVariantAnimation::valueChanged, this, [this] { update(); });
        m_opacity.push_back(animation);
    }
    if (!m_options.thumbColor.isValid())
        m_options.thumbColor = theme().colors().surface;
}

CommonTabBar::~CommonTabBar() = default;

void CommonTabBar::setSelectedValue(std::optional<QVariant> value)
{
    const int previous = indexOf(m_options.selectedValue);
    m_options.selectedValue = value;
    if (indexOf(value) != previous)
        announceSelection(previous, indexOf(value));
    if (isThumbDragged())
        return;
    if (m_highlighted != value) {
        m_highlighted = value;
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
    return layoutDirection() == Qt::RightToLeft ? segmentCount() - 1 - entryIndex : entryIndex;
}

bool CommonTabBar::isDisabled(const QVariant &value) const
{
    return m_options.disabledValues.contains(value);
}

bool CommonTabBar::isThumbDragged() const
{
    return m_startedOnThumb.value_or(false) && !m_startedOnDisabled;
}

QFont CommonTabBar::segmentFont(bool highlighted) const
{
    QFont font = theme().bodyMedium().font;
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
    return widest + kSegmentPadding;
}

double CommonTabBar::segmentWidth() const
{
    const int n = segmentCount();
    if (n == 0)
        return 0;
    const double width = contentsRect().width() - m_options.padding.left() -
                         m_options.padding.right();
    return std::max(0.0, (width - (n - 1) * kSeparatorWidth) / n);
}

double CommonTabBar::segmentHeight() const
{
    if (segmentCount() == 0)
        return 0;
    const QFontMetricsF bold(segmentFont(true));
    return std::max(kMinSegmentHeight, std::ceil(bold.height()));
}

QRectF CommonTabBar::segmentRect(int visual) const
{
    const double w = segmentWidth();
    return QRectF(visual * (w + kSeparatorWidth), 0, w, segmentHeight());
}

QRectF CommonTabBar::separatorRect(int index) const
{
    const double w = segmentWidth();
    return QRectF(index * (w + kSeparatorWidth) + w, 0, kSeparatorWidth, segmentHeight());
}

int CommonTabBar::getClosestSegmentIndex(double x) const
{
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
    if (layoutDirection() == Qt::RightToLeft)
        i = n - 1 - i;
    return m_options.children[i].value;
}

QPointF CommonTabBar::toRender(const QPointF &pos) const
{
    return pos - QPointF(contentsRect().left() + m_options.padding.left(),
                         contentsRect().top() + m_options.padding.top());
}

QRectF CommonTabBar::moveThumbRectInBound(const QRectF &rect) const
{
    const int n = segmentCount();
    const QRectF first = segmentRect(0), last = segmentRect(n - 1);
    return QRectF(QPointF(std::max(rect.left(), first.left() - 1), first.top()),
                  QPointF(std::min(rect.right(), last.right() + 1), first.bottom()));
}

void CommonTabBar::startThumbSlide()
{
    m_thumbTween.reset();
    m_thumbController->animate(0.0, 1.0);
    refreshThumb();
}

void CommonTabBar::refreshThumb()
{
    const int h = visualIndex(indexOf(m_highlighted));
    if (h < 0) {
        m_lastThumbRect.reset();
        m_thumbTween.reset();
        return;
    }
    const QRectF target = segmentRect(h).adjusted(-1, 0, 1, 0);
    const double value = m_thumbController->value();
    if (m_thumbController->isRunning()) {
        if (!m_thumbTween) {
            m_thumbTween = Tween{moveThumbRectInBound(m_lastThumbRect.value_or(target)), target, 0};
        } else if (m_thumbTween->to != target) {
            // A segment changed size during the slide: continue toward the new place.
            m_thumbTween = Tween{moveThumbRectInBound(m_lastThumbRect.value_or(target)), target,
                                 value};
        }
    } else {
        m_thumbTween.reset();
    }
    QRectF unscaled = target;
    if (m_thumbTween) {
        const double span = 1.0 - m_thumbTween->begin;
        const double t = span <= 0 ? 1.0 : std::clamp((value - m_thumbTween->begin) / span, 0.0, 1.0);
        unscaled = lerpRect(m_thumbTween->from, m_thumbTween->to, t);
    }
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
    const bool shouldScale = m_pressed == value && m_highlighted == value && !isDisabled(value) &&
                             isThumbDragged();
    return shouldScale ? thumbScale() : 1.0;
}

void CommonTabBar::refreshOpacities()
{
    for (int i = 0; i < m_options.children.size(); ++i) {
        const QVariant &value = m_options.children[i].value;
        const double target =
            m_pressed == value && m_highlighted != value && !isDisabled(value) ? kPressedOpacity
                                                                               : 1.0;
        QVariantAnimation *animation = m_opacity[i];
        if (animation->endValue().toDouble() == target)
            continue;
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
    const double width = intrinsicSegmentWidth() * n + (n - 1) * kSeparatorWidth;
    return QSize(int(std::ceil(width)) + p.left() + p.right(),
                 int(std::ceil(segmentHeight())) + p.top() + p.bottom());
}

QSize CommonTabBar::minimumSizeHint() const
{
    return sizeHint();
}

void CommonTabBar::paintEvent(QPaintEvent *)
{
    const int n = segmentCount();
    if (n == 0)
        return;
    refreshThumb();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF outline = QRectF(contentsRect());
    QPainterPath clip;
    clip.addRoundedRect(outline, 9, 9);
    painter.setClipPath(clip);
    painter.translate(outline.topLeft() +
                      QPointF(m_options.padding.left(), m_options.padding.top()));

    if (const auto thumb = thumbRect()) {
        QPainterPath edge;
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
        painter.setPen(isDisabled(segment.value) ? disabled : text);
        painter.drawText(rect, Qt::AlignCenter, segment.label);
        painter.restore();
    }
    if (showsFocusRing(this)) {
        painter.setClipping(false);
        painter.setPen(QPen(theme().colors().primary, 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(0.5, 0.5, segmentRect(n - 1).right() - 1,
                                       segmentHeight() - 1),
                                8, 8);
    }
}

void CommonTabBar::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    // After the focus event of the bar itself, which the focus change sends once this returns:
    // the chosen segment is where the focus lands.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (hasFocus())
                announceFocus();
        },
        Qt::QueuedConnection);
}

void CommonTabBar::announceSelection(int previous, int current)
{
    // The segment that lost the choice and the one that gained it change their selected state.
    for (int entry : {previous, current}) {
        if (entry < 0)
            continue;
        QAccessible::State changed;
        changed.selected = true;
        QAccessibleStateChangeEvent event(this, changed);
        event.setChild(entry);
        QAccessible::updateAccessibility(&event);
    }
    if (current < 0)
        return;
    QAccessibleEvent selection(this, QAccessible::Selection);
    selection.setChild(current);
    QAccessible::updateAccessibility(&selection);
    if (hasFocus())
        announceFocus();
}

void CommonTabBar::announceFocus()
{
    const int current = indexOf(m_options.selectedValue);
    if (current < 0)
        return;
    QAccessibleEvent event(this, QAccessible::Focus);
    event.setChild(current);
    QAccessible::updateAccessibility(&event);
}

void CommonTabBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    refreshThumb();
}

void CommonTabBar::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange || event->type() == QEvent::FontChange)
        refreshThumb();
    if (event->type() == QEvent::PaletteChange)
        update();
}

// ---- Gestures ----

void CommonTabBar::mousePressEvent(QMouseEvent *event)
{
    // A press while the thumb is being dragged (by another pointer) is ignored.
    if (segmentCount() == 0 || event->button() != Qt::LeftButton || isThumbDragged() ||
        m_tracking) {
        event->ignore();
        return;
    }
    m_tracking = true;
    m_dragging = false;
    m_pressPos = event->position();
    m_longPress->start(timing::kLongPress.ms());
    onDown(toRender(event->position()));
}

void CommonTabBar::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_tracking)
        return;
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
    if (event->key() == Qt::Key_Left)
        step = layoutDirection() == Qt::RightToLeft ? 1 : -1;
    else if (event->key() == Qt::Key_Right)
        step = layoutDirection() == Qt::RightToLeft ? -1 : 1;
    if (step == 0) {
        QWidget::keyPressEvent(event);
        return;
    }
    int i = indexOf(m_options.selectedValue);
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
    if (isThumbDragged()) {
        setPressed(*s);
        onHighlightChangedByGesture(*s);
    } else {
        setPressed(hasDraggedTooFar(pos) ? std::nullopt : s);
    }
}

void CommonTabBar::onEnd()
{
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
    const double dx = std::max(std::abs(pos.x() - size.width() / 2) - size.width() / 2, 0.0);
    const double dy = std::max(std::abs(pos.y() - size.height() / 2) - size.height() / 2, 0.0);
    return dx * dx + dy * dy > 2500;
}

QString CommonTabBar::segmentLabel(int entryIndex) const
{
    return m_options.children.value(entryIndex).label;
}

bool CommonTabBar::isSegmentSelected(int entryIndex) const
{
    return entryIndex >= 0 && entryIndex < segmentCount() &&
           m_options.selectedValue == m_options.children[entryIndex].value;
}

bool CommonTabBar::isSegmentDisabled(int entryIndex) const
{
    return entryIndex < 0 || entryIndex >= segmentCount() ||
           isDisabled(m_options.children[entryIndex].value);
}

QRect CommonTabBar::segmentWidgetRect(int entryIndex) const
{
    const QPointF origin = -toRender(QPointF(0, 0));
    return segmentRect(visualIndex(entryIndex)).translated(origin).toAlignedRect();
}

void CommonTabBar::tapSegment(int entryIndex)
{
    if (isSegmentDisabled(entryIndex))
        return;
    if (m_options.onSelected)
        m_options.onSelected(m_options.children[entryIndex].value);
}

void CommonTabBar::report(const QVariant &value)
{
    if (isDisabled(value) || m_options.selectedValue == value)
        return;
    if (m_options.onSelected)
        m_options.onSelected(value);
}

} // namespace ovra::ui

#include "moc_common_tab_bar.cpp"
