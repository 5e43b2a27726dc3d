#pragma once

#include <QScrollBar>
#include <QVariantAnimation>

class QAbstractScrollArea;

// Scrolling as the application does it: every pointer kind drags a scrollable (the mouse
// included), and vertical scrollables show a thin scrollbar on the desktop.

namespace ovra::ui {

// A 6-pixel scrollbar with a rounded thumb; the thumb can be dragged and the track clicked.
// Track and thumb stay shown while their flag is set; otherwise they show while scrolling or
// hovered and fade after a short while.
class CommonScrollBar : public QScrollBar
{
    Q_OBJECT

public:
    static constexpr int kThickness = 6;

    explicit CommonScrollBar(Qt::Orientation orientation, QWidget *parent = nullptr);

    void setTrackVisibility(bool visible);
    void setThumbVisibility(bool visible);
    bool trackVisibility() const { return m_trackVisible; }
    bool thumbVisibility() const { return m_thumbVisible; }

    // The thumb's rectangle in the bar's coordinates (empty when nothing scrolls).
    QRectF thumbRect() const;
    // How visible the transient parts are now (0 to 1).
    double fade() const { return m_fade; }

    // Puts a scrollbar of this kind on the area's vertical axis.
    static CommonScrollBar *install(QAbstractScrollArea *area, bool trackVisible = false,
                                    bool thumbVisible = false);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void wake();
    int valueAt(double thumbStart) const;
    double trackLength() const;

    bool m_trackVisible = false;
    bool m_thumbVisible = false;
    bool m_hovered = false;
    bool m_dragging = false;
    double m_dragOffset = 0;
    double m_fade = 0;
    QVariantAnimation m_fadeAnimation;
    class QTimer *m_idle = nullptr;
};

// The application's scroll behaviour for a scrollable and its kind without a scrollbar (for
// views that draw their own or want none).
struct BaseScrollBehavior
{
    static void apply(QAbstractScrollArea *area);
};

struct HiddenBarScrollBehavior
{
    static void apply(QAbstractScrollArea *area);
};

} // namespace ovra::ui
