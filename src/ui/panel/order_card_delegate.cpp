/*
 * Paints order rows as rounded cards and sizes them from the current theme's fonts. A card has a
 * band on top holding plan and amount on one line, and number and status pill on the next. Below
 * the band come a clock icon and the creation time. Rows whose hasActions role is true get extra
 * height for a divider and a button row. The page places those buttons using actionMargins and
 * actionHeight. sizeHint and paint both build OrderCardMetrics, so a row's height and its drawn
 * layout agree.
 */
#include "ui/panel/order_card_delegate.h"

#include <QPainter>
#include <QPainterPath>

#include "viewmodel/account/order_list_model.h"
#include "viewmodel/account/orders_view_model.h"
#include "ui/widgets/filled_button.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/theme.h"

namespace ovra {

namespace {

constexpr int kOrderCardPadX = 16;
constexpr int kOrderBandPadY = 14;
constexpr int kOrderLineGap = 4;
constexpr int kOrderRowGap = 10;
constexpr int kOrderCardBottom = 12;
constexpr int kOrderClockSide = 16;
constexpr double kOrderCardRadius = 14;
// With the list's spacing of 6 the cards stand 16 from the sides.
constexpr int kOrderCardInsetX = 10;

QRect orderCardRect(const QRect &row)
{
    // Only the sides are inset. The card fills the row's full height, so the gap between cards
    // comes from the list.
    return row.adjusted(kOrderCardInsetX, 0, -kOrderCardInsetX, 0);
}

QColor orderToneColor(OrderStatusRole role)
{
    const ui::SchemeColors &colors = ui::theme().colors();
    switch (role) {
    case OrderStatusRole::tertiary:
        return colors.tertiary;
    case OrderStatusRole::primary:
        return colors.primary;
    case OrderStatusRole::error:
        return colors.error;
    case OrderStatusRole::secondary:
        return colors.secondary;
    case OrderStatusRole::outline:
        break;
    }
    // Outline, and any value outside the enum, fall through to the outline colour.
    return colors.outline;
}

// The parts of a card that set its height, read from the theme each time (text scale).
struct OrderCardMetrics
{
    // Members are initialised in declaration order, so the heights below read the fonts set just
    // above them.
    ui::TextStyle title = ui::theme().titleMedium().toBold();
    ui::TextStyle small = ui::theme().bodySmall().toLight();
    QFont pillFont = ui::theme().labelMedium().font;
    int titleHeight = QFontMetrics(title.font).height();
    int smallHeight = QFontMetrics(small.font).height();
    // The pill is the larger of 24 and its font height plus 8: a 16-pixel font gives 24, a
    // 20-pixel one 28.
    int pillHeight = std::max(24, QFontMetrics(pillFont).height() + 8);

    int bandHeight() const
    {
        // With title 22, small 16 and pill 24, the band is 2*14 + 22 + 4 + 24 = 78.
        return 2 * kOrderBandPadY + titleHeight + kOrderLineGap
               + std::max(smallHeight, pillHeight);
    }
    // The clock is 16 square, so the time row is never shorter than the icon.
    int createdHeight() const { return std::max(kOrderClockSide, smallHeight); }
    int cardHeight(bool actions) const
    {
        // Continuing the example with a time row of 16: 78 + 10 + 16 + 12 = 116 without actions.
        int height = bandHeight() + kOrderRowGap + createdHeight() + kOrderCardBottom;
        // Actions add a gap, the 1-pixel divider, another gap and the button row: with a 36-high
        // button, 116 + 10 + 1 + 10 + 36 = 173. The bottom padding is counted once and ends up
        // below the buttons, as the bottom of actionMargins.
        if (actions)
            height += kOrderRowGap + 1 + kOrderRowGap + OrderCardDelegate::actionHeight();
        return height;
    }
};

} // namespace

QMargins OrderCardDelegate::actionMargins()
{
    return {kOrderCardPadX, 0, kOrderCardPadX, kOrderCardBottom};
}

int OrderCardDelegate::actionHeight()
{
    // Measured from a temporary filled button with a sample label, so the reserved height follows
    // the theme's button size.
    return ui::FilledButton(QStringLiteral("Pay"), ui::FilledButton::Style::filled)
        .sizeHint()
        .height();
}

QSize OrderCardDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const
{
    const OrderCardMetrics metrics;
    // The height depends on the row's hasActions role, while the width hint is a fixed 200.
    return {200, metrics.cardHeight(index.data(OrderListModel::hasActionsRole).toBool())};
}

void OrderCardDelegate::updateEditorGeometry(QWidget *editor,
                                             const QStyleOptionViewItem &option,
                                             const QModelIndex &) const
{
    // An editor gets the card rectangle, with the same side insets as the painted card, rather
    // than the full row.
    editor->setGeometry(orderCardRect(option.rect));
}

void OrderCardDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const
{
    const ui::SchemeColors &colors = ui::theme().colors();
    const OrderCardMetrics metrics;
    const bool actions = index.data(OrderListModel::hasActionsRole).toBool();
    // The state is saved so the fonts, pens and antialiasing set below do not carry over to other
    // painting. It is restored at the end.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRectF card(orderCardRect(option.rect));
    QPainterPath cardPath;
    cardPath.addRoundedRect(card, kOrderCardRadius, kOrderCardRadius);
    painter->fillPath(cardPath, colors.surfaceContainerLow);
    const QRectF band(card.left(), card.top(), card.width(), metrics.bandHeight());
    QPainterPath bandPath;
    // The band uses the card's radius, so its top corners follow the card. Its bottom corners are
    // rounded too, against the card's fill.
    bandPath.addRoundedRect(band, kOrderCardRadius, kOrderCardRadius);
    painter->fillPath(bandPath, colors.surfaceContainerHigh);

    // The band: plan and number on the left, amount and status on the right.
    const QRectF inner = band.adjusted(kOrderCardPadX, kOrderBandPadY, -kOrderCardPadX,
                                       -kOrderBandPadY);
    const QString amount = index.data(OrderListModel::amountRole).toString();
    const QString status = index.data(OrderListModel::statusRole).toString();
    const QFontMetricsF titleMetrics(metrics.title.font);
    const QFontMetricsF pillMetrics(metrics.pillFont);
    // The pill needs its text width plus 20 for padding.
    const double pillWidth = std::ceil(pillMetrics.horizontalAdvance(status)) + 20;
    // The right column takes the wider of amount and pill but never more than half the inner
    // width. For example, inner 300, amount 80 and pill 70 give 80, and the left column is 300 -
    // 80 - 12 = 208.
    const double rightWidth =
        std::min(inner.width() / 2,
                 std::max(std::ceil(titleMetrics.horizontalAdvance(amount)), pillWidth));
    // 12 separates the two columns, and the left one is clamped at 0 for very narrow rows.
    const double leftWidth = std::max(0.0, inner.width() - rightWidth - 12);

    painter->setFont(metrics.title.font);
    painter->setPen(colors.onSurface);
    const QRectF planRect(inner.left(), inner.top(), leftWidth, metrics.titleHeight);
    painter->drawText(planRect, Qt::AlignLeft | Qt::AlignVCenter,
                      titleMetrics.elidedText(index.data(OrderListModel::planRole).toString(),
                                              Qt::ElideRight, leftWidth));
    painter->setPen(colors.primary);
    const QRectF amountRect(inner.right() - rightWidth, inner.top(), rightWidth,
                            metrics.titleHeight);
    painter->drawText(amountRect, Qt::AlignRight | Qt::AlignVCenter,
                      titleMetrics.elidedText(amount, Qt::ElideRight, rightWidth));

    // The second line starts under the title line and is as tall as the taller of small text and
    // pill, matching bandHeight.
    const double secondTop = inner.top() + metrics.titleHeight + kOrderLineGap;
    const double secondHeight = std::max(metrics.smallHeight, metrics.pillHeight);
    const QFontMetricsF smallMetrics(metrics.small.font);
    painter->setFont(metrics.small.font);
    painter->setPen(metrics.small.color);
    painter->drawText(QRectF(inner.left(), secondTop, leftWidth, secondHeight),
                      Qt::AlignLeft | Qt::AlignVCenter,
                      smallMetrics.elidedText(index.data(OrderListModel::numberRole).toString(),
                                              Qt::ElideRight, leftWidth));

    // The tone role is stored as an int and cast back to OrderStatusRole. Unknown values draw in
    // the outline colour.
    const QColor tone = orderToneColor(
        OrderStatusRole(index.data(OrderListModel::statusToneRole).toInt()));
    QColor faint = tone;
    // The pill is filled at 12% of the tone and outlined in the full tone.
    faint.setAlphaF(0.12);
    // When the right column is capped at half the width, the pill shrinks with it and its status
    // is elided.
    const double shownPill = std::min(pillWidth, rightWidth);
    // The half-pixel offsets and the size reduced by 1 put the 1-pixel outline on pixel centres
    // inside the pill's box.
    const QRectF pill(inner.right() - shownPill + 0.5,
                      secondTop + (secondHeight - metrics.pillHeight) / 2 + 0.5, shownPill - 1,
                      metrics.pillHeight - 1);
    QPainterPath pillPath;
    pillPath.addRoundedRect(pill, pill.height() / 2, pill.height() / 2);
    painter->fillPath(pillPath, faint);
    painter->setPen(QPen(tone, 1));
    painter->drawPath(pillPath);
    painter->setFont(metrics.pillFont);
    // The text is inset 10 on the left and 8 on the right, and elided to the pill width less 18 to
    // fit between them.
    painter->drawText(pill.adjusted(10, 0, -8, 0), Qt::AlignLeft | Qt::AlignVCenter,
                      pillMetrics.elidedText(status, Qt::ElideRight, pill.width() - 18));

    // The creation time under the band.
    const double createdTop = band.bottom() + kOrderRowGap;
    // Centres the 16-pixel clock in the time row: in a 20-high row it sits 2 below createdTop.
    const double clockTop = createdTop + (metrics.createdHeight() - kOrderClockSide) / 2.0;
    ui::material_icons::paint(*painter, ui::MaterialIcon::schedule,
                              QRectF(card.left() + kOrderCardPadX, clockTop, kOrderClockSide,
                                     kOrderClockSide),
                              colors.onSurfaceVariant);
    const double textLeft = card.left() + kOrderCardPadX + kOrderClockSide + 6;
    // The time runs from 6 past the clock to the card's right padding, clamped at 0.
    const double textWidth = std::max(0.0, card.right() - kOrderCardPadX - textLeft);
    painter->setFont(metrics.small.font);
    painter->setPen(metrics.small.color);
    painter->drawText(QRectF(textLeft, createdTop, textWidth, metrics.createdHeight()),
                      Qt::AlignLeft | Qt::AlignVCenter,
                      smallMetrics.elidedText(index.data(OrderListModel::createdRole).toString(),
                                              Qt::ElideRight, textWidth));

    if (actions) {
        // The line over the buttons; the buttons are widgets of the page.
        const double lineY = createdTop + metrics.createdHeight() + kOrderRowGap + 0.5;
        painter->setPen(QPen(colors.outlineVariant, 1));
        painter->drawLine(QPointF(card.left(), lineY), QPointF(card.right(), lineY));
    }

    // The current row of a focused list: a dotted ring inside the card in the text colour.
    if (option.state & QStyle::State_HasFocus) {
        QPainterPath ring;
        const double inset = 2;
        // The corner radius shrinks by the inset as well, so the ring's corners stay parallel to
        // the card's.
        ring.addRoundedRect(card.adjusted(inset, inset, -inset, -inset),
                            kOrderCardRadius - inset, kOrderCardRadius - inset);
        painter->setPen(QPen(colors.onSurface, 2, Qt::DotLine));
        // NoBrush strokes only the ring over the card already painted.
        painter->setBrush(Qt::NoBrush);
        painter->drawPath(ring);
    }
    painter->restore();
}

} // namespace ovra

#include "moc_order_card_delegate.cpp"
