#pragma once

#include <optional>

#include <QColor>
#include <QEasingCurve>
#include <QGraphicsEffect>
#include <QImage>
#include <QPointer>
#include <QWidget>

class QTimer;

#include "ui/widgets/scaffold_navigator.h"

// The pieces every overlay route (dialog, sheet, popup) shares: a route drawn over the pages
// with a barrier that dims (and optionally blurs) what lies behind, and an effect that draws a
// widget faded, scaled and moved while its transition runs.

namespace ovra::ui {

// Draws its widget with an opacity, a scale about an origin, a translation and an optional
// clip, all in the widget's own coordinates. The widget stays live (input, focus, repaints).
class TransformEffect : public QGraphicsEffect
{
    Q_OBJECT

public:
    explicit TransformEffect(QObject *parent = nullptr);

    void setOpacity(double opacity);
    void setScale(double sx, double sy, QPointF origin);
    void setTranslation(QPointF translation);
    void setClip(std::optional<QRectF> clip);

    double opacity() const { return m_opacity; }
    double scaleX() const { return m_sx; }
    double scaleY() const { return m_sy; }
    QPointF translation() const { return m_translation; }
    bool isIdentity() const;

    QRectF boundingRectFor(const QRectF &rect) const override;

protected:
    void draw(QPainter *painter) override;

private:
    QTransform transform() const;
    void refresh();

    double m_opacity = 1;
    double m_sx = 1;
    double m_sy = 1;
    QPointF m_origin;
    QPointF m_translation;
    std::optional<QRectF> m_clip;
};

// The shared background blur: a Gaussian blur of sigma 5 with the edges clamped.
QImage commonFilter(const QImage &image);

class ModalOverlay;

// A route shown over the pages: a barrier (coloured, optionally over a blurred picture of
// what lies behind) and content laid out by the subclass on every tick of the transition.
class ModalRoute : public Route
{
    Q_OBJECT

public:
    explicit ModalRoute(QObject *parent = nullptr);

    bool opaque() const override { return false; }

    QColor barrierColor() const { return m_barrierColor; }
    bool barrierDismissible() const { return m_barrierDismissible; }
    bool blurBackground() const { return m_blur; }
    // What assistive tools announce for the barrier, and the hint for tapping it.
    QString barrierLabel() const { return m_barrierLabel; }
    QString barrierTapHint() const { return m_barrierTapHint; }

    // The content widget once the route is pushed.
    QWidget *content() const { return m_content; }
    ModalOverlay *overlay() const;

protected:
    void setBarrier(QColor color, bool dismissible, QEasingCurve curve = QEasingCurve::Linear);
    void setBlurBackground(bool blur) { m_blur = blur; }
    void setBarrierSemantics(QString label, QString tapHint = {});
    void setDurations(timing::Interval enter, timing::Interval exit);

    // Builds the content, a child of the overlay.
    virtual QWidget *buildContent(QWidget *overlay) = 0;
    // Places (and transforms) the content in the overlay's area for the animation value.
    virtual void layoutContent(const QRect &area, double value) = 0;

    QWidget *createWidget(Navigator *navigator) override;
    RouteAnimation *createAnimation() override;
    void didPush() override;

private:
    friend class ModalOverlay;

    QColor m_barrierColor = QColor(0, 0, 0, 0x8A);
    bool m_barrierDismissible = true;
    QEasingCurve m_barrierCurve = QEasingCurve::Linear;
    bool m_blur = false;
    QString m_barrierLabel;
    QString m_barrierTapHint;
    timing::Interval m_enter{std::chrono::milliseconds(150)};
    timing::Interval m_exit{std::chrono::milliseconds(75)};
    QPointer<QWidget> m_content;
    QPointer<ModalOverlay> m_overlay;
};

class ModalOverlay : public QWidget
{
    Q_OBJECT

public:
    ModalOverlay(ModalRoute *route, Navigator *navigator);

    ModalRoute *route() const { return m_route; }
    // The blurred picture of what lies behind (null without blur), taken again whenever what
    // lies behind is drawn anew.
    const QImage &backdrop() const { return m_backdrop; }
    void relayout();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void captureBackdrop();
    void recaptureBackdrop();

    QPointer<ModalRoute> m_route;
    QPointer<Navigator> m_navigator;
    // What lies behind as drawn, and blurred.
    QImage m_behind;
    QImage m_backdrop;
    bool m_capturing = false;
    QTimer *m_recapture = nullptr;
};

} // namespace ovra::ui
