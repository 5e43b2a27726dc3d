/*
 * Greys out a child widget. DisabledMask hosts the child in an inner container, passes on its size
 * policy and size hints, and installs or removes a GreyscaleEffect on that container; the effect
 * redraws the container's pixmap through greyOut, pixel by pixel.
 */
#include "ui/widgets/disabled_mask.h"

#include <algorithm>
#include <cmath>

#include <QPainter>
#include <QVBoxLayout>

namespace ovra::ui {

QRgb greyOut(QRgb pixel)
{
    // A weighted sum of the channels plus 30, then clamped: black becomes 30, and white reaches
    // 285 and clamps to 255. Alpha is kept as it is.
    const double luma =
        0.2126 * qRed(pixel) + 0.7152 * qGreen(pixel) + 0.0722 * qBlue(pixel) + 30.0;
    const int v = std::clamp(int(std::lround(luma)), 0, 255);
    return qRgba(v, v, v, qAlpha(pixel));
}

void GreyscaleEffect::draw(QPainter *painter)
{
    QPoint offset;
    const QPixmap source = sourcePixmap(Qt::LogicalCoordinates, &offset, NoPad);
    if (source.isNull())
        return;
    // Converted to non-premultiplied ARGB32 so greyOut reads plain colour values, not colour times
    // alpha.
    QImage image = source.toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] = greyOut(line[x]);
    }
    painter->drawImage(offset, image);
}

DisabledMask::DisabledMask(QWidget *child, bool disabled, QWidget *parent)
    : QWidget(parent)
    , m_container(new QWidget(this))
    , m_child(child)
{
    // The container is the one that keeps its identity: the effect goes on and off around it.
    auto *layout = new QVBoxLayout(m_container);
    layout->setContentsMargins(0, 0, 0, 0);
    if (m_child)
        layout->addWidget(m_child);
    // Takes the child's size policy so layouts treat the mask like the child; without a child it
    // keeps its own.
    setSizePolicy(child ? child->sizePolicy() : sizePolicy());
    setDisabledLook(disabled);
}

void DisabledMask::setDisabledLook(bool disabled)
{
    m_disabled = disabled;
    if (disabled) {
        // An existing greyscale effect is kept, so repeated calls do not replace it; any other
        // effect is replaced.
        if (!qobject_cast<GreyscaleEffect *>(m_container->graphicsEffect()))
            m_container->setGraphicsEffect(new GreyscaleEffect(m_container));
    } else {
        // Removing the effect this way also deletes it.
        m_container->setGraphicsEffect(nullptr);
    }
    update();
}

QSize DisabledMask::sizeHint() const
{
    return m_container->sizeHint();
}

QSize DisabledMask::minimumSizeHint() const
{
    return m_container->minimumSizeHint();
}

void DisabledMask::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The container is in no layout of the mask, so it is sized here to fill it.
    m_container->setGeometry(rect());
}

} // namespace ovra::ui

// Compiled here rather than with every other moc file of the library.
#include "moc_disabled_mask.cpp"
