#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include <QAbstractScrollArea>
#include <QElapsedTimer>
#include <QHash>
#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QSet>
#include <QTimer>

#include "ui/widgets/frame_driver.h"

class QVariantAnimation;

namespace ovra {
class ProxiesViewModel;
}

namespace ovra::ui {

struct ChildLook;
class ProxyCardDelegate;
class ElidedTextCache;
class TargetIconCache;

// The pinned header of the list: which group and how far it is pushed up.
struct PinnedHeaderState
{
    double offset = 0;
    int currentIndex = -1;
    bool operator==(const PinnedHeaderState &) const = default;
};

// The proxies of the model drawn by the card delegate, with every item's extent computed from
// the measured line heights, so positions are known without laying anything out and only what
// is visible is painted.
//
// Grid: one group's cards in rows (the tab view's page). List: every shown group as a foldable
// header followed, when unfolded, by its rows, with a copy of the top group's header pinned over
// the list.
class ProxiesItemsView : public QAbstractScrollArea
{
    Q_OBJECT

public:
    enum class Mode
    {
        grid,
        list,
    };

    // What a point of the view hits.
    struct Hit
    {
        enum Kind
        {
            none,
            card,
            delay,
            header,
            headerAdjust,
            headerTest,
            headerExpand,
        };
        Kind kind = none;
        int group = -1;
        int proxy = -1;
        bool pinned = false;
        bool operator==(const Hit &) const = default;
    };

    ProxiesItemsView(ProxiesViewModel *viewModel, Mode mode, QWidget *parent = nullptr);
    ~ProxiesItemsView() override;

    Mode mode() const { return m_mode; }
    // Grid mode: the group row shown (-1: none).
    void setGroupRow(int row);
    int groupRow() const { return m_groupRow; }

    // Lays the items out again from the model and the view model. A view the page does not
    // show (the other style's) only notes it and lays out once it is shown.
    void rebuild();

    double position() const;
    double maxPosition() const;
    void jumpTo(double offset);
    void animateTo(double offset);
    double contentHeight() const { return m_contentHeight; }

    // List mode.
    const std::vector<double> &headerOffsets() const { return m_headerOffsets; }
    // Whether a group's header is playing its entrance, and its fold chevron's turn now.
    bool isHeaderEntering(const QString &groupName) const;
    double shownChevronTurns(const QString &groupName) const;
    PinnedHeaderState pinnedState() const { return m_pinned; }
    PinnedHeaderState pinnedStateFor(double pixels) const;
    double groupOffset(const QString &groupName) const;
    void scrollToGroupSelected(const QString &groupName);
    // Folds or unfolds the group, first jumping so its header is in view.
    void handleChange(const QString &groupName);

    // Grid mode: animates to the selected proxy's row.
    void scrollToSelected();

    // Where things are, in viewport coordinates (for input and tests).
    QRectF cardRect(int group, int proxy) const;
    QRectF headerRect(int group) const;
    Hit hitAt(const QPointF &point) const;
    // Runs what a press at the point does.
    void activate(const Hit &hit);
    // The group icons drawn in the list headers.
    TargetIconCache *iconCache() const { return m_icons; }

    // Keyboard focus: one item at a time, in reading order: a header (list mode, kind header),
    // an unfolded header's buttons (kinds headerAdjust and headerTest) or a card (kind card).
    // The arrows move it, Enter or Space presses it.
    static constexpr int kHeaderButtonStops = 2;
    int focusableCount() const;
    // Kind none when out of range.
    Hit focusableAt(int index) const;
    // -1 when the item is not shown.
    int focusableIndex(const Hit &item) const;
    Hit focusItem() const { return m_focus; }
    // Moves the focus to the item (scrolled into view) and tells assistive tools.
    void setFocusItem(const Hit &item);
    // Whether the focus mark is drawn (the focus came from the keyboard).
    bool showsFocusMark() const { return m_focusVisible && hasFocus(); }
    // What assistive tools say for a header or card, and where it is (viewport coordinates).
    QString itemName(const Hit &item) const;
    QString itemDescription(const Hit &item) const;
    QRectF itemRect(const Hit &item) const;
    bool isItemSelected(const Hit &item) const;
    bool isItemExpanded(const Hit &item) const;
    // What Enter does on the item: a card chooses its proxy, a header folds or unfolds.
    void pressItem(const Hit &item);

signals:
    void rebuilt();
    void focusItemChanged();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    bool viewportEvent(QEvent *event) override;

private:
    struct Item
    {
        enum Kind
        {
            spacer,
            header,
            row,
        };
        Kind kind = spacer;
        int group = -1;
        // First proxy of a row.
        int first = 0;
        double top = 0;
        double height = 0;
    };

    // A card cell of a row item, in viewport coordinates.
    QRectF cellRect(double itemTop, double itemHeight, int column) const;
    double topPadding() const;
    double bottomPadding() const;
    void updateScrollRange();
    void adjustHeader();
    void paintHeader(QPainter &painter, const QRectF &rect, int group, bool pinned);
    void paintEnteringHeader(QPainter &painter, const QRectF &rect, int group,
                             const ChildLook &look);
    void paintGroupIcon(QPainter &painter, const QRectF &box, const QString &src,
                        const QColor &color);
    // The still parts of the headers (their shape, icons and buttons at rest), drawn once per
    // size and colour: painting them anew costs more than the rest of a frame.
    enum HeaderPicture
    {
        background,
        expandButton,
        chevronDown,
        chevronUp,
        defaultIcon,
        icon,
    };
    const QPixmap &
    headerPicture(int kind, const QSizeF &size, const QColor &color,
                  const std::function<void(QPainter &, const QRectF &, const QColor &)> &draw);
    struct HeaderButtons
    {
        std::optional<QRectF> adjust;
        std::optional<QRectF> test;
        QRectF expand;
    };
    HeaderButtons headerButtons(const QRectF &rect, bool unfolded) const;
    Hit hitHeader(const QRectF &rect, int group, const QPointF &point, bool pinned) const;
    // The entrance of a list header that comes into view (0 to 1, 1 once played) and the turn of
    // a group's fold chevron (0 folded, half a turn unfolded, 200 ms between).
    double headerEnterProgress(const QString &name);
    double chevronTurns(const QString &name, bool unfolded);
    Hit hitRow(const Item &item, const QPointF &point) const;
    int firstItemAt(double y) const;
    void scrollToMakeVisibleWithPadding(double start, double end);
    void keepFocusAfterRebuild();
    Hit firstVisibleFocusable() const;
    Hit focusTargetFor(int key) const;
    void ensureVisible(const Hit &item);
    void paintFocusMark(QPainter &painter, const QRectF &rect, double radius) const;
    // The mark on a list header or one of its buttons, when the focus is there.
    void paintHeaderFocusMark(QPainter &painter, const QRectF &header, int group) const;
    // The pinned band (the header copy with its padding) and the copy in it, viewport
    // coordinates.
    double pinnedBandHeight() const;
    QRectF pinnedHeaderRect() const;

    QPointer<ProxiesViewModel> m_vm;
    Mode m_mode;
    ProxyCardDelegate *m_delegate;
    TargetIconCache *m_icons;
    int m_groupRow = -1;
    std::vector<Item> m_items;
    std::vector<double> m_headerOffsets;
    double m_contentHeight = 0;
    PinnedHeaderState m_pinned;
    Hit m_pressed;
    Hit m_focus;
    bool m_focusVisible = false;
    bool m_rebuildPending = false;
    // First focusable index of each group shown, then the count.
    std::vector<int> m_focusStarts;
    Hit m_hovered;
    QVariantAnimation *m_animation;
    std::unique_ptr<ElidedTextCache> m_headerTitles;
    std::unique_ptr<ElidedTextCache> m_headerLines;
    // Where an entering header is drawn before it is scaled into the view.
    QImage m_headerScratch;
    struct HeaderPictureKey
    {
        int kind = 0;
        int width = 0;
        int height = 0;
        QRgb color = 0;
        int dpr = 100;
        bool operator==(const HeaderPictureKey &) const = default;
        friend size_t qHash(const HeaderPictureKey &k, size_t seed = 0)
        {
            return qHashMulti(seed, k.kind, k.width, k.height, k.color, k.dpr);
        }
    };
    QHash<HeaderPictureKey, QPixmap> m_headerPictures;
    FrameTicker m_spin;
    // Header entrances and chevron turns, timed on one clock and repainted by one ticker.
    QElapsedTimer m_clock;
    std::map<QString, qint64> m_headerEntered;
    QSet<QString> m_shownHeaders;
    QSet<QString> m_paintedHeaders;
    struct ChevronTurn
    {
        double from = 0;
        double to = 0;
        qint64 start = -1;
    };
    std::map<QString, ChevronTurn> m_chevrons;
    FrameTicker m_headerTicker;
    double m_spinPhase = 0;
};

} // namespace ovra::ui
