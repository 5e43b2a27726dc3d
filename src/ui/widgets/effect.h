#pragma once

#include <functional>

#include <QPixmap>
#include <QPointer>
#include <QWidget>

class QVariantAnimation;

// Easing curves, the press effect, the expand chevron and the look of a dragged list item.

namespace ovra::ui {

// A cubic Bézier easing curve from (0, 0) to (1, 1) with two control points. The back curves
// overshoot: their values leave 0 to 1.
struct CubicCurve
{
    double x1, y1, x2, y2;

    double transform(double t) const;
    // 1 - f(1 - t)
    double flipped(double t) const { return 1.0 - transform(1.0 - t); }
};

namespace easing {
inline constexpr CubicCurve ease{0.25, 0.1, 0.25, 1.0};
inline constexpr CubicCurve easeIn{0.42, 0.0, 1.0, 1.0};
inline constexpr CubicCurve easeOut{0.0, 0.0, 0.58, 1.0};
inline constexpr CubicCurve easeInOut{0.42, 0.0, 0.58, 1.0};
inline constexpr CubicCurve easeInBack{0.6, -0.28, 0.735, 0.045};
inline constexpr CubicCurve easeOutBack{0.175, 0.885, 0.32, 1.275};
inline constexpr CubicCurve standard{0.4, 0.0, 0.2, 1.0};
inline constexpr CubicCurve decelerate{0.0, 0.0, 0.2, 1.0};
} // namespace easing

// Shrinks its child to 95 % while it is long-pressed and calls the handler for the long press;
// taps reach the child untouched.
class EffectGestureDetector : public QWidget
{
    Q_OBJECT

public:
    explicit EffectGestureDetector(QWidget *child, std::function<void()> onLongPress = {},
                                   QWidget *parent = nullptr);

    QWidget *child() const { return m_child; }
    // 1.0 at rest, 0.95 while held (the value the animation is heading to).
    double targetScale() const { return m_target; }
    double scale() const { return m_scale; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void watch(QObject *object);
    void animateTo(double scale);
    void placeChild();
    void longPressStarted();

    QPointer<QWidget> m_child;
    std::function<void()> m_onLongPress;
    QVariantAnimation *m_animation;
    class QTimer *m_pressTimer;
    double m_scale = 1.0;
    double m_target = 1.0;
    double m_from = 1.0;
    bool m_held = false;
    // While the cancelling release of a long press is delivered.
    bool m_cancelling = false;
};

// The expand-more chevron, turned half a turn while expanded.
class CommonExpandIcon : public QWidget
{
    Q_OBJECT

public:
    explicit CommonExpandIcon(bool expanded = false, QWidget *parent = nullptr);

    void setExpanded(bool expanded);
    bool isExpanded() const { return m_expanded; }
    // Current rotation in turns (0 collapsed, 0.5 expanded).
    double turns() const;
    void setColor(const QColor &color);

    QSize sizeHint() const override { return {24, 24}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QVariantAnimation *m_animation;
    bool m_expanded;
    QColor m_color;
};

// The scale of a dragged list item for the drag animation's value: 1 + 0.02 * ease-in-out(v).
double commonProxyDecoratorScale(double animationValue);
// Draws the dragged item's picture into `target`, scaled about its centre.
void commonProxyDecorator(QPainter &painter, const QPixmap &item, const QRectF &target,
                          double animationValue);

} // namespace ovra::ui
