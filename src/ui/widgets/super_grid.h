#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QHash>
#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include "common/async.h"
#include "ui/widgets/grid.h"

class QTimer;
class QVariantAnimation;

// The dashboard's edit mode: the staggered grid with every card wobbling and carrying a delete
// badge. A card is picked up and dragged; resting on another card for a moment re-packs the
// others around the place it would take; the release flies the card there on a spring and
// commits the order. A delete shrinks and fades the card while the others close the gap.
// Cards are drawn as pictures: their own controls do nothing in edit mode. The grid owns its
// item list from creation; `onItemsChanged` runs after every change of it.

namespace ovra {
class FrameTicker;
}

namespace ovra::ui {

class SpringAnimation;

// Room above and right of the grid's cells for the delete badges, which reach 8 beyond a card.
inline constexpr int kSuperGridBadgeReach = 8;

class SuperGrid : public QWidget
{
    Q_OBJECT

public:
    struct Options
    {
        QList<GridItem> children;
        double mainAxisSpacing = 0;
        double crossAxisSpacing = 0;
        int crossAxisCount = 1;
        std::function<void()> onItemsChanged;
    };

    explicit SuperGrid(Options options, QWidget *parent = nullptr);
    ~SuperGrid() override;

    // The list last committed (the order of a running drop already counts).
    const QList<GridItem> &currentItems() const { return m_currentItems; }
    // The items drawn now.
    const QList<GridItem> &items() const { return m_items; }
    // Appends an item (no animation).
    void handleAdd(GridItem item);
    // Completes once the running drop has settled; at once (true) when no drop ever ran. A grid
    // destroyed before its drop settles completes it with false.
    QCoro::Task<bool> isTransformCompleter();

    void setSpacing(double mainAxisSpacing, double crossAxisSpacing);
    void setCrossAxisCount(int count);

    // State, for the screen and tests.
    int dragIndex() const { return m_dragIndex; }
    int targetIndex() const { return m_targetIndex; }
    bool isDropAnimating() const { return m_dropAnimating; }
    bool isTransforming() const;
    QList<int> order() const { return m_order; }
    // Where item i is laid out, and where it is drawn now (its translation applied).
    QRectF cellRect(int index) const;
    QRectF shownRect(int index) const;
    QRectF badgeRect(int index) const;
    QPointF translation(int index) const;
    // The wobble angle of item i now, in radians.
    double wobbleAngle(int index) const;
    // The picture item i is drawn with. The cards stay live: the pictures are taken again
    // every few frames, so a moving chart keeps moving.
    QPixmap snapshot(int index);
    bool isDeleting(int index) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void setItems(QList<GridItem> items);
    void relayout();
    void initState();
    void preTransformState();
    void handleDragStarted(int index);
    void handleDragUpdate();
    void handleWill(int target);
    QCoro::Task<void> transform();
    void handleDragEnd(QPointF releaseTopLeft);
    void finishDrop(std::shared_ptr<QList<GridItem>> next);
    QCoro::Task<void> handleDeleteTap(int index);
    void autoScroll();
    int cellAt(QPointF pos, int skip) const;
    int indexOfChild(const QWidget *child) const;
    void paintCard(QPainter &p, int index, const QRectF &rect, double opacity, double scale,
                   double angle, bool raised);

    Options m_options;
    QList<GridItem> m_items;
    QList<GridItem> m_currentItems;
    QList<int> m_order;
    QList<QRectF> m_layout;    // per item index, relative to the content origin
    QList<QSizeF> m_sizes;     // measured at drag start / delete
    QList<QPointF> m_offsets;  // measured at drag start / delete
    QSizeF m_containerSize;
    QList<double> m_wobbleFactor;
    QHash<QWidget *, QPixmap> m_snapshots;

    int m_targetIndex = -1;
    QPointF m_targetOffset;
    int m_dragIndex = -1;
    QPointer<QWidget> m_dragChild;
    QSizeF m_draggedSize;
    bool m_dropAnimating = false;

    // Translations: each item moves from `from` to `to` over the re-pack controller.
    struct Move
    {
        QPointF from;
        QPointF to;
    };
    QHash<QWidget *, Move> m_moves;
    QVariantAnimation *m_transformController;
    QList<Completer<bool>> m_transformWaiters;

    SpringAnimation *m_dropSpring;
    QPointF m_fakeFrom, m_fakeTo;
    std::optional<Completer<bool>> m_transformCompleter;
    std::shared_ptr<QList<GridItem>> m_pendingDrop;

    // Deletes: the cards shrinking (by child) and their shrink progress.
    QHash<QWidget *, QVariantAnimation *> m_deleting;
    QSet<QWidget *> m_gone; // shrunk, waiting for the re-pack and the commit
    QList<Completer<bool>> m_deleteWaiters;

    QTimer *m_hover;
    int m_hoverTarget = -1;
    int m_lastEntered = -1;
    FrameTicker *m_wobble;
    qint64 m_wobbleStart = 0;
    qint64 m_snapshotsTaken = 0;
    QTimer *m_scroll;

    // Pointer state.
    int m_pressIndex = -1;
    QPointF m_pressPos;
    QPointF m_pointer;
    QPointF m_grabOffset;
    int m_focus = -1;
};

} // namespace ovra::ui
