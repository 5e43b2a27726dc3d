/*
 * Draws each row of a list editor's view by hand rather than with widgets. paint passes every row
 * to paintRow with its first and last position and fades the row named by setDraggingRow.
 * paintDecorator reuses paintRow for the lifted copy, with all corners round and a layered shadow.
 * rowHeight derives one fixed height from the current text metrics and sizeHint reports it for
 * every index. checkRect is static, so code outside the delegate can find the painted check box
 * square without an instance.
 */
#include "ui/widgets/list_editor_delegate.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QPainterPath>

#include "ui/widgets/list_editor_model.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/measure.h"
#include "ui/widgets/theme.h"

namespace ovra::ui {

namespace {
// Corner radius in pixels of the group's outer corners, on the first and last rows only.
constexpr int kRadius = 24;
constexpr int kHorizontalPadding = 16;
// Space above and below the text; rowHeight adds it twice.
constexpr int kVerticalPadding = 12;
constexpr int kCheckSize = 24;
} // namespace

ListEditorDelegate::ListEditorDelegate(bool twoLines, QObject *parent)
    : QStyledItemDelegate(parent)
    , m_twoLines(twoLines)
{
}

int ListEditorDelegate::rowHeight() const
{
    Measure &measure = Measure::current();
    const TextStyle title = theme().bodyLarge();
    // The row is the height of an "X" in the title style, plus a body-medium line for two-line
    // rows, plus padding on both sides, and never less than 56. E.g. a 20 px title alone gives 20
    // + 24 = 44, so 56 is used; with a 20 px second line it is 40 + 24 = 64.
    double height = measure.computeTextSize(QStringLiteral("X"), title).height();
    if (m_twoLines)
        height += measure.bodyMediumHeight();
    return std::max(56, int(std::ceil(height)) + 2 * kVerticalPadding);
}

QSize ListEditorDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    // Width follows the option rect, falling back to 200 while that has no width. Height ignores
    // the index, so every row is equally tall.
    return {option.rect.width() > 0 ? option.rect.width() : 200, rowHeight()};
}

QRect ListEditorDelegate::checkRect(const QRect &row)
{
    // The square sits 16 px in from the right edge and is centred vertically; +1 makes up for
    // QRect::right() being left + width - 1. E.g. a row spanning x 0..399 gives left 399 - 16 - 24
    // + 1 = 360, so the box covers 360..383 and leaves 16 px up to 399.
    return QRect(row.right() - kHorizontalPadding - kCheckSize + 1,
                 row.center().y() - kCheckSize / 2, kCheckSize, kCheckSize);
}

void ListEditorDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                               const QModelIndex &index) const
{
    // first and last come from comparing the row with 0 and rowCount - 1. A single row is both, so
    // all four of its corners are round.
    const int rows = index.model()->rowCount();
    painter->save();
    // The opacity is set inside save/restore so it does not leak into the next row painted.
    if (index.row() == m_draggingRow)
        painter->setOpacity(0.35);
    paintRow(painter, option.rect, index, index.row() == 0, index.row() == rows - 1, false,
             option.state & QStyle::State_HasFocus);
    painter->restore();
}

void ListEditorDelegate::paintDecorator(QPainter *painter, const QRect &rect,
                                        const QModelIndex &index) const
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // A soft shadow under the lifted row.
    for (int i = 4; i >= 1; --i) {
        QPainterPath shadow;
        shadow.addRoundedRect(QRectF(rect).adjusted(-i, -i + 2, i, i + 2), 12 + i, 12 + i);
        painter->fillPath(shadow, QColor(0, 0, 0, 10));
    }
    paintRow(painter, rect, index, true, true, true, false);
    painter->restore();
}

void ListEditorDelegate::paintRow(QPainter *painter, const QRect &rect, const QModelIndex &index,
                                  bool first, bool last, bool decorator, bool focused) const
{
    const SchemeColors &c = theme().colors();
    const bool selected = index.data(ListEditorModel::SelectedRole).toBool();
    painter->setRenderHint(QPainter::Antialiasing);

    QPainterPath shape;
    const QRectF box(rect);
    // Corner size: 12 all round for the lifted copy, kRadius on the group's outer corners, and 0
    // between rows so adjacent rows join into one block.
    const double top = decorator ? 12 : (first ? kRadius : 0);
    const double bottom = decorator ? 12 : (last ? kRadius : 0);
    // Each corner is a quadratic curve whose control point is the box corner. A size of 0
    // collapses the curve onto that corner, giving a square corner.
    shape.moveTo(box.left() + top, box.top());
    shape.lineTo(box.right() - top, box.top());
    shape.quadTo(box.topRight(), QPointF(box.right(), box.top() + top));
    shape.lineTo(box.right(), box.bottom() - bottom);
    shape.quadTo(box.bottomRight(), QPointF(box.right() - bottom, box.bottom()));
    shape.lineTo(box.left() + bottom, box.bottom());
    shape.quadTo(box.bottomLeft(), QPointF(box.left(), box.bottom() - bottom));
    shape.lineTo(box.left(), box.top() + top);
    shape.quadTo(box.topLeft(), QPointF(box.left() + top, box.top()));
    painter->fillPath(shape, decorator ? c.surfaceContainerHigh : c.surfaceContainer);
    // The selection tint is laid over the surface fill, not instead of it, at alpha 204 of 255.
    if (selected)
        painter->fillPath(shape, withAlpha(c.secondaryContainer, 204));
    if (focused) {
        painter->setPen(QPen(c.primary, 2));
        painter->drawPath(shape);
    }

    const QRect check = checkRect(rect);
    // Text runs from the left padding to 12 px before the check box, inset vertically by the
    // padding.
    const QRect text(rect.left() + kHorizontalPadding, rect.top() + kVerticalPadding,
                     check.left() - 12 - rect.left() - kHorizontalPadding,
                     rect.height() - 2 * kVerticalPadding);
    // The style callback is asked on every paint; without one the theme's body large is used.
    const TextStyle titleStyle = m_titleStyle ? m_titleStyle() : theme().bodyLarge();
    painter->setFont(titleStyle.font);
    painter->setPen(selected ? c.onSecondaryContainer : c.onSurface);
    const QString title = index.data(ListEditorModel::KeyRole).toString();
    if (m_twoLines) {
        // The title line is measured the same way rowHeight measures it, so the title gets the
        // height reserved for it and the value line gets the rest.
        const int titleHeight = int(std::ceil(Measure::current()
                                                  .computeTextSize(QStringLiteral("X"), titleStyle)
                                                  .height()));
        const QRect titleRect(text.left(), text.top(), text.width(), titleHeight);
        painter->drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter,
                          painter->fontMetrics().elidedText(title, Qt::ElideRight, text.width()));
        const TextStyle sub = theme().bodyMedium();
        painter->setFont(sub.font);
        painter->setPen(c.onSurfaceVariant);
        // The value line starts one pixel below the title and runs to the bottom of the text area.
        const QRect subRect(text.left(), titleRect.bottom() + 1, text.width(),
                            text.bottom() - titleRect.bottom());
        painter->drawText(subRect, Qt::AlignLeft | Qt::AlignVCenter,
                          painter->fontMetrics().elidedText(
                              index.data(ListEditorModel::ValueRole).toString(), Qt::ElideRight,
                              text.width()));
    } else {
        painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                          painter->fontMetrics().elidedText(title, Qt::ElideRight, text.width()));
    }

    // The round check box.
    if (selected) {
        QPainterPath circle;
        circle.addEllipse(QRectF(check));
        painter->fillPath(circle, c.primary);
        material_icons::paint(*painter, MaterialIcon::check, QRectF(check).adjusted(4, 4, -4, -4),
                              c.onPrimary);
    } else {
        painter->setPen(QPen(c.outline, 2));
        painter->setBrush(Qt::NoBrush);
        painter->drawEllipse(QRectF(check).adjusted(2, 2, -2, -2));
    }

    // A divider is drawn under every row except the last and the lifted copy. The +0.5 centres the
    // 1 px line on a pixel row so antialiasing keeps it sharp.
    if (!last && !decorator) {
        painter->setPen(QPen(c.outlineVariant, 1));
        painter->drawLine(QPointF(rect.left() + kHorizontalPadding, rect.bottom() + 0.5),
                          QPointF(rect.right() - kHorizontalPadding, rect.bottom() + 0.5));
    }
}

} // namespace ovra::ui

#include "moc_list_editor_delegate.cpp"
