#pragma once

#include <QPointer>
#include <QWidget>

class QGraphicsOpacityEffect;
class QVariantAnimation;

// Switches between two children by sliding: the first leaves to the left while fading, the
// second enters from the right while fading in; the height follows and the whole is clipped.

namespace ovra::ui {

enum class CrossSlideState
{
    showFirst,
    showSecond,
};

class AnimatedCrossSlide : public QWidget
{
    Q_OBJECT

public:
    AnimatedCrossSlide(QWidget *firstChild, QWidget *secondChild, CrossSlideState state,
                       QWidget *parent = nullptr);
    ~AnimatedCrossSlide() override;

    void setCrossSlideState(CrossSlideState state);
    CrossSlideState crossSlideState() const { return m_state; }
    // Takes effect at once, also while running.
    void setDuration(int ms);

    // The controller's value: 0 shows the first child, 1 the second.
    double value() const;
    bool isAnimating() const;
    QWidget *topChild() const;
    QWidget *bottomChild() const;
    QWidget *firstChild() const { return m_first; }
    QWidget *secondChild() const { return m_second; }
    // Puts `child` in the second child's place; the one there before is deleted.
    void setSecondChild(QWidget *child);

    // Offsets in fractions of the child's width, and opacities, at controller value t.
    static double firstOffset(double t) { return -t; }
    static double secondOffset(double t);
    static double firstOpacity(double t) { return 1.0 - t; }
    static double secondOpacity(double t);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // The children were placed again (a frame of the slide, a switch, a resize).
    void relaidOut();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void relayout();

    QPointer<QWidget> m_first;
    QPointer<QWidget> m_second;
    QGraphicsOpacityEffect *m_firstFade;
    QGraphicsOpacityEffect *m_secondFade;
    QVariantAnimation *m_controller;
    CrossSlideState m_state;
    bool m_forward = true;
};

} // namespace ovra::ui
