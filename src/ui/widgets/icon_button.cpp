/*
 * Paints small line glyphs and a round icon button, and lays out action rows. Glyphs are drawn on
 * a 24 x 24 grid that is scaled to whatever box is asked for. RoundIconButton takes its size from
 * the icon size plus padding. It paints its fill, state layer and focus ring, then calls the
 * virtual paintIcon, which IconButton overrides to draw a glyph instead of a material icon.
 * genActions builds spacer widgets between the given action widgets.
 */
#include "ui/widgets/icon_button.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

#include "ui/widgets/scaffold_navigator.h"
#include "ui/widgets/theme.h"

namespace ovra::ui {

// ---- glyphs and icon button ----

void paintGlyph(QPainter &painter, IconGlyph glyph, const QRectF &box, const QColor &color)
{
    // The painter is translated and scaled below, so save and restore keep the caller's transform,
    // pen and brush as they were.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(box.topLeft());
    // Coordinates below are on a 24-unit grid. A 48-wide box doubles every coordinate, and the
    // non-cosmetic pen scales with it, so a 2.0 stroke becomes 4 pixels.
    painter.scale(box.width() / 24.0, box.height() / 24.0);
    // backOutlined draws the same arrow as back, only with the thinner 1.8 stroke.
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
        // The three dots are filled discs with no outline.
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        for (const double y : {5.0, 12.0, 19.0})
            painter.drawEllipse(QPointF(12, y), 2, 2);
        break;
    }
    painter.restore();
}

RoundIconButton::RoundIconButton(int iconSize, int padding, QWidget *parent)
    : KitButton(parent)
    , m_iconSize(iconSize)
    , m_padding(padding)
{
    // A fixed policy keeps layouts at sizeHint, so the button stays icon plus padding.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

RoundIconButton::RoundIconButton(MaterialIcon icon, int iconSize, int padding, QWidget *parent)
    : RoundIconButton(iconSize, padding, parent)
{
    m_icon = icon;
    setAccessibleName(material_icons::name(icon));
}

void RoundIconButton::setColor(std::optional<QColor> color)
{
    m_color = color;
    update();
}

void RoundIconButton::setTonal(bool tonal)
{
    m_tonal = tonal;
    update();
}

void RoundIconButton::setIconSize(int size)
{
    m_iconSize = size;
    // The size hint depends on this value, so layouts must be told to ask again.
    updateGeometry();
    update();
}

void RoundIconButton::setPadding(int padding)
{
    m_padding = padding;
    updateGeometry();
    update();
}

QSize RoundIconButton::sizeHint() const
{
    // For example, IconButton uses 24 + 2 * 12 = 48.
    const int side = m_iconSize + 2 * m_padding;
    return {side, side};
}

void RoundIconButton::paintEvent(QPaintEvent *)
{
    const SchemeColors &c = theme().colors();
    // An explicit colour beats both the tonal and the plain default, but the disabled branch below
    // overrides it too.
    QColor foreground = m_color.value_or(m_tonal ? c.onSecondaryContainer : c.onSurfaceVariant);
    QColor background = m_tonal ? c.secondaryContainer : QColor(Qt::transparent);
    if (!isEnabled()) {
        foreground = withAlpha(c.onSurface, 97);
        if (m_tonal)
            background = withAlpha(c.onSurface, 31);
    }
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The circle is the largest square centred in the widget, so a stretched button stays round.
    const int side = std::min(width(), height());
    const QRectF box((width() - side) / 2.0, (height() - side) / 2.0, side, side);
    QPainterPath circle;
    // The half-pixel inset keeps the antialiased edge inside the widget.
    circle.addEllipse(box.adjusted(0.5, 0.5, -0.5, -0.5));
    p.fillPath(circle, background);
    paintStateLayer(p, circle, foreground);
    QPainterPath ring;
    ring.addEllipse(box.adjusted(1, 1, -1, -1));
    paintFocusRing(p, ring);
    const QPointF centre = box.center();
    // The icon is always m_iconSize across and centred. Padding only affects the size hint, not
    // where the icon is drawn.
    paintIcon(p,
              QRectF(centre.x() - m_iconSize / 2.0, centre.y() - m_iconSize / 2.0, m_iconSize,
                     m_iconSize),
              foreground);
}

void RoundIconButton::paintIcon(QPainter &painter, const QRectF &box, const QColor &color) const
{
    // Only the public constructor sets m_icon. A button built through the protected constructor
    // draws nothing here unless a subclass overrides this.
    if (m_icon)
        material_icons::paint(painter, *m_icon, box, color);
}

IconButton::IconButton(IconGlyph glyph, QWidget *parent)
    : RoundIconButton(24, 12, parent)
    , m_glyph(glyph)
{
    // Reached by Tab but not focused by a click.
    setFocusPolicy(Qt::TabFocus);
}

void IconButton::paintIcon(QPainter &painter, const QRectF &box, const QColor &color) const
{
    paintGlyph(painter, m_glyph, box, color);
}

// ---- genActions ----

QList<QWidget *> genActions(const QList<QWidget *> &actions, double space)
{
    // Spacers have zero height and a width rounded to whole pixels.
    const auto gap = [](double width) {
        auto *box = new QWidget;
        box->setObjectName(QStringLiteral("genActionsGap"));
        box->setFixedSize(qRound(width), 0);
        return box;
    };
    QList<QWidget *> out;
    // Three actions with space 4 give a, gap 4, b, gap 4, c, gap 8, which is six widgets. An empty
    // list gives only the 8-wide gap.
    for (qsizetype i = 0; i < actions.size(); ++i) {
        if (i > 0)
            out.append(gap(space));
        out.append(actions[i]);
    }
    out.append(gap(8));
    return out;
}

} // namespace ovra::ui
