/*
 * Exposes two custom-painted widgets, the proxies items view and the group tab strip, to assistive
 * technology, since their items are not widgets of their own. A factory, installed once, maps each
 * of these widgets to a list interface. The list creates one child interface per position the
 * first time that position is asked for, registers it with QAccessible, keeps its id by position,
 * and deletes them all when the list is destroyed. Each child holds only a guarded pointer to its
 * widget and its index, and asks the widget for name, rectangle, state and press on every call. A
 * child therefore reports itself invalid once its index reaches the widget's current count.
 */
#include "ui/proxies/proxies_accessible.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHash>
#include <QPointer>
#include <QWindow>

#include "l10n/app_localizations.h"
#include "ui/proxies/proxies_items_view.h"
#include "ui/proxies/proxies_tab_view.h"

namespace ovra::ui {

namespace {

// One item of a painted view: a position among the view's items, asked of the view each time
// (the item at a position changes as the view is rebuilt).
class PaintedItemAccessible : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    PaintedItemAccessible(QWidget *view, int index)
        : m_view(view)
        , m_index(index)
    {}

    // No QObject stands behind an item; it is identified only by its parent and its index.
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return m_view ? m_view->window()->windowHandle() : nullptr; }
    QAccessibleInterface *parent() const override
    {
        return m_view ? QAccessible::queryAccessibleInterface(m_view.data()) : nullptr;
    }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    void setText(QAccessible::Text, const QString &) override {}
    // Only the action interface is offered, and it carries the single press action.
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ActionInterface
                   ? static_cast<QAccessibleActionInterface *>(this)
                   : nullptr;
    }
    QStringList actionNames() const override { return {pressAction()}; }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

    int index() const { return m_index; }

protected:
    // Maps a rectangle from the area's coordinates to the screen; a null rectangle or a missing
    // area gives an empty QRect. toPoint and toSize round, so a top-left of (10.6, 3.2) with size
    // 99.5×20 becomes (11, 3) with size 100×20 before mapping.
    QRect globalRect(const QRectF &local, QWidget *area) const
    {
        if (local.isNull() || !area)
            return {};
        return QRect(area->mapToGlobal(local.topLeft().toPoint()), local.size().toSize());
    }
    // An item that does not intersect the area's own rectangle, such as one scrolled out of the
    // viewport, is flagged offscreen; this code never clears the flag.
    void markVisibility(QAccessible::State &state, const QRectF &local, QWidget *area) const
    {
        if (!area || !local.intersects(QRectF(area->rect())))
            state.offscreen = true;
    }

    QPointer<QWidget> m_view;
    int m_index;
};

class ProxiesItemAccessible : public PaintedItemAccessible
{
public:
    using PaintedItemAccessible::PaintedItemAccessible;

    // Checked before every query, because the view can be rebuilt with fewer items while this
    // interface stays cached.
    bool isValid() const override { return view() && m_index < view()->focusableCount(); }
    QString text(QAccessible::Text t) const override
    {
        if (!isValid())
            return {};
        if (t == QAccessible::Name)
            return view()->itemName(item());
        if (t == QAccessible::Description)
            return view()->itemDescription(item());
        return {};
    }
    QRect rect() const override
    {
        // Item rectangles are in viewport coordinates, so they are mapped from the viewport rather
        // than from the view.
        return isValid() ? globalRect(view()->itemRect(item()), view()->viewport()) : QRect();
    }
    QAccessible::Role role() const override
    {
        return isValid() && isButton() ? QAccessible::Button : QAccessible::ListItem;
    }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        if (!isValid())
            return state;
        const ProxiesItemsView::Hit it = item();
        state.focusable = true;
        // Focused only when the view itself has keyboard focus and its focus item equals this one.
        state.focused = view()->hasFocus() && view()->focusItem() == it;
        if (isButton()) {
            // A header's button: pressed, nothing to select.
        } else if (it.kind == ProxiesItemsView::Hit::header) {
            state.expandable = true;
            state.expanded = view()->isItemExpanded(it);
            state.collapsed = !state.expanded;
        } else {
            state.selectable = true;
            state.selected = view()->isItemSelected(it);
        }
        markVisibility(state, view()->itemRect(it), view()->viewport());
        return state;
    }
    void doAction(const QString &name) override
    {
        if (isValid() && name == pressAction())
            view()->pressItem(item());
    }

private:
    ProxiesItemsView *view() const { return static_cast<ProxiesItemsView *>(m_view.data()); }
    // Resolved again on each call, so the same index can name a different item after a rebuild.
    ProxiesItemsView::Hit item() const { return view()->focusableAt(m_index); }
    bool isButton() const
    {
        const ProxiesItemsView::Hit::Kind kind = item().kind;
        return kind == ProxiesItemsView::Hit::headerAdjust ||
               kind == ProxiesItemsView::Hit::headerTest;
    }
};

// The group tabs, then the more button while the strip overflows.
class GroupTabAccessible : public PaintedItemAccessible
{
public:
    using PaintedItemAccessible::PaintedItemAccessible;

    bool isValid() const override { return strip() && m_index < count(strip()); }
    static int count(const GroupTabStrip *strip)
    {
        // For example, five tabs on an overflowing strip give six children, with index 5 being the
        // more button.
        return int(strip->tabs().size()) + (strip->hasMoreButton() ? 1 : 0);
    }
    QString text(QAccessible::Text t) const override
    {
        if (!isValid() || t != QAccessible::Name)
            return {};
        return isMore() ? appLocalizations.more() : strip()->tabs().at(m_index);
    }
    QRect rect() const override { return isValid() ? globalRect(local(), strip()) : QRect(); }
    QAccessible::Role role() const override
    {
        return isMore() ? QAccessible::Button : QAccessible::PageTab;
    }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        if (!isValid())
            return state;
        state.focusable = true;
        if (isMore()) {
            state.focused = strip()->isMoreFocused();
        } else {
            state.selectable = true;
            state.selected = strip()->currentIndex() == m_index;
            // A tab counts as focused only when it is the current tab and focus is not on the more
            // button.
            state.focused = strip()->hasFocus() && !strip()->isMoreFocused() && state.selected;
        }
        markVisibility(state, local(), strip());
        return state;
    }
    void doAction(const QString &name) override
    {
        if (isValid() && name == pressAction())
            strip()->pressTab(isMore() ? GroupTabStrip::kMoreButton : m_index);
    }

private:
    GroupTabStrip *strip() const { return static_cast<GroupTabStrip *>(m_view.data()); }
    // The more button takes the index just past the last tab.
    bool isMore() const { return strip() && m_index == strip()->tabs().size(); }
    QRectF local() const
    {
        return isMore() ? strip()->moreButtonRect() : strip()->tabRect(m_index);
    }
};

// A painted view with its items as children, made on demand and kept by position.
template <typename Item> class PaintedListAccessible : public QAccessibleWidget
{
public:
    PaintedListAccessible(QWidget *view, QAccessible::Role role)
        : QAccessibleWidget(view, role)
    {}
    // Unregisters every child this list created, which also deletes it.
    ~PaintedListAccessible() override
    {
        for (const QAccessible::Id id : std::as_const(m_children))
            QAccessible::deleteAccessibleInterface(id);
    }

    // Creates a child on first request and caches its registered id, so repeated calls return the
    // same object; an index outside childCount gives null.
    QAccessibleInterface *child(int index) const override
    {
        if (index < 0 || index >= childCount())
            return nullptr;
        if (const auto it = m_children.constFind(index); it != m_children.constEnd())
            return QAccessible::accessibleInterface(*it);
        auto *item = new Item(widget(), index);
        m_children.insert(index, QAccessible::registerAccessibleInterface(item));
        return item;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        const auto *item = dynamic_cast<const Item *>(child);
        // Comparing against this list gives -1 for an item of the same type that belongs to
        // another widget.
        return item && item->parent() == this ? item->index() : -1;
    }

protected:
    mutable QHash<int, QAccessible::Id> m_children;
};

class ProxiesItemsAccessible : public PaintedListAccessible<ProxiesItemAccessible>
{
public:
    explicit ProxiesItemsAccessible(ProxiesItemsView *view)
        : PaintedListAccessible(view, QAccessible::List)
    {}
    ProxiesItemsView *view() const { return static_cast<ProxiesItemsView *>(widget()); }

    int childCount() const override { return view()->focusableCount(); }
    QAccessibleInterface *focusChild() const override
    {
        // With no view focus there is no focused child, even when the view has a focus item.
        return view()->hasFocus() ? child(view()->focusableIndex(view()->focusItem())) : nullptr;
    }
    // Maps a screen point to the focusable item covering it. A hit on a card's delay counts as the
    // card. A header button keeps its kind but is reduced to kind and group. Any other kind except
    // card and none becomes the header of its group. The resulting hit is then looked up by
    // focusableIndex.
    QAccessibleInterface *childAt(int x, int y) const override
    {
        const QPointF point = view()->viewport()->mapFromGlobal(QPoint(x, y));
        ProxiesItemsView::Hit hit = view()->hitAt(point);
        using Hit = ProxiesItemsView::Hit;
        if (hit.kind == Hit::delay)
            hit.kind = Hit::card;
        else if (hit.kind == Hit::headerAdjust || hit.kind == Hit::headerTest)
            hit = {hit.kind, hit.group};
        else if (hit.kind != Hit::card && hit.kind != Hit::none)
            hit = {Hit::header, hit.group};
        return child(view()->focusableIndex(hit));
    }
};

class GroupTabStripAccessible : public PaintedListAccessible<GroupTabAccessible>
{
public:
    explicit GroupTabStripAccessible(GroupTabStrip *strip)
        : PaintedListAccessible(strip, QAccessible::PageTabList)
    {}
    GroupTabStrip *strip() const { return static_cast<GroupTabStrip *>(widget()); }

    int childCount() const override { return GroupTabAccessible::count(strip()); }
    QAccessibleInterface *focusChild() const override
    {
        if (!strip()->hasFocus())
            return nullptr;
        return child(strip()->isMoreFocused() ? int(strip()->tabs().size())
                                              : strip()->currentIndex());
    }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        const QPointF point = strip()->mapFromGlobal(QPoint(x, y));
        // The more button is tested before the tabs, so it wins where they overlap; a point on
        // neither gives null.
        if (strip()->moreButtonRect().contains(point))
            return child(int(strip()->tabs().size()));
        for (int i = 0; i < strip()->tabs().size(); ++i) {
            if (strip()->tabRect(i).contains(point))
                return child(i);
        }
        return nullptr;
    }
};

QAccessibleInterface *proxiesAccessibleFactory(const QString &, QObject *object)
{
    // Any other object gets null, which leaves it to other factories or to Qt's defaults.
    if (auto *view = qobject_cast<ProxiesItemsView *>(object))
        return new ProxiesItemsAccessible(view);
    if (auto *strip = qobject_cast<GroupTabStrip *>(object))
        return new GroupTabStripAccessible(strip);
    return nullptr;
}

} // namespace

void installProxiesAccessible()
{
    // The static is initialized only once, so the factory is installed a single time however often
    // this is called.
    static const bool installed = [] {
        QAccessible::installFactory(proxiesAccessibleFactory);
        return true;
    }();
    Q_UNUSED(installed)
}

} // namespace ovra::ui
