// Keyboard focus of the proxies views: which header or card has it, moving it with the keys,
// keeping it across rebuilds, its mark and what assistive tools hear of it.

#include <algorithm>

#include <QAccessible>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>

#include "l10n/app_localizations.h"
#include "ui/proxies/proxies_items_view.h"
#include "ui/proxies/proxy_card_delegate.h"
#include "ui/widgets/card.h"
#include "ui/widgets/theme.h"
#include "viewmodel/proxies/proxies_view_model.h"

namespace ovra::ui {

namespace {
// Space kept between the pinned header copy and the viewport's top and bottom edges when scrolling
// focus into view.
constexpr double kFocusPadding = 16;
constexpr double kFocusGap = 8;

bool isHeaderItem(ProxiesItemsView::Hit::Kind kind)
{
    return kind == ProxiesItemsView::Hit::header || kind == ProxiesItemsView::Hit::headerAdjust ||
           kind == ProxiesItemsView::Hit::headerTest;
}
} // namespace

// m_focusStarts holds each group's first focus index followed by the total, so the last entry is
// the count; empty gives 0.
int ProxiesItemsView::focusableCount() const
{
    return m_focusStarts.empty() ? 0 : m_focusStarts.back();
}

ProxiesItemsView::Hit ProxiesItemsView::focusableAt(int index) const
{
    if (index < 0 || index >= focusableCount())
        return {};
    // In grid mode the stops are only the shown group's cards, so the index is the card number.
    if (m_mode == Mode::grid)
        return {Hit::card, m_groupRow, index};
    // upper_bound finds the first start above index, and the group is the one before it. With an
    // unfolded group of 3 cards then a folded group, starts are [0,6,7]: index 4 gives group 0,
    // offset 4, card 4-1-2 = 1; index 6 gives group 1, header.
    const auto upper = std::upper_bound(m_focusStarts.begin(), m_focusStarts.end(), index);
    const int group = int(upper - m_focusStarts.begin()) - 1;
    const int offset = index - m_focusStarts[std::size_t(group)];
    if (offset == 0)
        return {Hit::header, group};
    // An unfolded group's header buttons come after the header, before the cards.
    if (offset == 1)
        return {Hit::headerAdjust, group};
    if (offset == 2)
        return {Hit::headerTest, group};
    return {Hit::card, group, offset - 1 - kHeaderButtonStops};
}

// The inverse of focusableAt. Every caller treats -1 as "not a stop now".
int ProxiesItemsView::focusableIndex(const Hit &item) const
{
    if (m_mode == Mode::grid) {
        if (item.kind != Hit::card || item.group != m_groupRow || item.proxy < 0 ||
            item.proxy >= focusableCount())
            return -1;
        return item.proxy;
    }
    // The +1 check also needs the group's end entry to exist.
    if (item.group < 0 || std::size_t(item.group) + 1 >= m_focusStarts.size())
        return -1;
    const int start = m_focusStarts[std::size_t(item.group)];
    const int end = m_focusStarts[std::size_t(item.group) + 1];
    // A folded group spans only its header, so its buttons and cards are not stops.
    const bool unfolded = end - start > 1;
    if (item.kind == Hit::header)
        return start;
    if (item.kind == Hit::headerAdjust && unfolded)
        return start + 1;
    if (item.kind == Hit::headerTest && unfolded)
        return start + 2;
    const int cards = start + 1 + kHeaderButtonStops;
    // cards + proxy < end rejects a card number past the group's card count.
    if (item.kind == Hit::card && unfolded && item.proxy >= 0 && cards + item.proxy < end)
        return cards + item.proxy;
    return -1;
}

// Runs after the layout or data changes. A focus that still maps to a stop is left alone.
void ProxiesItemsView::keepFocusAfterRebuild()
{
    if (m_focus.kind == Hit::none || focusableIndex(m_focus) >= 0)
        return;
    // A folded group keeps the focus on its header, a shorter one on its last card.
    ProxiesModel *model = m_vm->model();
    // If neither case applies, kept stays none and the focus is cleared; focusItemChanged is
    // emitted in every case that gets here.
    Hit kept;
    if (m_mode == Mode::list && m_focus.group >= 0 && m_focus.group < model->groupCount())
        kept = {Hit::header, m_focus.group};
    else if (m_mode == Mode::grid && m_focus.group == m_groupRow && focusableCount() > 0)
        kept = {Hit::card, m_groupRow, focusableCount() - 1};
    m_focus = kept;
    emit focusItemChanged();
}

// Height covered at the top by the pinned header copy in list mode: padding, header and gap. Grid
// mode has no band.
double ProxiesItemsView::pinnedBandHeight() const
{
    return m_mode == Mode::list ? kFocusPadding + m_vm->headerHeight() + kFocusGap : 0;
}

ProxiesItemsView::Hit ProxiesItemsView::firstVisibleFocusable() const
{
    if (m_mode == Mode::grid) {
        // The selected card when the group has one on screen, else the first on screen.
        ProxiesModel *model = m_vm->model();
        // A card counts as on screen when it overlaps the viewport vertically.
        for (int p = 0; p < focusableCount(); ++p) {
            const QRectF rect = cardRect(m_groupRow, p);
            if (rect.bottom() > 0 && rect.top() < viewport()->height() &&
                model->proxyIndex(m_groupRow, p).data(ProxiesModel::SelectedRole).toBool())
                return {Hit::card, m_groupRow, p};
        }
    }
    for (int i = 0; i < focusableCount(); ++i) {
        const Hit item = focusableAt(i);
        // A header counts where it is not under the pinned band, a card once it shows below it.
        const QRectF rect = itemRect(item);
        // The 0.5 tolerance lets a header sitting at the padding line count despite fractional
        // scroll positions.
        if (isHeaderItem(item.kind) ? rect.top() >= kFocusPadding - 0.5
                                    : rect.bottom() > pinnedBandHeight())
            return item;
        // Skip whole groups lying above the view.
        if (item.kind == Hit::header && m_mode == Mode::list &&
            std::size_t(item.group) + 1 < m_headerOffsets.size() &&
            headerRect(item.group + 1).top() <= pinnedBandHeight())
            i = m_focusStarts[std::size_t(item.group) + 1] - 1;
    }
    return {};
}

// Returns the stop an arrow key moves to, or a none Hit if there is none. Without a valid focus,
// any arrow goes to the first visible stop.
ProxiesItemsView::Hit ProxiesItemsView::focusTargetFor(int key) const
{
    const int index = focusableIndex(m_focus);
    if (index < 0)
        return firstVisibleFocusable();
    // At least one column, so the row divisions below never divide by zero.
    const int columns = std::max(1, m_vm->columns());
    const bool card = m_focus.kind == Hit::card;
    const int group = m_focus.group;
    const int count = m_vm->model()->proxyCount(group);
    switch (key) {
    case Qt::Key_Left:
        // Left and Right step through the linear order, across headers, buttons and groups. Past
        // either end focusableAt gives none.
        return focusableAt(index - 1);
    case Qt::Key_Right:
        return focusableAt(index + 1);
    case Qt::Key_Up:
        // Up moves one row within the cards; with 3 columns, card 4 goes to card 1.
        if (card && m_focus.proxy >= columns)
            return {Hit::card, group, m_focus.proxy - columns};
        // In grid mode there is nothing above the top row.
        if (card && m_mode == Mode::grid)
            return {};
        // A header button goes up as its header does.
        return card ? Hit{Hit::header, group}
                    : focusableAt(m_focusStarts[std::size_t(group)] - 1);
    case Qt::Key_Down:
        if (!card) {
            // From a header or its buttons: the group's first card, else the next header.
            const Hit first{Hit::card, group, 0};
            // A folded or empty group has no valid first card. Down then goes to the next header;
            // after the last group that index equals the count and gives none.
            return focusableIndex(first) >= 0
                       ? first
                       : focusableAt(m_focusStarts[std::size_t(group) + 1]);
        }
        // With 3 columns and 5 cards, card 1 goes to 4. For card 2, 5 is not below 5, but row 0 is
        // above the last row (4/3 = 1), so it goes to card 4.
        if (m_focus.proxy + columns < count)
            return {Hit::card, group, m_focus.proxy + columns};
        // From a row above a shorter last row: that row's last card.
        if (m_focus.proxy / columns < (count - 1) / columns)
            return {Hit::card, group, count - 1};
        // Card p sits at header index + 1 + button stops + p, so adding count - p reaches the next
        // group's header. Grid mode has nothing below.
        return m_mode == Mode::list ? focusableAt(index + (count - m_focus.proxy)) : Hit{};
    default:
        return {};
    }
}

// It still scrolls and repaints for an unchanged item, so a repeated key brings a scrolled-away
// focus back into view.
void ProxiesItemsView::setFocusItem(const Hit &item)
{
    if (focusableIndex(item) < 0)
        return;
    const bool changed = !(item == m_focus);
    m_focus = item;
    ensureVisible(item);
    viewport()->update();
    if (!changed)
        return;
    emit focusItemChanged();
    // Assistive tools hear of it only when the widget holds keyboard focus. The child number is
    // the item's focus index.
    if (hasFocus() && QAccessible::isActive()) {
        QAccessibleEvent event(this, QAccessible::Focus);
        event.setChild(focusableIndex(item));
        QAccessible::updateAccessibility(&event);
    }
}

void ProxiesItemsView::ensureVisible(const Hit &item)
{
    const QRectF rect = itemRect(item);
    if (rect.isNull())
        return;
    if (isHeaderItem(item.kind) && m_mode == Mode::list) {
        // A header above the view comes back to the top, where the pinned copy matches it.
        if (rect.top() < pinnedBandHeight())
            jumpTo(m_headerOffsets[std::size_t(item.group)]);
        else if (rect.bottom() > viewport()->height())
            jumpTo(position() + rect.bottom() - viewport()->height() + kFocusPadding);
        return;
    }
    // Other items scroll so their top lands just below the pinned band, or their bottom
    // kFocusPadding above the bottom edge.
    if (rect.top() < pinnedBandHeight())
        jumpTo(position() + rect.top() - pinnedBandHeight());
    else if (rect.bottom() > viewport()->height())
        jumpTo(position() + rect.bottom() - viewport()->height() + kFocusPadding);
}

void ProxiesItemsView::paintHeaderFocusMark(QPainter &painter, const QRectF &header, int group) const
{
    if (!showsFocusMark() || m_focus.group != group || !isHeaderItem(m_focus.kind))
        return;
    if (m_focus.kind == Hit::header) {
        paintFocusMark(painter, header, 14);
        return;
    }
    // Buttons are laid out as unfolded: a focused button only passes isHeaderItem in an unfolded
    // group, so both optionals are set.
    const HeaderButtons buttons = headerButtons(header, true);
    const QRectF button = m_focus.kind == Hit::headerAdjust ? *buttons.adjust : *buttons.test;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(theme().colors().primary, 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(button.adjusted(1, 1, -1, -1));
    painter.restore();
}

void ProxiesItemsView::paintFocusMark(QPainter &painter, const QRectF &rect, double radius) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(theme().colors().primary, 2));
    painter.setBrush(Qt::NoBrush);
    // The outline grows one pixel outward on each side, with radius + 1, so it keeps the item's
    // shape around it.
    painter.drawPath(roundedSuperellipse(rect.adjusted(-1, -1, 1, 1), radius + 1));
    painter.restore();
}

QRectF ProxiesItemsView::itemRect(const Hit &item) const
{
    if (item.kind == Hit::header)
        return headerRect(item.group);
    if (item.kind == Hit::headerAdjust || item.kind == Hit::headerTest) {
        // A folded group has no button rects, so invalid buttons return an empty rect instead of
        // reading unset optionals.
        if (focusableIndex(item) < 0)
            return {};
        const HeaderButtons buttons = headerButtons(headerRect(item.group), true);
        return item.kind == Hit::headerAdjust ? *buttons.adjust : *buttons.test;
    }
    // A delay hit shares its card's rect.
    if (item.kind == Hit::card || item.kind == Hit::delay)
        return cardRect(item.group, item.proxy);
    return {};
}

bool ProxiesItemsView::isItemSelected(const Hit &item) const
{
    if (focusableIndex(item) < 0 || item.kind != Hit::card)
        return false;
    return m_vm->model()
        ->proxyIndex(item.group, item.proxy)
        .data(ProxiesModel::SelectedRole)
        .toBool();
}

bool ProxiesItemsView::isItemExpanded(const Hit &item) const
{
    return m_mode == Mode::list && item.kind == Hit::header && focusableIndex(item) >= 0 &&
           m_vm->isUnfolded(m_vm->model()->groupName(item.group));
}

void ProxiesItemsView::pressItem(const Hit &item)
{
    if (focusableIndex(item) < 0)
        return;
    // Pressing a header acts as its expand button, folding or unfolding the group.
    activate(item.kind == Hit::header ? Hit{Hit::headerExpand, item.group} : item);
    viewport()->update();
}

QString ProxiesItemsView::itemName(const Hit &item) const
{
    if (focusableIndex(item) < 0)
        return {};
    ProxiesModel *model = m_vm->model();
    if (item.kind == Hit::header)
        return model->groupName(item.group);
    // The header buttons are named as the page's own buttons that do the same in the tabs.
    if (item.kind == Hit::headerAdjust)
        return appLocalizations.proxyGroup();
    if (item.kind == Hit::headerTest)
        return appLocalizations.delay();
    return model->proxy(item.group, item.proxy).name;
}

QString ProxiesItemsView::itemDescription(const Hit &item) const
{
    if (focusableIndex(item) < 0)
        return {};
    ProxiesModel *model = m_vm->model();
    if (item.kind == Hit::headerAdjust || item.kind == Hit::headerTest)
        return model->groupName(item.group);
    // A header reads as its type, then ' · ' and the selected proxy's name when one is set.
    if (item.kind == Hit::header) {
        const QModelIndex index = model->groupIndex(item.group);
        QString text = index.data(ProxiesModel::TypeRole).toString();
        const QString selected = index.data(ProxiesModel::SelectedNameRole).toString();
        if (!selected.isEmpty())
            text += QStringLiteral(" · ") + selected;
        return text;
    }
    const QModelIndex index = model->proxyIndex(item.group, item.proxy);
    // A card reads as its description, or its type when that is empty, plus the delay text when
    // the delay role holds a value.
    QString text = index.data(ProxiesModel::DescRole).toString();
    if (text.isEmpty())
        text = index.data(ProxiesModel::TypeRole).toString();
    const QVariant delay = index.data(ProxiesModel::DelayRole);
    if (delay.isValid())
        text += QStringLiteral(" · ") + ProxyCardDelegate::delayText(delay.toInt());
    return text;
}

void ProxiesItemsView::keyPressEvent(QKeyEvent *event)
{
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    switch (event->key()) {
    // Home and End only scroll; the focus stays where it is.
    case Qt::Key_Home:
        jumpTo(0);
        return;
    case Qt::Key_End:
        jumpTo(maxPosition());
        return;
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
        // Arrows with modifiers are left to the base class.
        if (modifiers != Qt::NoModifier)
            break;
        // Any plain arrow turns the focus mark on and repaints, even when no stop is reached.
        m_focusVisible = true;
        if (const Hit target = focusTargetFor(event->key()); target.kind != Hit::none)
            setFocusItem(target);
        else
            viewport()->update();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        if (modifiers != Qt::NoModifier || focusableIndex(m_focus) < 0)
            break;
        m_focusVisible = true;
        pressItem(m_focus);
        return;
    default:
        break;
    }
    QAbstractScrollArea::keyPressEvent(event);
}

// Focus given by the mouse shows no mark and leaves the focus item alone. Any other reason shows
// the mark, falls back to the first visible stop, and announces the item. setFocusItem announces
// only on a change, so the explicit event covers an unchanged item.
void ProxiesItemsView::focusInEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusInEvent(event);
    if (event->reason() == Qt::MouseFocusReason)
        return;
    m_focusVisible = true;
    if (focusableIndex(m_focus) < 0)
        m_focus = firstVisibleFocusable();
    if (m_focus.kind != Hit::none)
        setFocusItem(m_focus);
    if (QAccessible::isActive() && focusableIndex(m_focus) >= 0) {
        QAccessibleEvent accessible(this, QAccessible::Focus);
        accessible.setChild(focusableIndex(m_focus));
        QAccessible::updateAccessibility(&accessible);
    }
}

void ProxiesItemsView::focusOutEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusOutEvent(event);
    // Repaints so the focus mark is redrawn for the lost keyboard focus.
    viewport()->update();
}

} // namespace ovra::ui
