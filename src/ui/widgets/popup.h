#pragma once

#include <functional>
#include <optional>

#include <QIcon>
#include <QList>
#include <QPointer>
#include <QWidget>

#include "ui/widgets/dialog_overlay.h"
#include "ui/widgets/localized_page.h"

class QVariantAnimation;

// Overflow menus: a card anchored to the button that opened it, growing out of the button's
// top-right corner and kept inside the window, with rows that can open sub-menus in place.

namespace ovra::ui {

// One menu entry. No action: the row is disabled. Sub-items: the row opens a sub-menu. The label
// follows the language while the menu is open.
struct PopupMenuItemData
{
    LocalText label;
    std::function<void()> onPressed;
    std::optional<QIcon> icon;
    QList<PopupMenuItemData> subItems;
};

// Places a popup of size `popup` in an area of size `area` with its right edge at the anchor's
// x and its top at the anchor's y, kept 16 from the right and bottom edges and never above or
// left of 0.
struct OverflowAwareLayout
{
    static QPointF position(const QSizeF &area, const QSizeF &popup, const QPointF &offset);
};

class CommonPopupBox;

// The popup route: no barrier colour; a tap outside closes it. 250 ms along ease-out-back.
class CommonPopupRoute : public ModalRoute
{
    Q_OBJECT

public:
    CommonPopupRoute(std::function<QWidget *()> builder, CommonPopupBox *box,
                     QObject *parent = nullptr);

    QString id() const { return m_id; }
    QWidget *popup() const { return m_popup; }
    // The point the popup is laid out against: the anchor plus (48, -8).
    QPointF layoutOffset() const;

protected:
    QWidget *buildContent(QWidget *overlay) override;
    void layoutContent(const QRect &area, double value) override;

private:
    std::function<QWidget *()> m_builder;
    QPointer<CommonPopupBox> m_box;
    QString m_id;
    QPointer<QWidget> m_popup;
    // The menu card's shadow, below it in the overlay.
    QPointer<QWidget> m_shadow;
    TransformEffect *m_effect = nullptr;
    QSize m_lastArea;
};

class CommonPopupBox : public QWidget
{
    Q_OBJECT

public:
    // Opens the popup; `offset` is added to the anchor (the callers pass (0, 20) outside the
    // mobile view mode).
    using Open = std::function<void(QPointF offset)>;

    // `target` builds the anchor, typically an icon button whose press calls the open
    // operation; `popup` builds what the popup shows, anew at each opening.
    CommonPopupBox(std::function<QWidget *(Open open)> target, std::function<QWidget *()> popup,
                   QWidget *parent = nullptr);

    bool isOpen() const { return m_open; }
    QPointF anchor() const { return m_anchor; }
    CommonPopupRoute *route() const { return m_route; }
    QWidget *target() const { return m_target; }

    void open(QPointF offset = {});
    // Recomputes the anchor after the current turn, once layouts have settled (while open).
    void scheduleAnchorUpdate();

signals:
    void anchorChanged(QPointF anchor);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;

private:
    void updateOffset();

    std::function<QWidget *()> m_popup;
    QPointer<QWidget> m_target;
    bool m_open = false;
    QPointF m_extraOffset;
    QPointF m_anchor;
    QPointer<CommonPopupRoute> m_route;
};

// The menu card: surface-container colour, radius 14, elevation 12; rows at least 200 wide.
class CommonPopupMenu : public QWidget
{
    Q_OBJECT

public:
    explicit CommonPopupMenu(QList<PopupMenuItemData> items, QWidget *parent = nullptr);

    // Whether a sub-menu is shown (the innermost level that is open).
    bool isShowingSubMenu() const;
    // The rows of the level in view, in order (buttons named "popupMenuRow").
    QList<QWidget *> visibleRows() const;
    // The back button of the sub-menu in view, none on the row list.
    QWidget *subMenuBackButton() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;

private:
    class Items;
    Items *m_items = nullptr;
};

} // namespace ovra::ui
