#pragma once

#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

class QVariantAnimation;

// Boxes that animate a child's entrance or its replacement. Widgets cannot be drawn scaled or
// turned while they stay live, so during an animation the box paints pictures of the children
// and shows the real child again when it ends.

namespace ovra::ui {

// How one child is drawn at an animation value.
struct ChildLook
{
    double opacity = 1.0;
    double scale = 1.0;
    double turns = 0.0;

    bool operator==(const ChildLook &) const = default;
};

// A switcher: `setChild` with another widget lets the old one leave and the new one enter;
// the same widget again changes nothing. The old child is deleted.
class AnimatedSwitcher : public QWidget
{
    Q_OBJECT

public:
    void setChild(QWidget *child);
    QWidget *child() const { return m_child; }
    bool isAnimating() const;
    Qt::Alignment alignment() const { return m_alignment; }
    // The looks of the children leaving now, oldest first (a switch made while another runs
    // keeps the earlier leaving ones until they are gone).
    QList<ChildLook> leavingLooks() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    AnimatedSwitcher(QWidget *child, Qt::Alignment alignment, QWidget *parent);

    // The look of the entering child at the switch's progress p (0 to 1), and of a leaving one.
    virtual ChildLook enteringLook(double p) const = 0;
    virtual ChildLook leavingLook(double p) const = 0;

    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QRect placement(QWidget *child) const;
    void finish();
    static void drawLook(QPainter &p, const QPixmap &pixmap, const QRect &at,
                         const ChildLook &look);

    // The progress of the current switch (0 to 1; 1 when none runs).
    double progress() const;

    // A leaving child: its picture, place, and its own animation value when the current switch
    // began, running down to 0 at the same pace as the switch runs up.
    struct Leaving
    {
        QPixmap picture;
        QRect rect;
        double value = 1.0;
    };

    QPointer<QWidget> m_child;
    Qt::Alignment m_alignment;
    QVariantAnimation *m_animation;
    QPixmap m_entering;
    QRect m_enteringRect;
    QList<Leaving> m_leaving;
};

// Fade through: the old child fades out, then the new one fades in while growing slightly.
class FadeThroughBox : public AnimatedSwitcher
{
    Q_OBJECT

public:
    explicit FadeThroughBox(QWidget *child = nullptr,
                            Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter,
                            QWidget *parent = nullptr);
    static ChildLook enterLook(double p);
    static ChildLook leaveLook(double p);

protected:
    ChildLook enteringLook(double p) const override { return enterLook(p); }
    ChildLook leavingLook(double p) const override { return leaveLook(p); }
};

// Entering along ease-in-back, leaving along ease-out-back: faded by the value (clamped) and
// scaled by 0.4 + 0.6 * value.
class FadeScaleBox : public AnimatedSwitcher
{
    Q_OBJECT

public:
    explicit FadeScaleBox(QWidget *child = nullptr,
                          Qt::Alignment alignment = Qt::AlignRight | Qt::AlignVCenter,
                          QWidget *parent = nullptr);
    // The look for an animation value (after its curve).
    static ChildLook lookFor(double value);
    static ChildLook enterLook(double p);
    static ChildLook leaveLook(double p);

protected:
    ChildLook enteringLook(double p) const override { return enterLook(p); }
    ChildLook leavingLook(double p) const override { return leaveLook(p); }
};

// Entering along ease-out-back, leaving along ease-in-back: scaled by the value, faded by
// 0.6 + 0.4 * value and turned by 0.8 + 0.2 * value turns.
class FadeRotationScaleBox : public AnimatedSwitcher
{
    Q_OBJECT

public:
    explicit FadeRotationScaleBox(QWidget *child = nullptr,
                                  Qt::Alignment alignment = Qt::AlignCenter,
                                  QWidget *parent = nullptr);
    static ChildLook lookFor(double value);
    static ChildLook enterLook(double p);
    static ChildLook leaveLook(double p);

protected:
    ChildLook enteringLook(double p) const override { return enterLook(p); }
    ChildLook leavingLook(double p) const override { return leaveLook(p); }
};

// Plays once when created (300 ms, ease-in-out): the child fades in over the first 30 % and
// grows from 0.7 to 1.0 along the decelerate easing. Never replays.
class FadeScaleEnterBox : public QWidget
{
    Q_OBJECT

public:
    explicit FadeScaleEnterBox(QWidget *child, QWidget *parent = nullptr);

    QWidget *child() const { return m_child; }
    bool isAnimating() const;
    // The look at the controller's value t (0 to 1, before the ease-in-out).
    static ChildLook lookAt(double t);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QPointer<QWidget> m_child;
    QVariantAnimation *m_animation;
    QPixmap m_picture;
};

} // namespace ovra::ui
