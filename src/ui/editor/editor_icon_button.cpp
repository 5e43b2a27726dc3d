#include "ui/editor/editor_icon_button.h"

#include <QPainter>
#include <QPainterPath>

#include "ui/widgets/theme.h"
#include "ui/widgets/kit_style.h"

namespace ovra::ui {

EditorIconButton::EditorIconButton(MaterialIcon icon, int iconSize, int padding, bool tonal,
                                   QWidget *parent)
    : QAbstractButton(parent)
    , m_icon(icon)
    , m_iconSize(iconSize)
    , m_padding(padding)
    , m_tonal(tonal)
{
    setAccessibleName(material_icons::name(icon));
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
}

QSize EditorIconButton::sizeHint() const
{
    const int side = m_iconSize + 2 * m_padding;
    return {side, side};
}

void EditorIconButton::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void EditorIconButton::leaveEvent(QEvent *event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void EditorIconButton::paintEvent(QPaintEvent *)
{
    const SchemeColors &c = theme().colors();
    QColor foreground = m_tonal ? c.onSecondaryContainer : c.onSurfaceVariant;
    QColor background = m_tonal ? c.secondaryContainer : QColor(Qt::transparent);
    if (!isEnabled()) {
        foreground = withAlpha(c.onSurface, 97);
        if (m_tonal)
            background = withAlpha(c.onSurface, 31);
    }
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const int side = std::min(width(), height());
    const QRectF box((width() - side) / 2.0, (height() - side) / 2.0, side, side);
    QPainterPath circle;
    circle.addEllipse(box.adjusted(0.5, 0.5, -0.5, -0.5));
    p.fillPath(circle, background);
    if (isEnabled() && (m_hovered || isDown()))
        p.fillPath(circle, withAlpha(foreground, isDown() ? 31 : 20));
    if (showsFocusRing(this)) {
        p.setPen(QPen(c.primary, 2));
        p.drawPath(circle);
    }
    const QPointF centre = box.center();
    const QRectF icon(centre.x() - m_iconSize / 2.0, centre.y() - m_iconSize / 2.0, m_iconSize,
                      m_iconSize);
    material_icons::paint(p, m_icon, icon, foreground);
}

} // namespace ovra::ui
