#pragma once

#include <functional>
#include <optional>

#include <QColor>
#include <QList>
#include <QMargins>
#include <QPointF>
#include <QRectF>
#include <QVariant>
#include <QWidget>

class QTimer;
class QVariantAnimation;

// A sliding segmented control: equally wide segments with a rounded thumb behind the chosen one
// that slides on a spring. Tap a segment or drag the thumb to choose; the control reports the
// choice and shows as selected what its caller passes back.

namespace ovra::ui {

class SpringAnimation;

class CommonTabBar : public QWidget
{
    Q_OBJECT

public:
    struct Segment
    {
        QVariant value;
        QString label;
    };

    struct Options
    {
        QList<Segment> children;
        QVariantList disabledValues;
        std::optional<QVariant> selectedValue;
        std::function<void(const QVariant &)> onSelected;
        QColor thumbColor;
        QMargins padding;
    };

    explicit CommonTabBar(Options options, QWidget *parent = nullptr);
    ~CommonTabBar() override;

    // The caller's selection changed: the thumb slides there unless it is being dragged.
    void setSelectedValue(std::optional<QVariant> value);
    std::optional<QVariant> selectedValue() const { return m_options.selectedValue; }
    void setThumbColor(const QColor &color);

    int segmentCount() const { return int(m_options.children.size()); }
    // Geometry in the segments' own coordinates (inside the padding), in visual order.
    double segmentWidth() const;
    double segmentHeight() const;
    QRectF segmentRect(int visualIndex) const;
    QRectF separatorRect(int index) const;
    int getClosestSegmentIndex(double x) const;
    std::optional<QVariant> segmentForXPosition(double x) const;
    // The thumb as painted now (scaled), none while nothing is highlighted.
    std::optional<QRectF> thumbRect() const;

    std::optional<QVariant> highlightedValue() const { return m_highlighted; }
    std::optional<QVariant> pressedValue() const { return m_pressed; }
    bool isThumbDragged() const;
    double thumbScale() const;
    // Where the thumb's scale is heading (0.95 while pressed or dragged).
    double thumbScaleTarget() const;
    bool isThumbAnimating() const;
    // The current opacity of a value's segment content (0.2 while pressed and not chosen).
    double segmentOpacity(const QVariant &value) const;
    double segmentOpacityTarget(const QVariant &value) const;
    // The content scale of a value's segment and the point it scales about.
    double segmentScale(const QVariant &value) const;

    // What assistive technology sees of a segment (entries in map order) and its tap, which
    // reports the value whenever it is not disabled.
    QString segmentLabel(int entryIndex) const;
    bool isSegmentSelected(int entryIndex) const;
    bool isSegmentDisabled(int entryIndex) const;
    QRect segmentWidgetRect(int entryIndex) const;
    void tapSegment(int entryIndex);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;

private:
    int indexOf(const std::optional<QVariant> &value) const;
    int visualIndex(int entryIndex) const;
    bool isDisabled(const QVariant &value) const;
    QFont segmentFont(bool highlighted) const;
    double intrinsicSegmentWidth() const;
    QPointF toRender(const QPointF &widgetPos) const;

    void onDown(const QPointF &pos);
    void onUpdate(const QPointF &pos);
    void onEnd();
    void onCancel();
    void onTapUp(const QPointF &pos);
    void onHighlightChangedByGesture(const QVariant &value);
    void setPressed(std::optional<QVariant> value);
    void playThumbScaleAnimation(bool shrink);
    bool hasDraggedTooFar(const QPointF &pos) const;
    void report(const QVariant &value);
    void startThumbSlide();
    void refreshThumb();
    void refreshOpacities();
    QRectF moveThumbRectInBound(const QRectF &rect) const;
    static void installAccessibleFactory();
    // Tells assistive technology which segment lost and which gained the choice (-1: none), and
    // where the keyboard focus stands.
    void announceSelection(int previous, int current);
    void announceFocus();

    Options m_options;
    std::optional<QVariant> m_highlighted;
    std::optional<QVariant> m_pressed;
    std::optional<bool> m_startedOnThumb;
    bool m_startedOnDisabled = false;
    SpringAnimation *m_thumbController;
    SpringAnimation *m_thumbScale;

    struct Tween
    {
        QRectF from;
        QRectF to;
        double begin = 0; // controller value at which the tween starts
    };
    std::optional<Tween> m_thumbTween;
    std::optional<QRectF> m_lastThumbRect;

    QList<QVariantAnimation *> m_opacity; // per entry
    bool m_tracking = false;
    bool m_dragging = false;
    QPointF m_pressPos;
    QTimer *m_longPress;
};

} // namespace ovra::ui
