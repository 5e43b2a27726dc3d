/*
 * Runs a list view whose rows are tapped, checked or dragged into a new order; it only emits
 * signals and never moves rows itself. A left press records the row and starts a single-shot
 * long-press timer. Moving past the drag distance first cancels it. When the timer fires,
 * startDrag lifts the row. From then on, pointer moves and the repeating auto-scroll timer keep
 * dropTarget current, and paintEvent draws the insertion line and the lifted row over the list.
 * The release, or Escape, goes through endDrag, which clears the drag state before it emits any
 * reorder.
 */
#include "ui/widgets/reorderable_list_view.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <QVariantAnimation>

#include "common/timing.h"
#include "ui/widgets/effect.h"
#include "ui/widgets/list_editor_delegate.h"
#include "ui/widgets/scroll.h"
#include "ui/widgets/theme.h"

namespace ovra::ui {

namespace {
// Distances in viewport pixels from its top and bottom edges; at 12 px per 16 ms tick, auto-scroll
// moves about 750 px a second.
constexpr int kEdge = 40;      // auto-scroll band at the top and bottom
constexpr int kScrollStep = 12; // pixels per auto-scroll tick
constexpr int kScrollTickMs = 16;
// The lift of a row picked up for a drag.
constexpr int kLiftMs = 250;
// Room around the lifted row's picture for its shadow.
constexpr int kShadowRoom = 6;
} // namespace

// Both timers and the animation are children of the view, so they are deleted with it.
ReorderableListView::ReorderableListView(QWidget *parent)
    : QListView(parent)
    , m_longPress(new QTimer(this))
    , m_scroll(new QTimer(this))
    , m_lift(new QVariantAnimation(this))
{
    m_lift->setStartValue(0.0);
    m_lift->setEndValue(1.0);
    m_lift->setDuration(kLiftMs);
    // Each animation frame repaints the viewport so the lifted row grows smoothly.
    connect(m_lift, &QVariantAnimation::valueChanged, viewport(), qOverload<>(&QWidget::update));
    setUniformItemSizes(true);
    // Nothing is selected; the current index alone marks the keyboard row.
    setSelectionMode(QAbstractItemView::NoSelection);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFrameShape(QFrame::NoFrame);
    setSpacing(0);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    // Rows elide their texts: only the vertical axis scrolls, with the program's thin bar.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    CommonScrollBar::install(this);
    verticalScrollBar()->setSingleStep(24);
    m_longPress->setSingleShot(true);
    // The long-press timer fires once per press, and its timeout is what starts a drag.
    connect(m_longPress, &QTimer::timeout, this, &ReorderableListView::startDrag);
    m_scroll->setInterval(kScrollTickMs);
    connect(m_scroll, &QTimer::timeout, this, &ReorderableListView::autoScroll);
}

void ReorderableListView::setRowDelegate(ListEditorDelegate *delegate)
{
    m_delegate = delegate;
    setItemDelegate(delegate);
}

void ReorderableListView::mousePressEvent(QMouseEvent *event)
{
    // Other buttons keep QListView's handling; the left button skips it entirely, so taps and
    // drags are handled only here.
    if (event->button() != Qt::LeftButton) {
        QListView::mousePressEvent(event);
        return;
    }
    const QModelIndex index = indexAt(event->position().toPoint());
    m_pressRow = index.isValid() ? index.row() : -1;
    m_pressPos = event->position().toPoint();
    // The pointer starts at the press point, so a long press without movement grabs the row
    // exactly where it was pressed.
    m_pointer = m_pressPos;
    m_pressMoved = false;
    if (index.isValid()) {
        setCurrentIndex(index);
        // Only a press on a real row can become a drag.
        m_longPress->start(timing::kLongPress.ms());
    }
    setFocus(Qt::MouseFocusReason);
}

void ReorderableListView::mouseMoveEvent(QMouseEvent *event)
{
    m_pointer = event->position().toPoint();
    if (isDragging()) {
        updateDropTarget();
        // Auto-scroll runs only while the pointer is within kEdge of the viewport's top or bottom,
        // and stops as soon as it leaves that band.
        const bool nearEdge = m_pointer.y() < kEdge || m_pointer.y() > viewport()->height() - kEdge;
        if (nearEdge && !m_scroll->isActive())
            m_scroll->start();
        else if (!nearEdge)
            m_scroll->stop();
        viewport()->update();
        return;
    }
    if ((m_pointer - m_pressPos).manhattanLength() >= QApplication::startDragDistance()) {
        // Moved before the long press: not a tap and not a drag.
        m_pressMoved = true;
        m_longPress->stop();
    }
}

void ReorderableListView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QListView::mouseReleaseEvent(event);
        return;
    }
    m_longPress->stop();
    // The release point is taken as the final pointer position before dropping.
    if (isDragging()) {
        m_pointer = event->position().toPoint();
        updateDropTarget();
        endDrag(true);
        return;
    }
    const int row = m_pressRow;
    m_pressRow = -1;
    // A tap needs a valid press that did not move and a release on the same row; otherwise the
    // release does nothing.
    if (row < 0 || m_pressMoved)
        return;
    const QModelIndex index = indexAt(event->position().toPoint());
    if (!index.isValid() || index.row() != row)
        return;
    // Inside the row's check-box rectangle the tap toggles the check; anywhere else it taps the
    // row.
    if (ListEditorDelegate::checkRect(visualRect(index)).contains(event->position().toPoint()))
        emit checkTapped(row);
    else
        emit rowTapped(row);
}

void ReorderableListView::mouseDoubleClickEvent(QMouseEvent *event)
{
    // A double click is two taps.
    mousePressEvent(event);
}

void ReorderableListView::keyPressEvent(QKeyEvent *event)
{
    const int row = currentIndex().isValid() ? currentIndex().row() : -1;
    // Escape cancels a drag without a reorder.
    if (isDragging() && event->key() == Qt::Key_Escape) {
        endDrag(false);
        return;
    }
    if (row >= 0) {
        const bool control = event->modifiers() & Qt::ControlModifier;
        // Moving up ends the row before the row above it.
        if (control && event->key() == Qt::Key_Up && row > 0) {
            emit reorderRequested(row, row - 1);
            setCurrentIndex(model()->index(row - 1, 0));
            return;
        }
        if (control && event->key() == Qt::Key_Down && row + 1 < model()->rowCount()) {
            // The target is counted before the move: to go down one place, row 3 must end before
            // row 5.
            emit reorderRequested(row, row + 2);
            setCurrentIndex(model()->index(row + 1, 0));
            return;
        }
        if (event->key() == Qt::Key_Space) {
            emit checkTapped(row);
            return;
        }
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            emit rowTapped(row);
            return;
        }
    }
    QListView::keyPressEvent(event);
}

void ReorderableListView::startDrag()
{
    // The row may have gone from the model during the long press.
    if (m_pressRow < 0 || !model() || m_pressRow >= model()->rowCount())
        return;
    m_dragRow = m_pressRow;
    // Clearing the press row keeps the release from also counting as a tap.
    m_pressRow = -1;
    const QRect rect = visualRect(model()->index(m_dragRow, 0));
    // The pointer's distance below the row's top is kept so the lifted row does not jump under the
    // pointer.
    m_grabOffset = m_pointer.y() - rect.top();
    if (m_delegate)
        m_delegate->setDraggingRow(m_dragRow);
    // Stopping first restarts the lift from its start value.
    m_lift->stop();
    m_lift->start();
    updateDropTarget();
    viewport()->update();
}

double ReorderableListView::liftScale() const
{
    return isDragging() ? commonProxyDecoratorScale(m_lift->currentValue().toDouble()) : 1.0;
}

void ReorderableListView::endDrag(bool drop)
{
    // Both values are read before they are reset, and the reset comes before the signal, so a
    // receiver sees the view no longer dragging.
    const int from = m_dragRow, to = m_dropTarget;
    m_dragRow = -1;
    m_dropTarget = -1;
    m_scroll->stop();
    m_lift->stop();
    if (m_delegate)
        m_delegate->setDraggingRow(-1);
    viewport()->update();
    // A target of `from` or `from + 1` puts the row back where it already is, so no request is
    // sent. For example, row 3 with target 4 still ends before row 4.
    if (drop && from >= 0 && to >= 0 && to != from && to != from + 1)
        emit reorderRequested(from, to);
}

void ReorderableListView::updateDropTarget()
{
    if (!model())
        return;
    const int count = model()->rowCount();
    // The middle of the lifted row decides where it lands.
    const int rowHeight = m_delegate ? m_delegate->rowHeight() : sizeHintForRow(0);
    // Example: the pointer is at y 100, grabbed 10 below the row's top, and rows are 48 high, so
    // the probe is 100 − 10 + 24 = 114. If row 2 covers 96–143, its centre is 119, and 114 < 119
    // gives target 2.
    const int probe = m_pointer.y() - m_grabOffset + rowHeight / 2;
    const QModelIndex index = indexAt(QPoint(viewport()->width() / 2, probe));
    if (!index.isValid()) {
        // Without a row under the probe, a point above the viewport gives 0 and anything else
        // gives the end. The exception is a probe in the padding above the first row, which also
        // gives 0.
        m_dropTarget = probe < 0 ? 0 : count;
        if (probe >= 0 && count > 0) {
            const QRect first = visualRect(model()->index(0, 0));
            if (probe < first.top())
                m_dropTarget = 0;
        }
        return;
    }
    const QRect rect = visualRect(index);
    m_dropTarget = probe < rect.center().y() ? index.row() : index.row() + 1;
}

void ReorderableListView::autoScroll()
{
    if (!isDragging()) {
        m_scroll->stop();
        return;
    }
    QScrollBar *bar = verticalScrollBar();
    if (m_pointer.y() < kEdge)
        bar->setValue(bar->value() - kScrollStep);
    else if (m_pointer.y() > viewport()->height() - kEdge)
        bar->setValue(bar->value() + kScrollStep);
    // The rows moved under a still pointer, so the target is computed again.
    updateDropTarget();
    viewport()->update();
}

void ReorderableListView::paintEvent(QPaintEvent *event)
{
    QListView::paintEvent(event);
    if (!isDragging() || !model() || !m_delegate)
        return;
    QPainter painter(viewport());
    const int count = model()->rowCount();
    // The gap where the row would land.
    if (m_dropTarget >= 0) {
        int y;
        if (m_dropTarget < count)
            y = visualRect(model()->index(m_dropTarget, 0)).top();
        else
            y = visualRect(model()->index(count - 1, 0)).bottom() + 1;
        const QRect row = visualRect(model()->index(m_dragRow, 0));
        painter.setPen(QPen(theme().colors().primary, 2));
        // The line is inset 8 px from the dragged row's sides.
        painter.drawLine(row.left() + 8, y, row.right() - 8, y);
    }
    // The lifted row follows the pointer, drawn as a picture that grows as the drag begins.
    QRect lifted = visualRect(model()->index(m_dragRow, 0));
    lifted.moveTop(m_pointer.y() - m_grabOffset);
    // The picture covers the row plus kShadowRoom on every side, so the decorator has room to draw
    // a shadow.
    const QRect target = lifted.adjusted(-kShadowRoom, -kShadowRoom, kShadowRoom, kShadowRoom);
    const qreal ratio = viewport()->devicePixelRatioF();
    // The pixmap is sized in device pixels and tagged with the ratio, so the picture stays sharp
    // on high-density screens.
    QPixmap picture(target.size() * ratio);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    {
        QPainter row(&picture);
        // The row is painted at its offset inside the picture, which is kShadowRoom from the
        // picture's corner.
        m_delegate->paintDecorator(&row, lifted.translated(-target.topLeft()),
                                   model()->index(m_dragRow, 0));
    }
    commonProxyDecorator(painter, picture, target, m_lift->currentValue().toDouble());
}

} // namespace ovra::ui

#include "moc_reorderable_list_view.cpp"
