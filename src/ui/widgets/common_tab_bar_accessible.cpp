// What assistive technology sees of the tab bar: a tab list with one tab per segment, and the
// events that tell it of a new choice and of where the keyboard focus stands.

#include <QAccessibleWidget>
#include <QPointer>

#include "ui/widgets/common_tab_bar.h"

namespace ovra::ui {

namespace {

// One segment: a selectable tab named by its label.
class SegmentAccessible : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    SegmentAccessible(CommonTabBar *bar, int index)
        : m_bar(bar)
        , m_index(index)
    {}

    // m_bar is a QPointer, so it reads null once the bar is destroyed. Indexes come from
    // TabBarAccessible::child, which counts up from 0, so only the upper bound needs checking,
    // against segments that may since have been removed.
    bool isValid() const override { return m_bar && m_index < m_bar->segmentCount(); }
    // A segment has no QObject of its own. Its events are sent against the bar, with the segment's
    // index as the child.
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return m_bar ? m_bar->windowHandle() : nullptr; }
    QAccessibleInterface *parent() const override
    {
        return m_bar ? QAccessible::queryAccessibleInterface(m_bar) : nullptr;
    }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessible::Role role() const override { return QAccessible::PageTab; }
    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Name && isValid() ? m_bar->segmentLabel(m_index) : QString();
    }
    void setText(QAccessible::Text, const QString &) override {}
    // segmentWidgetRect is in the bar's coordinates, and assistive technology expects screen
    // coordinates, so the top-left is mapped to global and the size is kept.
    QRect rect() const override
    {
        if (!isValid())
            return {};
        const QRect local = m_bar->segmentWidgetRect(m_index);
        return QRect(m_bar->mapToGlobal(local.topLeft()), local.size());
    }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        if (!isValid()) {
            // A segment whose bar is gone or whose index is out of range reports only invalid.
            state.invalid = true;
            return state;
        }
        state.selectable = true;
        state.focusable = true;
        state.selected = m_bar->isSegmentSelected(m_index);
        // The bar's keyboard focus stands on the chosen segment.
        state.focused = state.selected && m_bar->hasFocus();
        state.disabled = m_bar->isSegmentDisabled(m_index);
        // Visibility follows the bar's, since a segment has no widget of its own.
        state.invisible = !m_bar->isVisible();
        return state;
    }
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        // Only the action interface is offered; every other interface type gets nullptr.
        return type == QAccessible::ActionInterface
                   ? static_cast<QAccessibleActionInterface *>(this)
                   : nullptr;
    }

    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString &name) override
    {
        // The press goes through tapSegment, which does nothing for a disabled segment.
        if (name == pressAction() && isValid())
            m_bar->tapSegment(m_index);
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    QPointer<CommonTabBar> m_bar;
    int m_index;
};

// The bar: a tab list of its segments.
class TabBarAccessible : public QAccessibleWidget
{
public:
    explicit TabBarAccessible(CommonTabBar *bar)
        : QAccessibleWidget(bar, QAccessible::PageTabList)
    {}

    // The segments were registered in child(), so they are freed through their unique ids, not
    // deleted directly.
    ~TabBarAccessible() override
    {
        for (QAccessibleInterface *segment : std::as_const(m_segments))
            QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(segment));
    }

    CommonTabBar *bar() const { return static_cast<CommonTabBar *>(widget()); }

    int childCount() const override { return bar()->segmentCount(); }
    QAccessibleInterface *child(int index) const override
    {
        if (index < 0 || index >= childCount())
            return nullptr;
        // Interfaces are made on demand and kept, so one index always yields the same pointer.
        // Example: a first child(2) creates entries 0, 1 and 2.
        while (m_segments.size() <= index) {
            auto *segment = new SegmentAccessible(bar(), int(m_segments.size()));
            QAccessible::registerAccessibleInterface(segment);
            m_segments.push_back(segment);
        }
        return m_segments[index];
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        // A segment not created yet is not in the cache and yields -1.
        return int(m_segments.indexOf(const_cast<QAccessibleInterface *>(child)));
    }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        for (int i = 0; i < childCount(); ++i) {
            // x and y are screen coordinates, matching rect(). Each call to child() may create
            // interfaces.
            if (child(i)->rect().contains(x, y))
                return child(i);
        }
        return nullptr;
    }
    QAccessibleInterface *focusChild() const override
    {
        // Only while the bar has the keyboard focus does the chosen segment count as focused.
        for (int i = 0; bar()->hasFocus() && i < childCount(); ++i) {
            if (bar()->isSegmentSelected(i))
                return child(i);
        }
        return nullptr;
    }

private:
    // mutable because child() is const yet fills the cache.
    mutable QList<QAccessibleInterface *> m_segments;
};

QAccessibleInterface *tabBarFactory(const QString &, QObject *object)
{
    if (auto *bar = qobject_cast<CommonTabBar *>(object))
        return new TabBarAccessible(bar);
    // nullptr leaves any other object to the other installed factories or the default ones.
    return nullptr;
}

} // namespace

void CommonTabBar::installAccessibleFactory()
{
    // The static is initialised once, so the factory is installed once however many bars call
    // this.
    static const bool installed = [] {
        QAccessible::installFactory(&tabBarFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

QString CommonTabBar::segmentLabel(int entryIndex) const
{
    // QList::value gives a default Segment out of range, so such an index yields an empty label.
    return m_options.children.value(entryIndex).label;
}

bool CommonTabBar::isSegmentSelected(int entryIndex) const
{
    // An empty selectedValue matches no segment.
    return entryIndex >= 0 && entryIndex < segmentCount() &&
           m_options.selectedValue == m_options.children[entryIndex].value;
}

bool CommonTabBar::isSegmentDisabled(int entryIndex) const
{
    // An index out of range counts as disabled, so tapSegment and the accessible state refuse it.
    return entryIndex < 0 || entryIndex >= segmentCount() ||
           isDisabled(m_options.children[entryIndex].value);
}

QRect CommonTabBar::segmentWidgetRect(int entryIndex) const
{
    // toRender is treated as an offset: subtracting its image of the widget origin takes segment
    // coordinates back to widget coordinates.
    const QPointF origin = -toRender(QPointF(0, 0));
    return segmentRect(visualIndex(entryIndex)).translated(origin).toAlignedRect();
}

void CommonTabBar::tapSegment(int entryIndex)
{
    if (isSegmentDisabled(entryIndex))
        return;
    if (m_options.onSelected)
        m_options.onSelected(m_options.children[entryIndex].value);
}

void CommonTabBar::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    // After the focus event of the bar itself, which the focus change sends once this returns:
    // the chosen segment is where the focus lands.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // The focus may have moved on by the time the queued call runs.
            if (hasFocus())
                announceFocus();
        },
        Qt::QueuedConnection);
}

void CommonTabBar::announceSelection(int previous, int current)
{
    // The segment that lost the choice and the one that gained it change their selected state.
    for (int entry : {previous, current}) {
        if (entry < 0)
            continue;
        // Only the selected bit is set: it names which state changed, not its new value.
        QAccessible::State changed;
        changed.selected = true;
        QAccessibleStateChangeEvent event(this, changed);
        event.setChild(entry);
        QAccessible::updateAccessibility(&event);
    }
    // With no new choice, only the state changes are sent.
    if (current < 0)
        return;
    QAccessibleEvent selection(this, QAccessible::Selection);
    selection.setChild(current);
    QAccessible::updateAccessibility(&selection);
    if (hasFocus())
        announceFocus();
}

void CommonTabBar::announceFocus()
{
    // With nothing chosen, no segment takes the focus event.
    const int current = indexOf(m_options.selectedValue);
    if (current < 0)
        return;
    QAccessibleEvent event(this, QAccessible::Focus);
    event.setChild(current);
    QAccessible::updateAccessibility(&event);
}

} // namespace ovra::ui
