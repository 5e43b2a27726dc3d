#pragma once

#include <QPainter>

#include "ui/widgets/theme.h"

namespace ovra::ui {

// The ring a focused toggle draws around its shape, in the primary colour.
inline void paintFocusRing(QPainter &p, const QRectF &shape, double radius,
                           const SchemeColors &colors)
{
    p.save();
    QColor ring = colors.primary;
    ring.setAlphaF(0.5);
    p.setPen(QPen(ring, 2));
    p.setBrush(Qt::NoBrush);
    // Inside the widget, which is no larger than the shape.
    p.drawRoundedRect(shape.adjusted(1, 1, -1, -1), radius - 1, radius - 1);
    p.restore();
}

} // namespace ovra::ui
