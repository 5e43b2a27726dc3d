#include "ui/widgets/icon_button.h"

#include <QEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

#include "ui/widgets/scaffold_navigator.h"
#include "ui/widgets/theme.h"
#include "ui/widgets/kit_style.h"

namespace ovra::ui {

// ---- glyphs and icon button ----

void paintGlyph(QPainter &painter, IconGlyph glyph, const QRectF &box, const QColor &color)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(box.topLeft());
    painter.scale(box.width() / 24.0, box.height() / 24.0);
    QPen pen(color, glyph == IconGlyph::backOutlined ? 1.8 : 2.0);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    switch (glyph) {
    case IconGlyph::back:
    case IconGlyph::backOutlined: {
        painter.drawLine(QPointF(20, 12), QPointF(4.5, 12));
        QPainterPath head;
        head.moveTo(11, 5);
        head.lineTo(4, 12);
        head.lineTo(11, 19);
        painter.drawPath(head);
        break;
    }
    case IconGlyph::close:
        painter.drawLine(QPointF(6, 6), QPointF(18, 18));
        painter.drawLine(QPointF(18, 6), QPointF(6, 18));
        break;
    case IconGlyph::search:
        painter.drawEllipse(QPointF(10, 10), 6, 6);
        painter.drawLine(QPointF(14.5, 14.5), QPointF(20, 20));
        break;
    case IconGlyph::moreVert:
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        for (const double y : {5.0, 12.0, 19.0})
            painter.drawEllipse(QPointF(12, y), 2, 2);
        break;
    }
    painter.restore();
}

IconButton::IconButton(IconGlyph glyph, QWidget *parent)
    : QAbstractButton(parent)
    , m_glyph(glyph)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void IconButton::setColor(std::optional<QColor> color)
{
    m_color = color;
    update();
}

void IconButton::setIconSize(int size)
{
    m_iconSize = size;
    updateGeometry();
    update();
}

void IconButton::setPadding(int padding)
{
    m_padding = padding;
    updateGeometry();
    update();
}

QSize IconButton::sizeHint() const
{
    const int side = m_iconSize + 2 * m_padding;
    return {side, side};
}

void IconButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor color = m_color.value_or(theme().colors().onSurfaceVariant);
    if (!isEnabled())
        color = withAlpha(theme().colors().onSurface, 97);
    if (isEnabled() && (m_hovered || isDown())) {
        p.setPen(Qt::NoPen);
        p.setBrush(withAlpha(color, isDown() ? 31 : 20));
        p.drawEllipse(QRectF(rect()));
    }
    if (showsFocusRing(this)) {
        // Focus comes from the keyboard only (Tab): show where it is.
        p.setPen(QPen(theme().colors().primary, 2));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
    }
    const QRectF box((width() - m_iconSize) / 2.0, (height() - m_iconSize) / 2.0, m_iconSize,
                     m_iconSize);
    paintGlyph(p, m_glyph, box, color);
}

void IconButton::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void IconButton::leaveEvent(QEvent *event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

// ---- genActions ----

QList<QWidget *> genActions(const QList<QWidget *> &actions, double space)
{
    const auto gap = [](double width) {
        auto *box = new QWidget;
        box->setObjectName(QStringLiteral("genActionsGap"));
        box->setFixedSize(qRound(width), 0);
        return box;
    };
    QList<QWidget *> out;
    for (qsizetype i = 0; i < actions.size(); ++i) {
        if (i > 0)
            out.append(gap(space));
        out.append(actions[i]);
    }
    out.append(gap(8));
    return out;
}

} // namespace ovra::ui
