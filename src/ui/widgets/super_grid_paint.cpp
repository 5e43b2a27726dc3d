/*
 * Draws the edit-mode grid and turns mouse and key input into drags, delete taps and focus moves.
 * Painting walks `m_order` and draws every card from a cached picture of its child, then draws the
 * dragged card last so it sits on top. Input shares the pointer state with painting: a press
 * records `m_pressIndex`, a move past the drag distance turns it into a drag, and the release
 * hands the drawn top-left to `handleDragEnd`. While `m_dropAnimating` is set, presses, drag
 * updates and keys are all turned away.
 */
#include "ui/widgets/super_grid.h"

#include <numbers>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include "ui/widgets/material_icon.h"
#include "ui/widgets/spring_simulation.h"
#include "ui/widgets/theme.h"
#include "ui/widgets/kit_style.h"

// The editable grid's drawing and pointer and keyboard handling.

namespace ovra::ui {

namespace {
constexpr double kPlaceholderOpacity = 0.6;
} // namespace

// ---- Painting ----

QPixmap SuperGrid::snapshot(int index)
{
    QWidget *child = m_items[index].child;
    const QSize size = cellRect(index).size().toSize();
    // Pictures are cached per child and reused while their size still matches the cell, so a
    // resized cell takes a new picture.
    auto it = m_snapshots.find(child);
    if (it != m_snapshots.end() && it->deviceIndependentSize().toSize() == size)
        return *it;
    // An empty cell gets a null picture without a grab; `paintCard` then draws no picture.
    if (size.isEmpty())
        return {};
    // The child is resized to its cell first so the grabbed picture lines up with the layout.
    child->resize(size);
    child->ensurePolished();
    QPixmap picture = child->grab();
    m_snapshots.insert(child, picture);
    return picture;
}

void SuperGrid::paintCard(QPainter &p, int index, const QRectF &rect, double opacity, double scale,
                          double angle, bool raised)
{
    p.save();
    p.setOpacity(opacity);
    // Rotation and scale pivot on the card's centre, so a wobbling or shrinking card stays in
    // place. `angle` is in radians: 0.02 turns the card about 1.15 degrees.
    p.translate(rect.center());
    p.rotate(angle * 180 / std::numbers::pi);
    p.scale(scale, scale);
    p.translate(-rect.center());
    if (raised) {
        // Six rounded rects, each half a pixel wider per side than the next and all 3 pixels down,
        // at alpha 8. They overlap, so the shadow is darkest next to the card: the innermost ring
        // is covered six times.
        for (int i = 6; i >= 1; --i) {
            QPainterPath shadow;
            shadow.addRoundedRect(rect.adjusted(-i / 2.0, -i / 2.0 + 3, i / 2.0, i / 2.0 + 3), 14,
                                  14);
            p.fillPath(shadow, QColor(0, 0, 0, 8));
        }
    }
    const QPixmap picture = snapshot(index);
    if (!picture.isNull())
        p.drawPixmap(rect.topLeft(), picture);
    if (index == m_focus && showsFocusRing(this)) {
        p.setPen(QPen(theme().colors().primary, 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(rect.adjusted(-2, -2, 2, 2), 14, 14);
    }
    p.restore();
}

void SuperGrid::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const SchemeColors &c = theme().colors();
    for (int q = 0; q < m_order.size(); ++q) {
        const int i = m_order[q];
        // `m_order` can name an index past the item list, and shrunk cards wait in `m_gone` for
        // the commit. Both are skipped.
        if (i >= m_items.size() || m_gone.contains(m_items[i].child))
            continue;
        const QRectF rect = shownRect(i);
        if (i == m_dragIndex) {
            // The real cell is hidden while the copy flies; before that its place shows a
            // faded placeholder that moves with the re-pack.
            if (!m_dropAnimating)
                paintCard(p, i, rect, kPlaceholderOpacity, 1, 0, false);
            continue;
        }
        double scale = 1, opacity = 1;
        if (auto it = m_deleting.constFind(m_items[i].child); it != m_deleting.constEnd()) {
            // Delete progress t runs from 0 to 1. At t = 0.5 the card is drawn at 70 % of its size
            // and half opacity.
            const double t = (*it)->currentValue().toDouble();
            scale = 1 - 0.6 * t;
            opacity = 1 - t;
        }
        paintCard(p, i, rect, opacity, scale, wobbleAngle(i), false);
        // Badges are left off while a drop flies and on cards being deleted, so neither can be
        // tapped again.
        if (!m_dropAnimating && !isDeleting(i)) {
            const QRectF badge = badgeRect(i);
            p.setPen(Qt::NoPen);
            p.setBrush(c.primary);
            p.drawEllipse(badge);
            material_icons::paint(p, MaterialIcon::close, badge.adjusted(2, 2, -2, -2),
                                  c.onPrimary);
        }
    }
    // The dragged card is drawn after the loop so it covers every other card.
    if (m_dragIndex >= 0 && m_dragIndex < m_items.size()) {
        QRectF image(QPointF(), m_draggedSize);
        if (m_dropAnimating) {
            const double t = m_dropSpring->value();
            // The drop position is blended between the two fake points by the spring's value, with
            // the badge room above the cells added to y.
            image.moveTopLeft(m_fakeFrom + (m_fakeTo - m_fakeFrom) * t + QPointF(0, kSuperGridBadgeReach));
        } else {
            // Pointer minus grab offset keeps the grabbed point of the card under the pointer.
            image.moveTopLeft(m_pointer - m_grabOffset);
        }
        paintCard(p, m_dragIndex, image, 1, 1, 0, true);
    }
}

// ---- Input ----

void SuperGrid::mousePressEvent(QMouseEvent *event)
{
    // While a drop flies the grid takes no input.
    if (event->button() != Qt::LeftButton || m_dropAnimating) {
        event->ignore();
        return;
    }
    setFocus(Qt::MouseFocusReason);
    const QPointF pos = event->position();
    // The test runs backwards through `m_order`, so the badge drawn last, the topmost one, wins
    // where badges overlap.
    for (int q = int(m_order.size()) - 1; q >= 0; --q) {
        const int i = m_order[q];
        if (!isDeleting(i) && m_dragIndex < 0 && badgeRect(i).contains(pos)) {
            // The delete task is started and not awaited.
            handleDeleteTap(i);
            return;
        }
    }
    // A press in a gap gives -1, so no drag can start from it.
    m_pressIndex = cellAt(pos, -1);
    m_pressPos = pos;
    m_pointer = pos;
}

void SuperGrid::mouseMoveEvent(QMouseEvent *event)
{
    m_pointer = event->position();
    if (m_dragIndex >= 0 && !m_dropAnimating) {
        handleDragUpdate();
        return;
    }
    if (m_pressIndex < 0 || m_dropAnimating)
        return;
    // The Manhattan length is used: with Qt's default drag distance of 10, a move of (6, 3) sums
    // to 9 and starts nothing.
    if ((m_pointer - m_pressPos).manhattanLength() < QApplication::startDragDistance())
        return;
    // No drag starts while a delete is still on its way to the commit.
    if (!m_deleting.isEmpty() || !m_gone.isEmpty()) {
        // The press is dropped, not kept, so this press cannot start a drag later either.
        m_pressIndex = -1;
        return;
    }
    const int index = m_pressIndex;
    m_pressIndex = -1;
    // The offset is measured from where the card is drawn, its cell plus translation, so the card
    // does not jump when picked up. Example: press at (120, 80), cell at (100, 50), translation
    // (0, 10) gives an offset of (20, 20).
    m_grabOffset = m_pressPos - cellRect(index).topLeft() - translation(index);
    handleDragStarted(index);
    // Called at once so the first frame of the drag already has the pointer's position.
    handleDragUpdate();
}

void SuperGrid::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_pressIndex = -1;
    if (m_dragIndex >= 0 && !m_dropAnimating) {
        m_pointer = event->position();
        // Passes the top-left the dragged card is drawn at now.
        handleDragEnd(m_pointer - m_grabOffset);
    }
}

void SuperGrid::keyPressEvent(QKeyEvent *event)
{
    const int n = int(m_items.size());
    if (n == 0 || m_dropAnimating) {
        QWidget::keyPressEvent(event);
        return;
    }
    const bool control = event->modifiers() & Qt::ControlModifier;
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right: {
        const int step = event->key() == Qt::Key_Left ? -1 : 1;
        // With no focus, the first arrow focuses the first card. The value is clamped: with 3
        // cards, Right from card 2 stays on 2, and Ctrl then moves nothing.
        const int focus = std::clamp(m_focus < 0 ? 0 : m_focus + step, 0, n - 1);
        if (control && m_focus >= 0 && focus != m_focus && m_deleting.isEmpty() &&
            m_gone.isEmpty() && m_dragIndex < 0) {
            // Moves the focused card one place, committed at once.
            QList<GridItem> next = m_items;
            // `m_focus` and `focus` are item indices, so the card is moved within a copy of the
            // list, which is then committed. `initState` resets the layout state for the new
            // order.
            next.move(m_focus, focus);
            m_focus = focus;
            setItems(std::move(next));
            initState();
        } else {
            m_focus = focus;
        }
        update();
        return;
    }
    case Qt::Key_Delete:
    case Qt::Key_Backspace:
        // Without a focused card the key is still consumed and nothing is deleted.
        if (m_focus >= 0)
            handleDeleteTap(m_focus);
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

} // namespace ovra::ui
