#pragma once

#include <QPixmap>
#include <QPointer>
#include <QWidget>

// An HSV colour picker: a hue ring around a saturation-and-value square, each with a round
// thumb. Every change is written at once to the caller's colour value; its alpha is kept.

namespace ovra::ui {

class ColorValue;

class Palette : public QWidget
{
    Q_OBJECT

public:
    explicit Palette(ColorValue *color, QWidget *parent = nullptr);

    double hue() const { return m_hue; }
    double saturation() const { return m_saturation; }
    double value() const { return m_value; }

    // Geometry of the current size: centre, the ring's centre line, its inner edge and the
    // square's half side.
    QPointF centre() const;
    double trackRadius() const;
    double innerRadius() const;
    double halfSide() const;
    // The thumbs' centres.
    QPointF hueThumbCentre() const;
    QPointF shadeThumbCentre() const;

    // Which part a point (relative to the centre) falls in: the square (edges excluded), the
    // ring (both edges included) or neither.
    enum class Zone
    {
        none,
        square,
        ring,
    };
    Zone zoneAt(const QPointF &fromCentre) const;

    // Angle of a vector from the centre in degrees, clockwise from the right, in [0, 360).
    static double vectorToHue(const QPointF &vector);
    static QPointF hueToVector(double radians, double radius, const QPointF &centre);

    QSize sizeHint() const override { return {250, 250}; }
    // How often the ring was drawn (it is drawn once per size).
    int ringPaints() const { return m_ringPaints; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void onStart(const QPointF &local);
    void onUpdate(const QPointF &local);
    void setShade(const QPointF &p);
    void handleChange();
    const QPixmap &ring();

    QPointer<ColorValue> m_color;
    double m_hue = 0;
    double m_saturation = 0;
    double m_value = 0;
    bool m_inSquare = false;
    bool m_onRing = false;
    QPixmap m_ring;
    int m_ringPaints = 0;
};

} // namespace ovra::ui
