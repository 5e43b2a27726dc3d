/*
 * Shows a grid of cards whose child widgets stay hidden, with reordering by drag, a wobble while
 * visible, edge auto-scroll and animated deletion. layoutGrid gives m_layout; during a drag,
 * preTransformState captures each cell's size and offset. A debounced hover over another card
 * moves the dragged entry in m_order, and transform re-packs with repackGrid, animating each
 * card's translation through m_transformController. Release runs the drop spring, and its finish
 * commits the new order through setItems and initState. Pending awaiters of a re-pack, drop or
 * delete are released with false when the grid is destroyed.
 */
#include "ui/widgets/super_grid.h"

#include <cmath>
#include <random>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QDateTime>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QTimer>
#include <QVariantAnimation>

#include <qcoro/qcorotimer.h>

#include "common/timing.h"
#include "ui/widgets/frame_driver.h"
#include "ui/widgets/grid_repack.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/spring_simulation.h"
#include "ui/widgets/theme.h"

namespace ovra::ui {

namespace {

constexpr int kBadgeSize = 24;
// Peak wobble angle before each card's own factor, in the unit wobbleAngle returns.
constexpr double kWobbleAmplitude = 0.012;
constexpr int kWobbleHalfPeriodMs = 120;
// Length of one re-pack animation.
constexpr int kTransformMs = 300;
constexpr int kDeleteMs = 300;
// How often the live cards are pictured again.
constexpr qint64 kLiveCardsMs = 100;
constexpr double kScrollVelocity = 40; // pixels per auto-scroll tick at the very edge

// A single generator, seeded once, shared by every grid.
double randomUnit()
{
    static std::mt19937 generator{std::random_device{}()};
    return std::uniform_real_distribution<double>(0.0, 1.0)(generator);
}

// Wraps a plain millisecond count as a timing::Interval for the animation durations.
timing::Interval ms(int length)
{
    return timing::Interval{std::chrono::milliseconds(length)};
}

} // namespace

SuperGrid::SuperGrid(Options options, QWidget *parent)
    : QWidget(parent)
    , m_options(std::move(options))
    , m_transformController(new QVariantAnimation(this))
    , m_dropSpring(new SpringAnimation(springs::kDrop, this, SpringTolerance{0.5, 0.01}))
    , m_hover(new QTimer(this))
    , m_wobble(new FrameTicker(this))
    , m_scroll(new QTimer(this))
{
    setFocusPolicy(Qt::StrongFocus);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Height follows width, so layouts ask heightForWidth.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // Without tracking, move events arrive only while a button is held.
    setMouseTracking(false);

    m_transformController->setStartValue(0.0);
    m_transformController->setEndValue(1.0);
    m_transformController->setEasingCurve(curves::cubic(0.3, 0.0, 0.8, 0.15));
    connect(m_transformController, &QVariantAnimation::valueChanged, this,
            qOverload<>(&QWidget::update));
    // exchange empties the list before completing, so a transform started by a waiter adds to the
    // fresh member list.
    connect(m_transformController, &QVariantAnimation::finished, this, [this] {
        for (Completer<bool> &waiter : std::exchange(m_transformWaiters, {}))
            waiter.safeCompleter(true);
    });
    connect(m_dropSpring, &SpringAnimation::valueChanged, this, qOverload<>(&QWidget::update));
    // exchange clears m_pendingDrop, so each drop is committed once.
    connect(m_dropSpring, &QAbstractAnimation::finished, this, [this] {
        if (m_pendingDrop)
            finishDrop(std::exchange(m_pendingDrop, nullptr));
    });
    m_hover->setSingleShot(true);
    // Fires for the latest hovered card only, since every entry restarts this single-shot timer.
    connect(m_hover, &QTimer::timeout, this, [this] { handleWill(m_hoverTarget); });
    connect(m_wobble, &FrameTicker::tick, this, [this] {
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        // Cached pictures are dropped at most every 100 ms so live cards are pictured again;
        // update repaints the wobble each frame.
        if (now - m_snapshotsTaken >= kLiveCardsMs) {
            m_snapshotsTaken = now;
            m_snapshots.clear();
        }
        update();
    });
    m_scroll->setInterval(16);
    connect(m_scroll, &QTimer::timeout, this, &SuperGrid::autoScroll);
    // Origin of the wobble phase.
    m_wobbleStart = QDateTime::currentMSecsSinceEpoch();

    setItems(m_options.children);
    initState();
}

SuperGrid::~SuperGrid()
{
    // Timers and animations are children and stop with the grid; whoever awaits a settle or a
    // re-pack is released rather than left waiting forever.
    m_hover->stop();
    m_transformController->stop();
    m_dropSpring->stop();
    // Awaiters of isTransformCompleter see false.
    if (m_transformCompleter)
        m_transformCompleter->safeCompleter(false);
    for (Completer<bool> &waiter : std::exchange(m_transformWaiters, {}))
        waiter.safeCompleter(false);
    for (Completer<bool> &waiter : std::exchange(m_deleteWaiters, {}))
        waiter.safeCompleter(false);
}

// ---- Items ----

void SuperGrid::setItems(QList<GridItem> items)
{
    QSet<QWidget *> kept;
    for (const GridItem &item : items)
        if (item.child)
            kept.insert(item.child);
    // Old cards missing from the new list are deleted later, not at once.
    for (const GridItem &old : std::as_const(m_items))
        if (old.child && !kept.contains(old.child))
            old.child->deleteLater();
    m_items.clear();
    for (GridItem &item : items) {
        // Null children are dropped, so m_items can be shorter than the list given.
        if (!item.child)
            continue;
        // Drawn as pictures: the real card stays hidden and takes no input.
        item.child->setParent(this);
        item.child->hide();
        m_items.push_back(item);
    }
    m_snapshots.clear();
    m_currentItems = m_items;
    // Every rebuild resets the display order and rolls new wobble factors.
    m_order.clear();
    m_wobbleFactor.clear();
    for (int i = 0; i < m_items.size(); ++i) {
        m_order.push_back(i);
        // Each card's wobble factor lies between 0.7 and 1.0.
        m_wobbleFactor.push_back(0.7 + 0.3 * randomUnit());
    }
    // Only lowers the focus; with no items it becomes −1.
    m_focus = std::min(m_focus, int(m_items.size()) - 1);
    relayout();
    updateGeometry();
    if (m_options.onItemsChanged)
        m_options.onItemsChanged();
}

void SuperGrid::handleAdd(GridItem item)
{
    // Appends through a full rebuild, so order and wobble factors reset.
    QList<GridItem> next = m_items;
    next.push_back(std::move(item));
    setItems(std::move(next));
}

QCoro::Task<bool> SuperGrid::isTransformCompleter()
{
    // Once a drop has set the completer, this awaits its result: true when the drop finishes,
    // false if the grid is destroyed.
    if (m_transformCompleter)
        co_return co_await m_transformCompleter->future();
    // Otherwise it yields one event-loop turn and reports true.
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    co_return true;
}

void SuperGrid::setSpacing(double mainAxisSpacing, double crossAxisSpacing)
{
    m_options.mainAxisSpacing = mainAxisSpacing;
    m_options.crossAxisSpacing = crossAxisSpacing;
    // Spacing changes the height for width, hence updateGeometry.
    relayout();
    updateGeometry();
}

void SuperGrid::setCrossAxisCount(int count)
{
    m_options.crossAxisCount = count;
    relayout();
    updateGeometry();
}

int SuperGrid::indexOfChild(const QWidget *child) const
{
    // Linear search by pointer; −1 when absent.
    for (int i = 0; i < m_items.size(); ++i)
        if (m_items[i].child == child)
            return i;
    return -1;
}

// ---- Layout and geometry ----

void SuperGrid::relayout()
{
    // Cells are laid out kSuperGridBadgeReach narrower and shifted down by it in cellRect, leaving
    // room for badges overhanging the top-right.
    const double width = std::max(0, this->width() - kSuperGridBadgeReach);
    QList<GridSpan> spans;
    for (const GridItem &item : std::as_const(m_items))
        spans.push_back(item.span());
    const GridGeometry geometry =
        layoutGrid(width, m_options.crossAxisCount, m_options.crossAxisSpacing,
                   m_options.mainAxisSpacing, spans, [this](int index, double w) -> double {
                       // Each child's height at its cell width.
                       QWidget *child = m_items[index].child;
                       return child->hasHeightForWidth() ? child->heightForWidth(int(w))
                                                         : child->sizeHint().height();
                   });
    // Cached pictures are dropped only when some cell rectangle changed.
    if (geometry.rects != m_layout)
        m_snapshots.clear();
    m_layout = geometry.rects;
    update();
}

int SuperGrid::heightForWidth(int width) const
{
    QList<GridSpan> spans;
    for (const GridItem &item : m_items)
        spans.push_back(item.span());
    const GridGeometry geometry = layoutGrid(
        std::max(0, width - kSuperGridBadgeReach), m_options.crossAxisCount, m_options.crossAxisSpacing,
        m_options.mainAxisSpacing, spans, [this](int index, double w) -> double {
            QWidget *child = m_items[index].child;
            return child->hasHeightForWidth() ? child->heightForWidth(int(w))
                                              : child->sizeHint().height();
        });
    // The badge reach is added above the content. A content height of 311.2 gives 312 plus the
    // reach.
    return kSuperGridBadgeReach + std::max(0, int(std::ceil(geometry.contentHeight)));
}

QSize SuperGrid::sizeHint() const
{
    // Before the first resize the width is 0, so 400 is assumed.
    const int width = this->width() > 0 ? this->width() : 400;
    return {width, heightForWidth(width)};
}

QRectF SuperGrid::cellRect(int index) const
{
    if (index < 0 || index >= m_layout.size())
        return {};
    return m_layout[index].translated(0, kSuperGridBadgeReach);
}

QPointF SuperGrid::translation(int index) const
{
    if (index < 0 || index >= m_items.size())
        return {};
    const auto it = m_moves.constFind(m_items[index].child);
    if (it == m_moves.constEnd())
        return {};
    // When not running, every move sits at its end (t = 1), so cards stay shifted until m_moves is
    // cleared.
    const double t = m_transformController->state() == QAbstractAnimation::Running
                         ? m_transformController->currentValue().toDouble()
                         : 1.0;
    // Straight-line interpolation; the easing is already in the controller's value.
    return it->from + (it->to - it->from) * t;
}

QRectF SuperGrid::shownRect(int index) const
{
    return cellRect(index).translated(translation(index));
}

QRectF SuperGrid::badgeRect(int index) const
{
    const QRectF cell = shownRect(index);
    // The badge's right edge is kSuperGridBadgeReach past the cell's right, and its top is that
    // far above the cell.
    return QRectF(cell.right() + kSuperGridBadgeReach - kBadgeSize, cell.top() - kSuperGridBadgeReach, kBadgeSize,
                  kBadgeSize);
}

double SuperGrid::wobbleAngle(int index) const
{
    // No wobble during a drop or for the dragged card.
    if (index < 0 || index >= m_wobbleFactor.size() || m_dropAnimating || index == m_dragIndex)
        return 0;
    // Forth and back, 120 ms each way, through the ease-in-out curve.
    const qint64 elapsed = QDateTime::currentMSecsSinceEpoch() - m_wobbleStart;
    // An elapsed 300 ms gives 60 % 240 → phase 0.5, going out; 180 ms gives phase 1.5 → t 0.5,
    // coming back.
    const double phase = double(elapsed % (2 * kWobbleHalfPeriodMs)) / kWobbleHalfPeriodMs;
    const double t = phase <= 1 ? phase : 2 - phase;
    const double eased = curves::easeInOut().valueForProgress(t);
    // Swings from −0.012 to +0.012, times the card's factor.
    return (-kWobbleAmplitude + 2 * kWobbleAmplitude * eased) * m_wobbleFactor[index];
}

bool SuperGrid::isDeleting(int index) const
{
    // Both shrinking and already-gone cards count.
    return index >= 0 && index < m_items.size() &&
           (m_deleting.contains(m_items[index].child) || m_gone.contains(m_items[index].child));
}

bool SuperGrid::isTransforming() const
{
    return m_transformController->state() == QAbstractAnimation::Running;
}

int SuperGrid::cellAt(QPointF pos, int skip) const
{
    // The last drawn is on top.
    for (int q = int(m_order.size()) - 1; q >= 0; --q) {
        const int i = m_order[q];
        // `skip` excludes the dragged card, and deleting cards never take hits.
        if (i != skip && !isDeleting(i) && shownRect(i).contains(pos))
            return i;
    }
    return -1;
}

void SuperGrid::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    relayout();
}

void SuperGrid::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The wobble ticker runs only while the grid is shown.
    m_wobble->start();
}

void SuperGrid::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_wobble->stop();
}

// ---- State ----

void SuperGrid::initState()
{
    m_transformController->stop();
    // One empty size per item, so m_sizes stays indexable by item.
    m_sizes = QList<QSizeF>(m_items.size(), QSizeF());
    m_offsets.clear();
    m_moves.clear();
    m_containerSize = QSizeF();
    m_dragIndex = -1;
    m_dragChild = nullptr;
    m_draggedSize = QSizeF();
    m_targetOffset = QPointF();
    m_targetIndex = -1;
    m_lastEntered = -1;
    update();
}

void SuperGrid::preTransformState()
{
    m_sizes.clear();
    m_offsets.clear();
    for (int i = 0; i < m_items.size(); ++i) {
        // Items without a layout rect get an empty size at the origin.
        const QRectF cell = i < m_layout.size() ? m_layout[i] : QRectF();
        m_sizes.push_back(cell.size());
        m_offsets.push_back(cell.topLeft());
    }
    QRectF bounds;
    for (const QRectF &cell : std::as_const(m_layout))
        bounds = bounds.united(QRectF(QPointF(0, 0), cell.bottomRight()));
    // Same width as relayout gives layoutGrid.
    m_containerSize = QSizeF(std::max(0, width() - kSuperGridBadgeReach), bounds.height());
}

// ---- Drag and re-pack ----

void SuperGrid::handleDragStarted(int index)
{
    initState();
    preTransformState();
    m_dragIndex = index;
    m_dragChild = m_items[index].child;
    m_draggedSize = m_sizes[index];
    // A position in m_order, not an item index.
    m_targetIndex = int(m_order.indexOf(index));
    // Until a re-pack runs, the drop target is the card's own cell.
    m_targetOffset = m_offsets[index];
    update();
}

void SuperGrid::handleDragUpdate()
{
    const int entered = cellAt(m_pointer, m_dragIndex);
    // Staying on one card does not restart the timer. Passing over empty space sets m_lastEntered
    // to −1, so coming back to the same card restarts it.
    if (entered >= 0 && entered != m_lastEntered) {
        // Every entry restarts the one hover timer.
        m_hoverTarget = entered;
        m_hover->start(timing::kHandleWillDebounce.ms());
    }
    m_lastEntered = entered;
    autoScroll();
    update();
}

void SuperGrid::handleWill(int target)
{
    const int d = m_dragIndex;
    // The hover timer can fire after the drop or a reset has cleared the drag.
    if (d < 0 || d >= m_offsets.size() || target < 0 || target >= m_items.size())
        return; // the drop or a reset came first
    const int p = int(m_order.indexOf(target));
    const int c = m_targetIndex;
    // p == c means the target already holds the dragged card's position.
    if (p < 0 || p == c)
        return;
    // For example, order [0,1,2,3] with c = 0 and p = 2 becomes [1,2,0,3].
    m_order.move(c, p);
    m_targetIndex = p;
    // The returned task is not awaited; the re-pack runs on its own.
    transform();
}

QCoro::Task<void> SuperGrid::transform()
{
    QList<QSizeF> sizes;
    QList<int> shown;
    for (int m : std::as_const(m_order)) {
        // Gone cards are left out, so the rest close the gap.
        if (m_gone.contains(m_items[m].child))
            continue;
        shown.push_back(m);
        sizes.push_back(m < m_sizes.size() ? m_sizes[m] : QSizeF());
    }
    const QList<QPointF> places = repackGrid(sizes, m_containerSize, m_options.crossAxisSpacing,
                                             m_options.mainAxisSpacing);
    QHash<QWidget *, Move> moves;
    for (qsizetype q = 0; q < shown.size(); ++q) {
        const int m = shown[q];
        // The move is relative to the offset captured by preTransformState.
        const QPointF target = places[q] - (m < m_offsets.size() ? m_offsets[m] : QPointF());
        // A re-pack during another continues each cell from where it is drawn now.
        moves.insert(m_items[m].child, Move{translation(m), target});
    }
    // Cards no longer shown keep their final translation, motionless.
    for (auto it = m_moves.constBegin(); it != m_moves.constEnd(); ++it)
        if (!moves.contains(it.key()))
            moves.insert(it.key(), Move{it->to, it->to});
    m_moves = std::move(moves);
    // Records where the dragged card's slot now sits, as the drop's end point.
    if (m_targetIndex >= 0 && m_targetIndex < m_order.size()) {
        const int at = int(shown.indexOf(m_order[m_targetIndex]));
        if (at >= 0)
            m_targetOffset = places[at];
    }
    Completer<bool> done;
    m_transformWaiters.push_back(done);
    // stop does not emit finished, so waiters of an interrupted re-pack are completed with this
    // run's.
    m_transformController->stop();
    m_transformController->setDuration(ms(kTransformMs).ms());
    m_transformController->start();
    co_await done.future();
}

void SuperGrid::handleDragEnd(QPointF releaseTopLeft)
{
    if (m_targetIndex == -1 || !m_dragChild)
        return;
    // The dragged card is the one captured when the drag began.
    const int from = indexOfChild(m_dragChild);
    if (from < 0)
        return;
    // Held in m_pendingDrop until the spring finishes.
    auto next = std::make_shared<QList<GridItem>>(m_items);
    const GridItem moved = next->takeAt(from);
    // Clamped into the list shortened by takeAt.
    next->insert(std::clamp(m_targetIndex, 0, int(next->size())), moved);
    m_currentItems = *next;
    m_hover->stop();
    // The drop travels from the release point, minus the reach to reach layout coordinates, to the
    // slot of the last re-pack.
    m_fakeFrom = releaseTopLeft - QPointF(0, kSuperGridBadgeReach);
    m_fakeTo = m_targetOffset;
    m_dropAnimating = true;
    m_transformCompleter.emplace();
    m_pendingDrop = next;
    m_scroll->stop();
    // A 0..1 progress; its finish signal calls finishDrop.
    m_dropSpring->animate(0.0, 1.0);
    update();
}

void SuperGrid::finishDrop(std::shared_ptr<QList<GridItem>> next)
{
    if (m_transformCompleter)
        m_transformCompleter->safeCompleter(true);
    m_dropAnimating = false;
    // Moves are cleared first, so the rebuilt layout has no leftover translations.
    m_moves.clear();
    setItems(*next);
    initState();
}

void SuperGrid::autoScroll()
{
    if (m_dragIndex < 0 || m_dropAnimating) {
        m_scroll->stop();
        return;
    }
    QAbstractScrollArea *area = nullptr;
    // The nearest scrollable ancestor.
    for (QWidget *w = parentWidget(); w && !area; w = w->parentWidget())
        area = qobject_cast<QAbstractScrollArea *>(w);
    if (!area)
        return; // no scrollable: dragging still works
    // The dragged card's rectangle, in the scrollable's viewport.
    const QRectF drag(mapTo(area->viewport(), (m_pointer - m_grabOffset).toPoint()),
                      m_draggedSize);
    const double height = area->viewport()->height();
    double step = 0;
    // A card top at −15 scrolls by −15; at −100 it scrolls by −40, the limit per tick.
    if (drag.top() < 0)
        step = -std::min(kScrollVelocity, -drag.top());
    else if (drag.bottom() > height)
        step = std::min(kScrollVelocity, drag.bottom() - height);
    if (step == 0) {
        m_scroll->stop();
        return;
    }
    QScrollBar *bar = area->verticalScrollBar();
    const int before = bar->value();
    bar->setValue(before + int(step));
    // An unchanged value means the bar is at its end.
    if (bar->value() == before) {
        m_scroll->stop();
        return;
    }
    // The timer keeps scrolling while the pointer rests near the edge.
    if (!m_scroll->isActive())
        m_scroll->start();
}

// ---- Delete ----

QCoro::Task<void> SuperGrid::handleDeleteTap(int index)
{
    // Rejected while a drop runs or when the card is already going.
    if (index < 0 || index >= m_items.size() || m_dropAnimating || isDeleting(index))
        co_return;
    // The card is captured now: whatever else changes meanwhile, this one goes.
    QPointer<QWidget> card = m_items[index].child;
    // Detects destruction of the grid while the coroutine is suspended.
    QPointer<SuperGrid> self(this);
    auto *shrink = new QVariantAnimation(this);
    shrink->setStartValue(0.0);
    shrink->setEndValue(1.0);
    shrink->setEasingCurve(curves::easeIn());
    shrink->setDuration(ms(kDeleteMs).ms());
    connect(shrink, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
    // isDeleting sees the card from now on, and cellAt ignores it.
    m_deleting.insert(card, shrink);
    Completer<bool> shrunk;
    // Kept in m_deleteWaiters so the destructor can complete it with false.
    m_deleteWaiters.push_back(shrunk);
    connect(shrink, &QVariantAnimation::finished, this, [shrunk]() mutable {
        shrunk.safeCompleter(true);
    });
    shrink->start();
    update();
    const bool finished = co_await shrunk.future();
    if (!self || !finished || !card)
        co_return;
    m_deleting.remove(card);
    shrink->deleteLater();
    // Gone cards are skipped by transform but still count as deleting.
    m_gone.insert(card);

    // Re-packs the remaining cards from the current layout.
    preTransformState();
    co_await transform();
    if (!self || !card)
        co_return;
    m_gone.remove(card);
    QList<GridItem> next;
    for (const GridItem &item : std::as_const(m_items))
        if (item.child != card)
            next.push_back(item);
    // The card is not in the new list, so setItems deletes it later.
    setItems(std::move(next));
    initState();
}

} // namespace ovra::ui

#include "moc_super_grid.cpp"
