#include "ui/widgets/app_icon.h"

#include <QDir>
#include <QImageReader>
#include <QPainter>

#include "ui/widgets/null_status.h"

namespace ovra::ui {

namespace {

QString iconPath(const QString &file)
{
    return QDir(ThemeAwareSvg::assetRoot()).filePath(QStringLiteral("icons/") + file);
}

// A plain round mark in the icon's colours, for a build without its assets.
QPixmap drawn(int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x2F, 0x5B, 0xEA));
    p.drawRoundedRect(QRectF(0, 0, size, size), size * 0.22, size * 0.22);
    p.setBrush(QColor(0xFF, 0xD1, 0x66));
    p.drawEllipse(QRectF(size * 0.38, size * 0.38, size * 0.24, size * 0.24));
    return pixmap;
}

} // namespace

QIcon appIcon()
{
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128, 256}) {
        // Read as PNG by name: guessing the format would load every image format plug-in (and
        // their libraries) on the start path just to ask each of them.
        QImageReader reader(iconPath(QStringLiteral("ovra-%1.png").arg(size)), "png");
        reader.setAutoDetectImageFormat(false);
        const QImage image = reader.read();
        if (!image.isNull())
            icon.addPixmap(QPixmap::fromImage(image));
    }
    if (icon.isNull()) {
        for (int size : {16, 32, 64, 256})
            icon.addPixmap(drawn(size));
    }
    return icon;
}

QPixmap appIconPixmap(int size)
{
    const QIcon icon = appIcon();
    return icon.pixmap(QSize(size, size));
}

} // namespace ovra::ui
