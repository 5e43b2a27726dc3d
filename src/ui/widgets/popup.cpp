/*
 * Builds a popup menu card of flat rows, with nested levels reached by sliding to a sub-menu
 * panel. Items, an AnimatedCrossSlide, holds one level, and its first panel is a RowList. Pressing
 * a row with sub-items builds a second panel with a back button, an optional title and another
 * Items, then slides to it. Pressing a leaf pops the popup's route and then runs the row's action.
 * While a slide runs, each relayout posts a LayoutRequest to the enclosing CommonPopupMenu. The
 * menu then resizes to the contents' hint, asks a ModalOverlay parent to relayout, and on resize
 * clips itself to a rounded mask.
 */
#include "ui/widgets/popup.h"

#include <algorithm>
#include <cmath>

#include <QAbstractButton>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVBoxLayout>

#include "common/utils.h"
#include "ui/widgets/animated_cross_slide.h"
#include "ui/widgets/icon.h"
#include "ui/widgets/scaffold.h"
#include "ui/widgets/theme.h"
#include "ui/widgets/kit_button.h"
#include "ui/widgets/kit_style.h"

namespace ovra::ui {

namespace {

constexpr int kMenuRadius = 14;
constexpr int kMinItemWidth = 200;
constexpr int kItemPadding = 16;
constexpr int kLabelFontSize = 15;
constexpr int kIconSize = 19;

// One menu row: a flat button at least 200 wide with an optional icon and the label.
class MenuRow : public KitButton
{
public:
    MenuRow(const PopupMenuItemData &item, QWidget *parent)
        : KitButton(parent)
        , m_item(item)
    {
        setObjectName(QStringLiteral("popupMenuRow"));
        localizeText(this, item.label);
        // A row with neither sub-items nor an action is disabled and drawn faded by rowColor.
        setEnabled(!item.subItems.isEmpty() || bool(item.onPressed));
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        // The label follows the text scale.
        connect(&theme(), &Theme::changed, this, [this] {
            updateGeometry();
            update();
        });
    }

    const PopupMenuItemData &item() const { return m_item; }

    QFont labelFont() const
    {
        QFont font = theme().bodyMedium().font;
        // Scaled with the text scale, as every text of the application is.
        font.setPixelSize(std::max(1, qRound(kLabelFontSize * theme().textScale())));
        return font;
    }

    QColor rowColor() const
    {
        const QColor c = theme().colors().onSurface;
        // Disabled rows use the same colour at alpha 77 of 255, about 30 %.
        return isEnabled() ? c : withAlpha(c, 77);
    }

    QSize sizeHint() const override
    {
        const QFontMetrics fm(labelFont());
        // Rounded up, and a pixel more: the painter elides at the fractional width.
        const int label = int(std::ceil(QFontMetricsF(labelFont()).horizontalAdvance(text())));
        // Left padding, the label, one spare pixel, and 64 free pixels at the right that
        // paintEvent also keeps clear. A 120.2-pixel label rounds to 121: 16 + 121 + 1 + 64 = 202,
        // and an icon adds 19 + 16 = 35, giving 237.
        int w = kItemPadding + label + 1 + 64;
        if (m_item.icon)
            w += kIconSize + 16;
        // 16 pixels above and below the taller of the text line and the icon.
        const int h = kItemPadding * 2 + std::max(fm.height(), m_item.icon ? kIconSize : 0);
        // Narrower rows are widened to 200.
        return {std::max(kMinItemWidth, w), h};
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        const QColor color = rowColor();
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRect(QRectF(rect()));
        // Hover and press feedback is laid over the whole row.
        paintStateLayer(p, shape, theme().colors().onSurface);
        QPainterPath ring;
        // The focus ring sits one pixel inside the row, with corners of radius 4.
        ring.addRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 4, 4);
        paintFocusRing(p, ring);
        int x = kItemPadding;
        if (m_item.icon) {
            // The icon takes the row's colour, faded with it when the row is disabled.
            const QRectF iconBox(x, (height() - kIconSize) / 2.0, kIconSize, kIconSize);
            paintTintedIcon(p, *m_item.icon, iconBox, color);
            x += kIconSize + 16;
        }
        p.setFont(labelFont());
        p.setPen(color);
        // The text box stops 64 pixels short of the right edge, the margin sizeHint reserves;
        // longer text is cut with an ellipsis.
        const QRect textBox(x, 0, std::max(0, width() - x - 64), height());
        const QString shown =
            QFontMetrics(labelFont()).elidedText(text(), Qt::ElideRight, textBox.width());
        p.drawText(textBox, Qt::AlignVCenter | Qt::AlignLeft, shown);
    }

private:
    PopupMenuItemData m_item;
};

// The rows of one level with hairline dividers that take no space.
class RowList : public QWidget
{
public:
    explicit RowList(QWidget *parent)
        : QWidget(parent)
    {
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        // The list's minimum size follows its rows, so it cannot be squeezed below them while the
        // slide runs.
        layout->setSizeConstraint(QLayout::SetMinimumSize);
    }
    QList<MenuRow *> rows;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        // Pen width 0 is a cosmetic line one pixel wide.
        p.setPen(QPen(theme().colors().outlineVariant, 0));
        // Draws a line under each row but the last, on the row's own bottom pixel row, so the
        // dividers take no layout space.
        for (qsizetype i = 0; i + 1 < rows.size(); ++i) {
            const int y = rows[i]->geometry().bottom();
            p.drawLine(0, y, width(), y);
        }
    }
};

} // namespace

// ---- the items of one level, sliding to a sub-menu and back ----

namespace {

RowList *rowListOf(const QList<PopupMenuItemData> &items)
{
    // Created without a parent; it is handed to AnimatedCrossSlide as its first child below.
    auto *rows = new RowList(nullptr);
    for (const PopupMenuItemData &item : items) {
        auto *row = new MenuRow(item, rows);
        rows->rows.append(row);
        rows->layout()->addWidget(row);
    }
    return rows;
}

} // namespace

class CommonPopupMenu::Items : public AnimatedCrossSlide
{
public:
    Items(const QList<PopupMenuItemData> &items, QWidget *parent)
        : AnimatedCrossSlide(rowListOf(items), nullptr, CrossSlideState::showFirst, parent)
        , m_rows(static_cast<RowList *>(firstChild()))
    {
        for (MenuRow *row : std::as_const(m_rows->rows))
            connect(row, &QAbstractButton::clicked, this, [this, row] { press(row->item()); });
        // Let the popup route lay the card out again at every size the slide passes through.
        connect(this, &AnimatedCrossSlide::relaidOut, this, &Items::emitResize);
    }

    bool showingSub() const { return crossSlideState() == CrossSlideState::showSecond; }
    Items *nested() const { return m_nested; }
    QWidget *backButton() const { return m_back; }
    QList<QWidget *> rowWidgets() const
    {
        QList<QWidget *> out;
        for (MenuRow *r : m_rows->rows)
            out.append(r);
        return out;
    }

private:
    void press(const PopupMenuItemData &item)
    {
        if (!item.subItems.isEmpty()) {
            openSub(item);
            return;
        }
        // Close the popup first, then run the action.
        const std::function<void()> action = item.onPressed;
        Navigator::popOf(this, RouteResult::none());
        if (action)
            action();
    }

    void openSub(const PopupMenuItemData &item)
    {
        // Each opening builds a fresh panel and sets it as the second child.
        auto *sub = new QWidget;
        sub->setObjectName(QStringLiteral("popupSubMenu"));
        auto *column = new QVBoxLayout(sub);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        column->setSizeConstraint(QLayout::SetMinimumSize);
        auto *header = new QHBoxLayout;
        header->setContentsMargins(8, 6, 0, 2);
        header->setSpacing(4);
        // onSurfaceVariant at alpha 204 of 255, 80 %, for the back icon.
        const QColor muted = withAlpha(theme().colors().onSurfaceVariant, 204);
        auto *back = new IconButton(IconGlyph::backOutlined, sub);
        back->setObjectName(QStringLiteral("popupSubMenuBack"));
        back->setIconSize(18);
        back->setPadding(8);
        back->setColor(muted);
        // The back button slides this level back to its own rows.
        connect(back, &QAbstractButton::clicked, this,
                [this] { setCrossSlideState(CrossSlideState::showFirst); });
        m_back = back;
        header->addWidget(back);
        if (!item.label.isEmpty()) {
            auto *title = new QLabel(sub);
            title->setTextFormat(Qt::PlainText);
            localizeText(title, item.label);
            theme().bodySmall().withColor(&SchemeColors::onSurfaceVariant).toLight().applyTo(title);
            header->addWidget(title);
        }
        header->addStretch(1);
        column->addLayout(header);
        m_nested = new Items(item.subItems, sub);
        column->addWidget(m_nested);
        setSecondChild(sub);
        setCrossSlideState(CrossSlideState::showSecond);
    }

    void emitResize()
    {
        QWidget *w = this;
        // Walks up to the nearest CommonPopupMenu ancestor, since a nested level may sit several
        // widgets deep.
        while (w && !qobject_cast<CommonPopupMenu *>(w))
            w = w->parentWidget();
        if (w)
            QCoreApplication::postEvent(w, new QEvent(QEvent::LayoutRequest));
    }

    RowList *m_rows;
    QPointer<Items> m_nested;
    QPointer<QWidget> m_back;
};

// ---- CommonPopupMenu ----

CommonPopupMenu::CommonPopupMenu(QList<PopupMenuItemData> items, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("commonPopupMenu"));
    m_items = new Items(items, this);
}

bool CommonPopupMenu::isShowingSubMenu() const
{
    return m_items->showingSub();
}

QList<QWidget *> CommonPopupMenu::visibleRows() const
{
    const Items *level = m_items;
    // Descends through open sub-menus to the deepest level shown; at the top level its own rows
    // are returned.
    while (level->showingSub() && level->nested())
        level = level->nested();
    return level->rowWidgets();
}

QWidget *CommonPopupMenu::subMenuBackButton() const
{
    const Items *level = m_items;
    QWidget *back = nullptr;
    // Keeps the back button of the last open level passed, which is the one in the deepest panel
    // shown. It stays null when no sub-menu is open.
    while (level->showingSub() && level->nested()) {
        back = level->backButton();
        level = level->nested();
    }
    return back;
}

QSize CommonPopupMenu::sizeHint() const
{
    // The card is exactly as large as its contents, with no margins.
    return m_items->sizeHint();
}

void CommonPopupMenu::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const SchemeColors &c = theme().colors();
    // The shadow is drawn below the card by the popup's route.
    p.setPen(Qt::NoPen);
    p.setBrush(c.surfaceContainer);
    // Fills the whole card with corners of radius 14.
    p.drawRoundedRect(QRectF(rect()), kMenuRadius, kMenuRadius);
}

bool CommonPopupMenu::event(QEvent *event)
{
    if (event->type() == QEvent::LayoutRequest) {
        // Sizes the contents to their hint at the origin, then the card to the same hint, then
        // lets a ModalOverlay parent place the card again.
        m_items->setGeometry(QRect(QPoint(0, 0), m_items->sizeHint()));
        resize(sizeHint());
        if (QWidget *overlay = parentWidget(); qobject_cast<ModalOverlay *>(overlay))
            static_cast<ModalOverlay *>(overlay)->relayout();
    }
    if (event->type() == QEvent::Resize) {
        // The contents always fill the card, so a resize from outside reaches Items too.
        m_items->setGeometry(rect());
        // Keep the rounded corners clean while rows slide.
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), kMenuRadius, kMenuRadius);
        // The rounded path is flattened to an integer polygon, because a widget mask is a region.
        setMask(QRegion(path.toFillPolygon().toPolygon()));
    }
    return QWidget::event(event);
}

} // namespace ovra::ui
