#pragma once

#include <cmath>

#include <QPainter>
#include <QPixmap>
#include <QWidget>

namespace ovra {

// Pictures of the old and the new page sliding across the page area. Pointer input passes
// through to the real new page underneath, which is already current.
class PageSlide : public QWidget
{
public:
    PageSlide(const QPixmap &from, const QPixmap &to, int direction, QWidget *parent)
        : QWidget(parent)
        , m_from(from)
        , m_to(to)
        , m_direction(direction)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

    void setProgress(double progress)
    {
        m_progress = progress;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), palette().color(QPalette::Window));
        const int shift = int(std::lround(m_progress * width()));
        painter.drawPixmap(QPoint(-m_direction * shift, 0), m_from);
        painter.drawPixmap(QPoint(m_direction * (width() - shift), 0), m_to);
    }

private:
    QPixmap m_from;
    QPixmap m_to;
    int m_direction;
    double m_progress = 0.0;
};

} // namespace ovra
