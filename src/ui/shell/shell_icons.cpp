/*
 * Draws the shell's stroke icons on a 24-unit grid and wraps them in QIcons in two ways. A live
 * engine asks for its colour on every paint, so a repaint shows a theme change. Fixed pixmaps at
 * 1x and 2x hold a single colour. Both paths go through `draw` after scaling the painter to the
 * target size. The file also builds the rounded box used as a prompt's icon.
 */
#include "ui/shell/shell_icons.h"

#include <cmath>

#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include "ui/panel/purchase_widgets.h"
#include "ui/widgets/theme.h"

namespace ovra {
namespace {

// Draws on a 24 by 24 grid.
void draw(QPainter &p, ShellIcon icon, const QColor &color)
{
    // A 2-unit round pen scales with the grid, so a 48 px icon has 4 px strokes.
    QPen pen(color, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    switch (icon) {
    case ShellIcon::pin:
    case ShellIcon::pinOutlined: {
        QPainterPath head;
        head.moveTo(8, 3);
        head.lineTo(16, 3);
        head.lineTo(15, 10);
        head.lineTo(18, 14);
        head.lineTo(6, 14);
        head.lineTo(9, 10);
        head.closeSubpath();
        // Both pins share the head path; only the filled pin sets a brush.
        if (icon == ShellIcon::pin)
            p.setBrush(color);
        p.drawPath(head);
        p.drawLine(QPointF(12, 14), QPointF(12, 21));
        break;
    }
    case ShellIcon::minimize:
        p.drawLine(QPointF(6, 12), QPointF(18, 12));
        break;
    case ShellIcon::maximize:
        p.drawRect(QRectF(6, 6, 12, 12));
        break;
    case ShellIcon::restore:
        p.drawRect(QRectF(5, 9, 10, 10));
        // A front square plus the visible top and right edges of a square behind it.
        p.drawPolyline(QList<QPointF>{{9, 9}, {9, 5}, {19, 5}, {19, 15}, {15, 15}});
        break;
    case ShellIcon::close:
        p.drawLine(QPointF(6, 6), QPointF(18, 18));
        p.drawLine(QPointF(18, 6), QPointF(6, 18));
        break;
    case ShellIcon::dashboard:
        p.drawRoundedRect(QRectF(4, 4, 7, 9), 1, 1);
        p.drawRoundedRect(QRectF(13, 4, 7, 5), 1, 1);
        p.drawRoundedRect(QRectF(4, 15, 7, 5), 1, 1);
        p.drawRoundedRect(QRectF(13, 11, 7, 9), 1, 1);
        break;
    case ShellIcon::article:
        p.drawRoundedRect(QRectF(4, 3, 16, 18), 2, 2);
        p.drawLine(QPointF(8, 8), QPointF(16, 8));
        p.drawLine(QPointF(8, 12), QPointF(16, 12));
        p.drawLine(QPointF(8, 16), QPointF(13, 16));
        break;
    case ShellIcon::giftCard:
        p.drawRoundedRect(QRectF(3, 7, 18, 13), 2, 2);
        p.drawLine(QPointF(3, 12), QPointF(21, 12));
        p.drawLine(QPointF(12, 7), QPointF(12, 20));
        p.drawEllipse(QRectF(8, 3, 4, 4));
        p.drawEllipse(QRectF(12, 3, 4, 4));
        break;
    case ShellIcon::yuan:
        p.drawEllipse(QRectF(3, 3, 18, 18));
        p.drawPolyline(QList<QPointF>{{8.5, 7}, {12, 12}, {15.5, 7}});
        p.drawLine(QPointF(12, 12), QPointF(12, 17.5));
        p.drawLine(QPointF(9, 12.5), QPointF(15, 12.5));
        p.drawLine(QPointF(9, 15), QPointF(15, 15));
        break;
    case ShellIcon::people:
        p.drawEllipse(QRectF(5, 4, 6, 6));
        p.drawEllipse(QRectF(14, 5, 5, 5));
        // Qt arc angles are in sixteenths of a degree, so 180 * 16 is the upper half circle: the
        // shoulders.
        p.drawArc(QRectF(2, 12, 12, 12), 0, 180 * 16);
        p.drawArc(QRectF(13, 13, 9, 9), 0, 180 * 16);
        break;
    case ShellIcon::settings: {
        p.drawEllipse(QRectF(9, 9, 6, 6));
        // Eight spokes 45° apart, running from radius 6 to radius 9 around (12, 12). For i = 2 the
        // spoke runs from (12, 18) to (12, 21).
        for (int i = 0; i < 8; ++i) {
            const double a = i * M_PI / 4;
            p.drawLine(QPointF(12 + 6 * std::cos(a), 12 + 6 * std::sin(a)),
                       QPointF(12 + 9 * std::cos(a), 12 + 9 * std::sin(a)));
        }
        // The ring of radius 6 meets the inner ends of the spokes.
        p.drawEllipse(QRectF(6, 6, 12, 12));
        break;
    }
    case ShellIcon::menu:
        p.drawLine(QPointF(4, 7), QPointF(20, 7));
        p.drawLine(QPointF(4, 12), QPointF(20, 12));
        p.drawLine(QPointF(4, 17), QPointF(20, 17));
        break;
    }
}

// Draws with the colour asked for at paint time, so the icon follows the theme without being
// made again.
class LiveIconEngine : public QIconEngine
{
public:
    LiveIconEngine(ShellIcon icon, IconColor color)
        : m_icon(icon)
        , m_color(std::move(color))
    {}

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        // Without a colour function the colour is a default QColor.
        QColor color = m_color ? m_color(state) : QColor();
        // Disabled icons keep 38 % of their alpha, so an opaque colour drops to 0.38.
        if (mode == QIcon::Disabled)
            color.setAlphaF(color.alphaF() * 0.38);
        // Saved and restored so the caller's transform and render hints come back unchanged.
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->translate(rect.topLeft());
        // Maps the 24-unit grid onto the rect. A 32 px rect scales by 32 / 24 ≈ 1.33.
        painter->scale(rect.width() / 24.0, rect.height() / 24.0);
        draw(*painter, m_icon, color);
        painter->restore();
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        // Rendered through paint over the whole pixmap on a transparent background.
        QPixmap pixmap(size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        paint(&painter, QRect(QPoint(0, 0), size), mode, state);
        return pixmap;
    }

    // The clone keeps the same colour function, so copies of the icon still draw live.
    QIconEngine *clone() const override { return new LiveIconEngine(m_icon, m_color); }

private:
    ShellIcon m_icon;
    IconColor m_color;
};

} // namespace

QIcon shellIcon(ShellIcon icon, IconColor color)
{
    // QIcon takes ownership of the engine.
    return QIcon(new LiveIconEngine(icon, std::move(color)));
}

QIcon shellIcon(ShellIcon icon, const QColor &color, int size)
{
    QIcon result;
    // Each pixmap is `size` logical pixels. The 2x one has twice the device pixels and a ratio of
    // 2, so size 24 gives 24 px and 48 px images. The scale below works in logical coordinates for
    // both.
    for (const qreal ratio : {1.0, 2.0}) {
        QPixmap pixmap(QSize(size, size) * ratio);
        pixmap.setDevicePixelRatio(ratio);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(size / 24.0, size / 24.0);
        draw(painter, icon, color);
        // Painting is ended before the pixmap is copied into the icon.
        painter.end();
        result.addPixmap(pixmap);
    }
    return result;
}

QWidget *promptIcon(ui::MaterialIcon icon, int iconSize, QWidget *parent)
{
    auto *box = new ui::RoundedPanel(parent);
    box->setObjectName(QStringLiteral("promptIcon"));
    box->setFill(&ui::SchemeColors::primaryContainer);
    box->setRadius(12);
    // 8 pixels on each side of the glyph, so a 40 px icon gives a 56 px box.
    box->setFixedSize(iconSize + 16, iconSize + 16);
    box->column()->setContentsMargins(0, 0, 0, 0);
    box->column()->addWidget(
        new ui::GlyphView(icon, &ui::SchemeColors::onPrimaryContainer, iconSize), 0,
        Qt::AlignCenter);
    return box;
}

} // namespace ovra
