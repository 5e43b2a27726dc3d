#pragma once

#include <QPainterPath>
#include <QWidget>

class QVariantAnimation;

// The star-shaped loading spinner and the star outline it shares with the empty-state badges.

namespace ovra::ui {

struct StarShape
{
    // May be fractional; the outline changes continuously with it.
    double points = 5;
    double pointRounding = 0;
    double valleyRounding = 0;
    // How much of the box's aspect ratio the star takes on (0 keeps it round).
    double squash = 0;
    double innerRadiusRatio = 0.4;
    double rotationDegrees = 0;
};

// The star outline filling `box`, its first point straight up.
QPainterPath starPath(const QRectF &box, const StarShape &shape);

// A star that turns once every 3 s while its number of points swings between 3 and 9 and back
// every 2 s, in the theme's primary colour. Takes all the space it is given.
class CommonCircleLoading : public QWidget
{
    Q_OBJECT

public:
    explicit CommonCircleLoading(QWidget *parent = nullptr);

    // Turn of the drawing, 0 to 1.
    double rotation() const;
    // Current number of points, 3 to 9.
    double points() const;
    bool isRunning() const;

    QSize sizeHint() const override { return {32, 32}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QVariantAnimation *m_rotate;
    QVariantAnimation *m_points;
    double m_lastPoints = -1;
};

} // namespace ovra::ui
