/*
 * Paints each log row in a fixed layout. The top line holds the level in upper case, coloured by
 * level, on the left and the time on the right. Below it, one line holds the message, collapsed to
 * single spaces and elided at the right, and a divider runs along the row's bottom edge. sizeHint
 * builds the height from the same two theme fonts and paddings without reading the index, so every
 * row reports the same height.
 */
#include "ui/settings/log_item_delegate.h"

#include <QPainter>

#include "ui/widgets/theme.h"
#include "viewmodel/logs/log_list_model.h"

namespace ovra {
namespace {

// Inset on each side of the row; the divider's ends use the same horizontal inset.
constexpr int kPaddingX = 16;
constexpr int kPaddingY = 8;
constexpr int kLineGap = 2;

// Only the exact lowercase texts "error" and "warning" get their own colours; any other level, the
// empty one included, is drawn in primary.
QColor levelColor(const QString &level, const ui::SchemeColors &colors)
{
    if (level == QLatin1String("error"))
        return colors.error;
    if (level == QLatin1String("warning"))
        return colors.tertiary;
    return colors.primary;
}

} // namespace

void LogItemDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                            const QModelIndex &index) const
{
    const ui::SchemeColors &colors = ui::theme().colors();
    const ui::TextStyle meta = ui::theme().labelSmall();
    const ui::TextStyle body = ui::theme().bodyMedium();
    // Saved here and restored at the end so that the font and pen changes below do not carry over
    // to the next item the view paints.
    painter->save();
    // Selection wins over hover; with neither, no background is filled and the view's own shows
    // through.
    if (option.state & QStyle::State_Selected)
        painter->fillRect(option.rect, colors.secondaryContainer);
    else if (option.state & QStyle::State_MouseOver)
        painter->fillRect(option.rect, colors.surfaceContainerHigh);
    const QRect inner = option.rect.adjusted(kPaddingX, kPaddingY, -kPaddingX, -kPaddingY);
    const QFontMetrics metaMetrics(meta.font);
    const QFontMetrics bodyMetrics(body.font);

    const QString level = index.data(LogListModel::LevelRole).toString();
    const QString time = index.data(LogListModel::TimeRole).toString();
    painter->setFont(meta.font);
    painter->setPen(levelColor(level, colors));
    // One meta-font line tall; the level and the time share this rect and differ only in
    // alignment.
    const QRect metaRect(inner.left(), inner.top(), inner.width(), metaMetrics.height());
    painter->drawText(metaRect, Qt::AlignLeft | Qt::AlignVCenter, level.toUpper());
    painter->setPen(colors.onSurfaceVariant);
    painter->drawText(metaRect, Qt::AlignRight | Qt::AlignVCenter, time);

    painter->setFont(body.font);
    painter->setPen(colors.onSurface);
    // QRect::bottom() is top + height - 1, so the + 1 gives the first pixel row below the meta
    // line, and the body starts kLineGap below that.
    const QRect bodyRect(inner.left(), metaRect.bottom() + 1 + kLineGap, inner.width(),
                         bodyMetrics.height());
    // simplified() turns newlines and runs of whitespace into single spaces, so a multi-line
    // message fits the single body line before it is elided.
    const QString text = index.data(Qt::DisplayRole).toString().simplified();
    painter->drawText(bodyRect, Qt::AlignLeft | Qt::AlignVCenter,
                      bodyMetrics.elidedText(text, Qt::ElideRight, bodyRect.width()));
    painter->setPen(colors.outlineVariant);
    // Drawn on option.rect.bottom(), the item's last pixel row, which sizeHint reserves with its
    // trailing + 1.
    painter->drawLine(option.rect.left() + kPaddingX, option.rect.bottom(),
                      option.rect.right() - kPaddingX, option.rect.bottom());
    painter->restore();
}

// Meta height + gap + body height + top and bottom padding + 1 divider row; with fonts 16 and 20
// px high that is 16 + 2 + 20 + 16 + 1 = 55. The width is taken from the option.
QSize LogItemDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    const int height = QFontMetrics(ui::theme().labelSmall().font).height() + kLineGap +
                       QFontMetrics(ui::theme().bodyMedium().font).height() + 2 * kPaddingY + 1;
    return QSize(option.rect.width(), height);
}

} // namespace ovra
