#pragma once

#include <QColor>
#include <QIcon>

class QPainter;
class QRectF;

// The icons of the proxies page, drawn from the Material icon font. Kept here until the shared
// icon set of the widget kit carries them.

namespace ovra::ui {

enum class ProxiesIcon : char16_t
{
    networkPing = 0xebca,
    bolt = 0xea0b,
    adjust = 0xe39e,
    tune = 0xe429,
    poll = 0xe801,
    sync = 0xe627,
    upload = 0xf09b,
    chevronRight = 0xe5cc,
    expandMore = 0xe5cf,
    viewCarousel = 0xe8eb,
    viewList = 0xe8ef,
    sort = 0xe164,
    sortByAlpha = 0xe053,
    check = 0xe5ca,
    moreVert = 0xe5d4,
};

// Paints the icon centred in the box at the box's shorter side. Without the font a plain
// round mark stands in.
void paintProxiesIcon(QPainter &painter, ProxiesIcon icon, const QRectF &box, const QColor &color);
QIcon proxiesIcon(ProxiesIcon icon, const QColor &color, int size = 24);

} // namespace ovra::ui
