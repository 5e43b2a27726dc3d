/*
 * Paints the application icon centred on a rounded square filled with the theme's highest
 * surface-container colour. If the bundled pixmap fails to load, it draws a bold "O" in the
 * primary colour instead.
 */
#pragma once

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QWidget>

#include "ui/widgets/theme.h"

namespace ovra {

// The application's icon on a rounded square.
class AppIcon : public QWidget
{
public:
    explicit AppIcon(QWidget *parent)
        : QWidget(parent)
        , m_icon(QStringLiteral(":/ovra/icon.png"))
    {
        // A 34 px icon area plus 8 px padding on each side gives 50 × 50, which the inner
        // rectangle in paintEvent takes back: 50 − 16 = 34.
        setFixedSize(34 + 16, 34 + 16);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath square;
        square.addRoundedRect(rect(), 14, 14);
        // Colours are read on every paint, so a theme change shows at the next repaint.
        const ui::SchemeColors &colors = ui::theme().colors();
        painter.fillPath(square, colors.surfaceContainerHighest);
        const QRect inner = rect().adjusted(8, 8, -8, -8);
        if (!m_icon.isNull()) {
            painter.drawPixmap(inner, m_icon);
        } else {
            QFont font = painter.font();
            font.setBold(true);
            font.setPixelSize(22);
            painter.setFont(font);
            painter.setPen(colors.primary);
            painter.drawText(inner, Qt::AlignCenter, QStringLiteral("O"));
        }
    }

private:
    QPixmap m_icon;
};

} // namespace ovra
