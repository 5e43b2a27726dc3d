/*
 * Gives the kit's buttons shared hover tracking, a repaint on each theme change, and helpers that
 * paint the state layer and the focus ring over a shape the subclass supplies.
 */
#include "ui/widgets/kit_button.h"

#include <QEnterEvent>
#include <QPainter>
#include <QPainterPath>

#include "ui/widgets/kit_style.h"
#include "ui/widgets/theme.h"

namespace ovra::ui {

namespace {
// 20 of 255, about 8 %, while hovered.
constexpr int kHoverAlpha = 20;
}

KitButton::KitButton(QWidget *parent)
    : QAbstractButton(parent)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    // Colours are read from the theme at paint time, so a repaint is all a theme change needs.
    connect(&theme(), &Theme::changed, this, qOverload<>(&QWidget::update));
}

void KitButton::paintStateLayer(QPainter &painter, const QPainterPath &shape, const QColor &ink,
                                int pressAlpha) const
{
    // Held beats hovered: a pressed button uses pressAlpha even while the pointer is over it.
    if (showsStateLayer())
        painter.fillPath(shape, withAlpha(ink, isDown() ? pressAlpha : kHoverAlpha));
}

void KitButton::paintFocusRing(QPainter &painter, const QPainterPath &shape,
                               const QColor &color) const
{
    if (!showsFocusRing(this))
        return;
    painter.save();
    // An invalid colour, which is the default argument, falls back to the theme's primary.
    painter.setPen(QPen(color.isValid() ? color : theme().colors().primary, 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(shape);
    painter.restore();
}

void KitButton::enterEvent(QEnterEvent *event)
{
    // The flag is set before update so the queued repaint sees the new state.
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void KitButton::leaveEvent(QEvent *event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

} // namespace ovra::ui

#include "moc_kit_button.cpp"
