/*
 * Paints the proxies page's icons as glyphs of an icon font, loaded once from the first of two
 * fixed paths that exists and yields a font family. paintProxiesIcon draws the glyph in a centred
 * square. It falls back to a stroked ring when no family loaded or the font lacks the glyph.
 * proxiesIcon renders the same drawing into a transparent pixmap at device pixel ratio 2.
 */
#include "ui/proxies/proxies_icons.h"

#include <QCoreApplication>
#include <QFile>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>
#include <QPixmap>

namespace ovra::ui {

namespace {
QString iconFamily()
{
    // The static lambda runs once per process. An empty result is cached too, so later calls never
    // retry loading.
    static const QString family = [] {
        const QStringList candidates{
            QCoreApplication::applicationDirPath() +
                QStringLiteral("/assets/fonts/MaterialIcons-Regular.ttf"),
            QStringLiteral(
                "/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf")};
        for (const QString &path : candidates) {
            if (!QFile::exists(path))
                continue;
            // When the add fails, its family list is empty, so the loop moves on to the next path.
            const int id = QFontDatabase::addApplicationFont(path);
            const QStringList families = QFontDatabase::applicationFontFamilies(id);
            if (!families.isEmpty())
                return families.first();
        }
        return QString();
    }();
    return family;
}
} // namespace

void paintProxiesIcon(QPainter &painter, ProxiesIcon icon, const QRectF &box, const QColor &color)
{
    const double side = std::min(box.width(), box.height());
    // For example, a 40×24 box gives side 24 and a 24×24 square centred in it.
    const QRectF square(box.center().x() - side / 2, box.center().y() - side / 2, side, side);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QString family = iconFamily();
    QFont font(family);
    // The floor of 1 keeps a valid pixel size for boxes under one pixel.
    font.setPixelSize(std::max(1, int(side)));
    const QChar glyph{char16_t(icon)};
    if (!family.isEmpty() && QFontMetricsF(font).inFont(glyph)) {
        painter.setFont(font);
        painter.setPen(color);
        painter.drawText(square, Qt::AlignCenter, QString(glyph));
    } else {
        // Pen width scales with the side but never drops below 1.5; side 24 gives 2. The ring is
        // inset a quarter side on every edge, so its diameter is half the side.
        painter.setPen(QPen(color, std::max(1.5, side / 12)));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(square.adjusted(side / 4, side / 4, -side / 4, -side / 4));
    }
    painter.restore();
}

QIcon proxiesIcon(ProxiesIcon icon, const QColor &color, int size)
{
    // size*2 physical pixels at ratio 2 means painting in logical 0..size fills the whole pixmap.
    QPixmap pixmap(size * 2, size * 2);
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    paintProxiesIcon(painter, icon, QRectF(0, 0, size, size), color);
    painter.end();
    return QIcon(pixmap);
}

} // namespace ovra::ui
