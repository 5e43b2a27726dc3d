/*
 * Draws an HSV picker: a hue ring, painted from a cached pixmap, around a square where saturation
 * runs across and value runs up. A press picks its zone through zoneAt and onStart. Moves made
 * while the left button is held keep editing that zone through onUpdate until release clears it.
 * Every edit goes through handleChange, which repaints and writes the HSV colour, with the old
 * alpha, to the ColorValue. That value's changed signal only repaints and does not reload the
 * fields. Geometry is worked out from the widget size on each call; only the ring picture is kept
 * between resizes.
 */
#include "ui/widgets/palette.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <QKeyEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "ui/widgets/color_value.h"
#include "ui/widgets/kit_style.h"

namespace ovra::ui {

namespace {
constexpr double kRingWidth = 20;
constexpr double kCornerRadius = 4;
constexpr double kGap = 8;
} // namespace

Palette::Palette(ColorValue *color, QWidget *parent)
    : QWidget(parent)
    , m_color(color)
{
    // With no colour value the picker starts from black: hue 0, saturation 0, value 0.
    const QColor start = color ? color->value().toHsv() : QColor(Qt::black);
    // A grey has no hue of its own: hue 0.
    m_hue = std::max(0.0, double(start.hsvHueF())) * 360.0;
    // Keeps the stored hue in [0, 360), the range the key handlers' fmod wrap works in.
    if (m_hue >= 360)
        m_hue = 0;
    m_saturation = std::clamp(double(start.hsvSaturationF()), 0.0, 1.0);
    m_value = std::clamp(double(start.valueF()), 0.0, 1.0);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    if (color)
        connect(color, &ColorValue::changed, this, qOverload<>(&QWidget::update));
}

QPointF Palette::centre() const
{
    return {width() / 2.0, height() / 2.0};
}

double Palette::trackRadius() const
{
    // The ring's centre line is half the shorter side less half the ring width; at 250 × 250 it is
    // 125 − 10 = 115.
    return std::min(width(), height()) / 2.0 - kRingWidth / 2;
}

double Palette::innerRadius() const
{
    // The ring's inner edge, 125 − 20 = 105 at 250 × 250, is where zoneAt starts the ring.
    return std::min(width(), height()) / 2.0 - kRingWidth;
}

double Palette::halfSide() const
{
    // The largest square whose corners sit kGap inside the inner edge has a half diagonal of
    // innerRadius − 8. At 250 × 250 the half side is 97 / √2 ≈ 68.6. On small sizes it is clamped
    // to 0, which turns the square off in painting and in setShade.
    return std::max(0.0, (innerRadius() - kGap) / std::numbers::sqrt2);
}

double Palette::vectorToHue(const QPointF &v)
{
    // With Qt's y-down axis, atan2 grows clockwise on screen, and adding 360 before fmod maps
    // (−180, 180] to [0, 360). A point straight below the centre, (0, 10), gives 90; a point
    // straight above, (0, −10), gives −90 + 360 = 270.
    return std::fmod(std::atan2(v.y(), v.x()) * 180 / std::numbers::pi + 360, 360);
}

QPointF Palette::hueToVector(double radians, double radius, const QPointF &centre)
{
    return centre + radius * QPointF(std::cos(radians), std::sin(radians));
}

QPointF Palette::hueThumbCentre() const
{
    // Turns the stored degrees back into radians and sets the thumb on the ring's centre line, the
    // inverse of vectorToHue.
    return hueToVector((m_hue + 360) * std::numbers::pi / 180, trackRadius(), centre());
}

QPointF Palette::shadeThumbCentre() const
{
    const double h = halfSide();
    // Saturation 1 and value 0 put the thumb at centre + (h, h), the lower right corner; 0.5 and
    // 0.5 put it in the middle. setShade inverts this mapping.
    return centre() + QPointF((m_saturation - 0.5) * h / 0.5, (0.5 - m_value) * h / 0.5);
}

const QPixmap &Palette::ring()
{
    const qreal dpr = devicePixelRatioF();
    // Rebuilt only when the size in device pixels changes, so a resize or a screen with another
    // scale redraws it and every other paint reuses it.
    if (m_ring.size() != size() * dpr) {
        ++m_ringPaints;
        m_ring = QPixmap(size() * dpr);
        m_ring.setDevicePixelRatio(dpr);
        m_ring.fill(Qt::transparent);
        QPainter p(&m_ring);
        p.setRenderHint(QPainter::Antialiasing);
        const double m = std::min(width(), height());
        // Builds a square of side m − kRingWidth centred in the widget. A pen kRingWidth wide on
        // its circle covers radii innerRadius to innerRadius + kRingWidth, the same band zoneAt
        // treats as ring.
        const QRectF box(centre().x() - (m - kRingWidth) / 2, centre().y() - (m - kRingWidth) / 2,
                         m - kRingWidth, m - kRingWidth);
        // Draws one arc per whole degree, each 1.5° long, so neighbours overlap and leave no seam.
        // Colour i lies near clockwise screen angle i, which is the angle vectorToHue returns.
        for (int i = 0; i < 360; ++i) {
            p.setPen(QPen(QColor::fromHsvF(i / 360.0, 1, 1), kRingWidth, Qt::SolidLine,
                          Qt::FlatCap));
            // Each arc covers (i - 2)° to (i - 0.5)°, clockwise on screen; Qt counts
            // counter-clockwise in sixteenths of a degree.
            p.drawArc(box, qRound(-(i - 0.5) * 16), qRound(1.5 * 16));
        }
    }
    return m_ring;
}

void Palette::paintEvent(QPaintEvent *)
{
    // A zero-sized widget has nothing to draw, and its ring pixmap would have no size.
    if (width() <= 0 || height() <= 0)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double h = halfSide();
    if (h > 0) {
        const QRectF square(centre() - QPointF(h, h), QSizeF(2 * h, 2 * h));
        QPainterPath shape;
        shape.addRoundedRect(square, kCornerRadius, kCornerRadius);
        // The square is built in two layers: white to the pure hue from left to right gives
        // saturation, then transparent to black from top to bottom darkens it for value.
        QLinearGradient across(QPointF(square.left(), square.center().y()),
                               QPointF(square.right(), square.center().y()));
        across.setColorAt(0, Qt::white);
        across.setColorAt(1, QColor::fromHsvF(m_hue / 360.0, 1, 1));
        p.fillPath(shape, across);
        QLinearGradient down(QPointF(square.center().x(), square.top()),
                             QPointF(square.center().x(), square.bottom()));
        down.setColorAt(0, QColor(0, 0, 0, 0));
        down.setColorAt(1, Qt::black);
        p.fillPath(shape, down);
        const QPointF thumb = shadeThumbCentre();
        p.setBrush(Qt::NoBrush);
        // A white stroke over a wider black one leaves a black rim on both sides, so the thumb
        // shows on light and dark colours alike.
        p.setPen(QPen(Qt::black, 5));
        p.drawEllipse(thumb, 12, 12);
        p.setPen(QPen(Qt::white, 3));
        p.drawEllipse(thumb, 12, 12);
    }
    // At or below this size innerRadius is not positive and the ring has no room.
    if (std::min(width(), height()) > kRingWidth) {
        p.drawPixmap(0, 0, ring());
        const QPointF thumb = hueThumbCentre();
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(Qt::black, 5));
        p.drawEllipse(thumb, 14, 14);
        p.setPen(QPen(Qt::white, 3));
        p.drawEllipse(thumb, 14, 14);
    }
    if (showsFocusRing(this)) {
        p.setPen(QPen(palette().highlight().color(), 1, Qt::DotLine));
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

void Palette::setShade(const QPointF &p)
{
    const double h = halfSide();
    // With h at 0 there is no square to map onto, and the division below would be by zero.
    if (h <= 0)
        return;
    // Inverts shadeThumbCentre, clamping so a drag past the edge pins the value at that edge. At h
    // = 68.6, x = 34.3 gives 0.25 + 0.5 = 0.75.
    m_saturation = std::clamp(p.x() * 0.5 / h + 0.5, 0.0, 1.0);
    m_value = std::clamp(0.5 - p.y() * 0.5 / h, 0.0, 1.0);
}

Palette::Zone Palette::zoneAt(const QPointF &p) const
{
    const double h = halfSide();
    // The square is tested first. It lies inside the inner edge, so the two zones never overlap.
    if (std::abs(p.x()) < h && std::abs(p.y()) < h)
        return Zone::square;
    const double distance = std::hypot(p.x(), p.y());
    if (distance >= innerRadius() && distance <= innerRadius() + kRingWidth)
        return Zone::ring;
    return Zone::none;
}

void Palette::onStart(const QPointF &p)
{
    const Zone zone = zoneAt(p);
    // The zone is fixed at the press, and later moves edit the same part even after the pointer
    // leaves it.
    m_inSquare = zone == Zone::square;
    m_onRing = zone == Zone::ring;
    if (m_inSquare) {
        setShade(p);
        handleChange();
    } else if (m_onRing) {
        m_hue = vectorToHue(p);
        handleChange();
    } else {
        // A press in the gap or outside the ring starts no drag.
        m_inSquare = m_onRing = false;
    }
}

void Palette::onUpdate(const QPointF &p)
{
    if (m_inSquare) {
        m_onRing = false;
        setShade(p);
        handleChange();
    } else if (m_onRing) {
        // At the exact centre, (0, 0), there is no angle, so the hue is left as it was.
        m_inSquare = false;
        // The hue follows the angle wherever the pointer is.
        if (p != QPointF())
            m_hue = vectorToHue(p);
        handleChange();
    } else {
        m_inSquare = m_onRing = false;
    }
}

void Palette::handleChange()
{
    // Repaints before the null check, so the thumbs move even when no colour value is attached or
    // the QPointer has turned null.
    update();
    if (!m_color)
        return;
    QColor next = QColor::fromHsvF(m_hue / 360.0, m_saturation, m_value);
    // Only hue, saturation and value come from the picker; the alpha is read back from the current
    // colour each time.
    next.setAlphaF(m_color->value().alphaF());
    m_color->setValue(next);
}

void Palette::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    onStart(event->position() - centre());
}

void Palette::mouseMoveEvent(QMouseEvent *event)
{
    // buttons() reports the buttons held during the move, where button() would be none for a move
    // event.
    if (event->buttons() & Qt::LeftButton)
        onUpdate(event->position() - centre());
}

void Palette::mouseReleaseEvent(QMouseEvent *)
{
    // Ends the drag whichever button is released.
    m_inSquare = m_onRing = false;
}

void Palette::keyPressEvent(QKeyEvent *event)
{
    // Arrows move the shade; with Shift they turn the hue.
    const double step = 0.02;
    const bool hue = event->modifiers() & Qt::ShiftModifier;
    switch (event->key()) {
    case Qt::Key_Left:
        // Adding 359 and wrapping steps the hue down one degree, so 0 becomes 359.
        hue ? (m_hue = std::fmod(m_hue + 359, 360)) : (m_saturation = std::max(0.0, m_saturation - step));
        break;
    case Qt::Key_Right:
        hue ? (m_hue = std::fmod(m_hue + 1, 360)) : (m_saturation = std::min(1.0, m_saturation + step));
        break;
    case Qt::Key_Up:
        // Up and Down change value whether or not Shift is held.
        m_value = std::min(1.0, m_value + step);
        break;
    case Qt::Key_Down:
        m_value = std::max(0.0, m_value - step);
        break;
    default:
        // Other keys go to the base class, and nothing is changed or written.
        QWidget::keyPressEvent(event);
        return;
    }
    handleChange();
}

} // namespace ovra::ui

#include "moc_palette.cpp"
