#pragma once

#include <QListView>
#include <QPointer>

class QTimer;
class QVariantAnimation;

// A list of painted rows that can be selected and reordered: a tap reports the row (or its
// check box), a long press lifts the row and drags it, and the release asks to move it. The
// model decides: the view only reports. Works from the keyboard too: Enter taps, Space toggles,
// Control+Up/Down moves the current row, Escape drops a drag.

namespace ovra::ui {

class ListEditorDelegate;

class ReorderableListView : public QListView
{
    Q_OBJECT

public:
    explicit ReorderableListView(QWidget *parent = nullptr);

    void setRowDelegate(ListEditorDelegate *delegate);
    // Space around the rows inside the scrolling area.
    void setPadding(const QMargins &padding) { setViewportMargins(padding); }

    bool isDragging() const { return m_dragRow >= 0; }
    int dragRow() const { return m_dragRow; }
    // Where the dragged row would land: the row it would end before (0 … count).
    int dropTarget() const { return m_dropTarget; }
    // The lifted row's scale now: it grows to 102 % as the drag begins.
    double liftScale() const;

signals:
    void rowTapped(int row);
    void checkTapped(int row);
    // Move `from` to end before what is now row `to` (`to` counted before the move).
    void reorderRequested(int from, int to);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void startDrag();
    void endDrag(bool drop);
    void updateDropTarget();
    void autoScroll();

    QPointer<ListEditorDelegate> m_delegate;
    QTimer *m_longPress;
    QTimer *m_scroll;
    int m_pressRow = -1;
    QPoint m_pressPos;
    QPoint m_pointer;
    bool m_pressMoved = false;
    int m_dragRow = -1;
    int m_dropTarget = -1;
    int m_grabOffset = 0;
    QVariantAnimation *m_lift;
};

} // namespace ovra::ui
