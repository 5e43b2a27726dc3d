/*
 * Shows the proxy groups one at a time under a strip of tabs. GroupTabStrip lays out and paints
 * the group names itself, scrolls them sideways, adds a more button at the right edge while they
 * overflow, and turns mouse, wheel, key and focus input into tabClicked and moreClicked signals.
 * ProxiesTabView stacks that strip over a ProxyGroupView, or shows the empty state when the model
 * has no groups, and rebuilds the tabs on each model layoutReset. Picking a tab, from the strip or
 * from the more sheet, shows that group, stores it as the view model's current group and restores
 * the scroll position last saved for it in a process-wide map.
 */
#include "ui/proxies/proxies_tab_view.h"

#include <map>

#include <QAccessible>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "app/global_state.h"
#include "l10n/app_localizations.h"
#include "state/app_state_record.h"
#include "state/derived_groups.h"
#include "ui/widgets/material_icon.h"
#include "ui/proxies/proxies_accessible.h"
#include "ui/proxies/proxies_items_view.h"
#include "ui/proxies/proxy_group_view.h"
#include "ui/proxies/proxy_card_delegate.h"
#include "ui/widgets/localized_page.h"
#include "ui/widgets/null_status.h"
#include "ui/widgets/scaffold_navigator.h"
#include "ui/widgets/setting.h"
#include "ui/widgets/sheet.h"
#include "ui/widgets/theme.h"
#include "viewmodel/proxies/proxies_view_model.h"

namespace ovra::ui {

namespace {
// Blank space kept before the first tab and after the last one, and added once more after that
// while the strip overflows.
constexpr double kTabPadding = 16;
constexpr double kStripHeight = 48;
// Width of the more button region at the strip's right edge; tabs scrolled under it fade out.
constexpr double kMoreWidth = 48;

// Scroll positions per profile and group, for the life of the process.
std::map<QString, double> &scrollPositions()
{
    // Entries are only added or overwritten, never removed; the keys come from the view model's
    // scrollKey.
    static std::map<QString, double> positions;
    return positions;
}
} // namespace

GroupTabStrip::GroupTabStrip(QWidget *parent)
    : QWidget(parent)
    , m_labels(std::make_unique<ElidedTextCache>(0))
{
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(appLocalizations.proxyGroup());
    installProxiesAccessible();
    // A theme change can change the title font, and with it every tab width.
    connect(&theme(), &Theme::changed, this, [this] {
        relayout();
        update();
    });
    // The name, and the more button's label drawn in the strip.
    followLanguageChanges(this, [this] {
        setAccessibleName(appLocalizations.proxyGroup());
        update();
    });
}

GroupTabStrip::~GroupTabStrip() = default;

QSize GroupTabStrip::sizeHint() const
{
    // The height is the fixed strip height; the width is only a nominal preference, since overflow
    // is handled by scrolling.
    return QSize(400, int(kStripHeight));
}

void GroupTabStrip::setMobile(bool mobile)
{
    if (mobile == m_mobile)
        return;
    m_mobile = mobile;
    update();
}

void GroupTabStrip::setTabs(const QStringList &names, int current)
{
    // An unchanged call returns early, so hover and scroll are not reset.
    if (names == m_names && current == m_current)
        return;
    m_names = names;
    // m_current is set before setCurrentIndex, so that call sees no change and raises no
    // accessibility focus event; it still scrolls the current tab into view, which needs the
    // positions relayout has just computed.
    m_current = current;
    m_hovered = -1;
    relayout();
    setCurrentIndex(current);
    update();
}

void GroupTabStrip::relayout()
{
    const QFont font = theme().titleSmall().font;
    // Measured text widths are cached per name and dropped when the title font changes.
    if (font != m_measuredFont) {
        m_textWidths.clear();
        m_measuredFont = font;
    }
    const QFontMetricsF metrics(font);
    m_lefts.clear();
    m_widths.clear();
    double x = kTabPadding;
    for (const QString &name : m_names) {
        auto measured = m_textWidths.constFind(name);
        if (measured == m_textWidths.cend())
            measured = m_textWidths.insert(name, metrics.horizontalAdvance(name));
        // Example: a strip 300 wide with text widths 60, 80 and 100 gives tabs 92, 112 and 132
        // wide at lefts 16, 108 and 220, with x ending at 352.
        const double width = *measured + 32;
        m_lefts.push_back(x);
        m_widths.push_back(width);
        x += width;
    }
    // Continuing the example: 352 plus 16 is 368, more than 300, so the strip overflows and the
    // total becomes 384.
    m_overflow = x + kTabPadding > width();
    m_total = x + kTabPadding + (m_overflow ? kTabPadding : 0);
    // Clamps the kept offset against the new total, so a strip that widens never stays scrolled
    // past its end.
    setScroll(m_scroll);
}

void GroupTabStrip::setScroll(double scroll)
{
    // Offsets run from 0 to the total minus the width; in the example above the most is 84, and a
    // strip whose tabs fit has a maximum of 0.
    const double max = std::max(0.0, m_total - width());
    m_scroll = std::clamp(scroll, 0.0, max);
    update();
}

void GroupTabStrip::pressTab(int index)
{
    // The more button only counts while it is shown; indices out of range emit nothing.
    if (index == kMoreButton && m_overflow)
        emit moreClicked();
    else if (index >= 0 && index < m_names.size())
        emit tabClicked(index);
}

void GroupTabStrip::setCurrentIndex(int index)
{
    const bool changed = index != m_current;
    m_current = index;
    // Screen readers are told that the newly current tab has focus, with the tab index as the
    // child.
    if (changed && hasFocus() && index >= 0 && QAccessible::isActive()) {
        QAccessibleEvent event(this, QAccessible::Focus);
        event.setChild(index);
        QAccessible::updateAccessibility(&event);
    }
    if (index >= 0 && index < m_names.size()) {
        const double left = m_lefts[index];
        const double right = left + m_widths[index];
        // The more button's width is taken off the room for tabs. Example: making the third tab
        // current in the strip above puts its right edge, 352, past the visible 252, so the scroll
        // asked for is 116, clamped to 84.
        const double visible = width() - (m_overflow ? kMoreWidth : 0);
        // A tab cut off on the left is scrolled in so that the padding shows before it.
        if (left - m_scroll < 0)
            setScroll(left - kTabPadding);
        else if (right - m_scroll > visible)
            setScroll(right - visible + kTabPadding);
    }
    update();
}

QRectF GroupTabStrip::tabRect(int index) const
{
    if (index < 0 || index >= m_names.size())
        return {};
    // Tab rectangles are in widget coordinates, shifted left by the current scroll.
    return QRectF(m_lefts[index] - m_scroll, 0, m_widths[index], height());
}

QRectF GroupTabStrip::moreButtonRect() const
{
    if (!m_overflow)
        return {};
    return QRectF(width() - kMoreWidth, 0, kMoreWidth, height());
}

int GroupTabStrip::hitTab(const QPointF &point) const
{
    // The more button is tested first because tabs scrolled beneath it still overlap its
    // rectangle.
    if (m_overflow && moreButtonRect().contains(point))
        return kMoreButton;
    for (int i = 0; i < m_names.size(); ++i) {
        if (tabRect(i).contains(point))
            return i;
    }
    return -1;
}

void GroupTabStrip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const SchemeColors &c = theme().colors();
    painter.fillRect(rect(), c.surface);
    const QFont font = theme().titleSmall().font;
    painter.setFont(font);
    for (int i = 0; i < m_names.size(); ++i) {
        const QRectF r = tabRect(i);
        // Tabs scrolled fully out of view are not drawn.
        if (r.right() < 0 || r.left() > width())
            continue;
        const bool current = i == m_current;
        if (i == m_hovered && !current)
            painter.fillRect(r, withAlpha(c.onSurface, 12));
        m_labels->draw(painter, r, m_names[i], font, current ? c.primary : c.onSurfaceVariant,
                       Qt::AlignHCenter);
        if (current) {
            // The current tab's underline is as wide as its text, without the 32 of side padding,
            // and 3 high along the bottom.
            const double w = m_widths[i] - 32;
            painter.setPen(Qt::NoPen);
            painter.setBrush(c.primary);
            painter.drawRoundedRect(QRectF(r.center().x() - w / 2, r.bottom() - 3, w, 3), 1.5, 1.5);
        }
    }
    // The focus ring marks the current tab only while keyboard focus is not on the more button.
    if (hasFocus() && m_current >= 0 && !isMoreFocused()) {
        painter.setPen(QPen(c.primary, 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(tabRect(m_current).adjusted(2, 6, -2, -6), 8, 8);
    }
    if (m_overflow) {
        const QRectF more = moreButtonRect();
        // The gradient fades the tabs out over 24 before the button and reaches full surface
        // colour 8 inside it.
        QLinearGradient fade(more.left() - 24, 0, more.left() + 8, 0);
        fade.setColorAt(0, withAlpha(c.surface, 0));
        fade.setColorAt(1, c.surface);
        painter.fillRect(QRectF(more.left() - 24, 0, more.width() + 24, height()), fade);
        material_icons::paint(painter,
                              m_mobile ? MaterialIcon::expandMore : MaterialIcon::chevronRight,
                              more.adjusted(12, 12, -12, -12), c.onSurfaceVariant);
        if (isMoreFocused()) {
            painter.setPen(QPen(c.primary, 2));
            painter.setBrush(Qt::NoBrush);
            painter.drawEllipse(more.center(), 18, 18);
        }
    }
}

void GroupTabStrip::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    relayout();
}

void GroupTabStrip::wheelEvent(QWheelEvent *event)
{
    const QPoint delta = event->angleDelta();
    // Horizontal wheel movement is used when present, otherwise vertical; the delta is halved, so
    // one standard notch of 120 moves the tabs by 60.
    setScroll(m_scroll - (delta.x() != 0 ? delta.x() : delta.y()) / 2.0);
    event->accept();
}

void GroupTabStrip::mousePressEvent(QMouseEvent *event)
{
    const int hit = hitTab(event->position());
    // The press target is kept so that release only activates the same tab or button; moving off
    // it before release cancels.
    m_pressed = hit;
    m_pressedMore = hit == kMoreButton;
}

void GroupTabStrip::mouseReleaseEvent(QMouseEvent *event)
{
    const int hit = hitTab(event->position());
    if ((hit == kMoreButton && m_pressedMore) || (hit >= 0 && hit == m_pressed))
        pressTab(hit);
    m_pressed = -1;
    m_pressedMore = false;
}

void GroupTabStrip::mouseMoveEvent(QMouseEvent *event)
{
    const int hit = hitTab(event->position());
    if (hit != m_hovered) {
        m_hovered = hit;
        // The pointing hand shows over any tab or the more button, the arrow elsewhere.
        setCursor(hit == -1 ? Qt::ArrowCursor : Qt::PointingHandCursor);
        update();
    }
}

void GroupTabStrip::leaveEvent(QEvent *)
{
    m_hovered = -1;
    update();
}

bool GroupTabStrip::isMoreFocused() const
{
    // The flag alone is not enough: it counts only while the button is shown and the strip has
    // focus, so a flag left set after a resize or focus loss has no effect.
    return m_moreFocused && m_overflow && hasFocus();
}

void GroupTabStrip::setMoreFocused(bool focused)
{
    if (focused == m_moreFocused)
        return;
    m_moreFocused = focused;
    update();
    if (hasFocus() && QAccessible::isActive()) {
        QAccessibleEvent event(this, QAccessible::Focus);
        // The more button is reported as the child one past the last tab.
        event.setChild(focused ? int(m_names.size()) : m_current);
        QAccessible::updateAccessibility(&event);
    }
}

// The more button is a stop of its own after the tabs while the strip overflows.
bool GroupTabStrip::focusNextPrevChild(bool next)
{
    // Tab from the tabs moves onto the more button and Shift+Tab from the button moves back, both
    // handled here; any other move goes on through the normal focus chain.
    if (hasFocus() && m_overflow && next != m_moreFocused) {
        setMoreFocused(next);
        return true;
    }
    return QWidget::focusNextPrevChild(next);
}

void GroupTabStrip::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    // Coming back with Shift+Tab lands on the last stop.
    m_moreFocused = m_overflow && event->reason() == Qt::BacktabFocusReason;
    update();
}

void GroupTabStrip::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    update();
}

void GroupTabStrip::keyPressEvent(QKeyEvent *event)
{
    // With no tabs, keys go to the default handling.
    if (m_names.isEmpty())
        return QWidget::keyPressEvent(event);
    const bool press = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter ||
                       event->key() == Qt::Key_Space;
    // On the more button, Return, Enter or Space opens the menu and Left steps back to the tabs;
    // other keys pass on.
    if (m_moreFocused && m_overflow) {
        if (press)
            emit moreClicked();
        else if (event->key() == Qt::Key_Left)
            setMoreFocused(false);
        else
            QWidget::keyPressEvent(event);
        return;
    }
    // Arrow keys do not move the selection themselves: they emit tabClicked, and the view calls
    // back through showGroup to set the current index.
    if (event->key() == Qt::Key_Left && m_current > 0)
        emit tabClicked(m_current - 1);
    else if (event->key() == Qt::Key_Right && m_current + 1 < m_names.size())
        emit tabClicked(m_current + 1);
    else
        QWidget::keyPressEvent(event);
}

ProxiesTabView::ProxiesTabView(ProxiesViewModel *viewModel, QWidget *parent)
    : QWidget(parent)
    , m_vm(viewModel)
    , m_strip(new GroupTabStrip(this))
    , m_grid(new ProxyGroupView(viewModel, this))
    , m_empty(new NullStatus(appLocalizations.nullTip(appLocalizations.proxies()),
                             proxyEmptyIllustration(), this))
{
    auto *content = new QWidget(this);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_strip->setFixedHeight(int(kStripHeight));
    column->addWidget(m_strip);
    column->addWidget(m_grid, 1);
    // Index 0 of the stack holds the strip and grid, the other entry the empty state.
    m_stack = new QStackedLayout(this);
    m_stack->addWidget(content);
    m_stack->addWidget(m_empty);

    // A tab choice first saves the old position and switches the shown group, then stores its name
    // as the current group.
    connect(m_strip, &GroupTabStrip::tabClicked, this, [this](int index) {
        showGroup(index);
        if (index >= 0 && index < m_names.size())
            m_vm->setCurrentGroupName(m_names[index]);
    });
    connect(m_strip, &GroupTabStrip::moreClicked, this, &ProxiesTabView::showMoreMenu);
    connect(m_vm->model(), &ProxiesModel::layoutReset, this, &ProxiesTabView::syncTabs);
    followLanguageChanges(this, [this] {
        m_empty->setText(appLocalizations.nullTip(appLocalizations.proxies()));
    });
    // The strip's more icon follows the view model's mobile flag, now and on each change.
    m_strip->setMobile(m_vm->isMobile());
    connect(m_vm, &ProxiesViewModel::mobileChanged, this,
            [this] { m_strip->setMobile(m_vm->isMobile()); });
    // The first sync runs only after every connection is made.
    syncTabs();
}

void ProxiesTabView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Catches up on a layout reset that arrived while the view was hidden.
    if (m_syncPending)
        syncTabs();
}

void ProxiesTabView::syncTabs()
{
    // While the list style is shown the tabs (and the current group they write) follow the
    // groups only once this view is shown again.
    if (!isWindow() && isHidden()) {
        m_syncPending = true;
        return;
    }
    m_syncPending = false;
    const QStringList names = m_vm->model()->groupNames();
    if (names == m_names) {
        // Same tabs: the page of the current group is laid out again in place.
        const int row = m_vm->model()->groupRow(m_shownGroup);
        m_grid->setGroupRow(row);
        return;
    }
    m_names = names;
    // No groups: the shown group is forgotten, the grid shows no row and the empty state replaces
    // the strip and grid.
    if (names.isEmpty()) {
        m_shownGroup.clear();
        m_grid->setGroupRow(-1);
        m_strip->setTabs({}, -1);
        m_stack->setCurrentWidget(m_empty);
        return;
    }
    m_stack->setCurrentIndex(0);
    const std::optional<QString> current = m_vm->currentGroupName();
    // A stored current group that is not among the names falls back to the first tab. Example:
    // names A and B with a stored C give index 0.
    int index = current ? int(names.indexOf(*current)) : -1;
    if (index < 0)
        index = 0;
    m_strip->setTabs(names, index);
    showGroup(index);
    // The tab made current becomes the profile's current group once this change settles.
    QTimer::singleShot(0, this, [self = QPointer<ProxiesTabView>(this), name = names[index]] {
        // The name is checked again because the tabs may have changed before the deferred call
        // runs.
        if (self && self->m_vm && self->m_names.contains(name))
            self->m_vm->setCurrentGroupName(name);
    });
}

void ProxiesTabView::showGroup(int index)
{
    // Kept under the key the group was shown with: the profile may have changed since.
    if (!m_shownGroup.isEmpty())
        scrollPositions()[m_shownKey] = m_grid->position();
    // An out-of-range index still saves the old position but changes nothing else.
    if (index < 0 || index >= m_names.size())
        return;
    m_strip->setCurrentIndex(index);
    m_shownGroup = m_names[index];
    m_shownKey = m_vm->scrollKey(m_shownGroup);
    m_grid->setGroupRow(m_vm->model()->groupRow(m_shownGroup));
    const auto saved = scrollPositions().find(m_shownKey);
    // A group with no saved position opens at the top.
    m_grid->jumpTo(saved == scrollPositions().end() ? 0 : saved->second);
}

QCoro::Task<> ProxiesTabView::delayTestCurrentGroup()
{
    // The view model is held through a QPointer, and the test is skipped when it is gone.
    QPointer<ProxiesViewModel> vm = m_vm;
    if (vm)
        co_await vm->testCurrentGroup();
}

void ProxiesTabView::scrollToGroupSelected()
{
    const std::optional<QString> name = m_vm->currentGroupName();
    // Scrolls only when the current group is the one on screen.
    if (name && *name == m_shownGroup)
        m_grid->scrollToSelected();
}

void ProxiesTabView::showMoreMenu()
{
    QPointer<ProxiesTabView> self(this);
    // The builder holds this view through a QPointer and checks it before touching the tabs.
    showSheet(this, [self](QWidget *, SheetType type) -> QWidget * {
        auto *list = new QWidget;
        auto *column = new QVBoxLayout(list);
        column->setContentsMargins(16, 8, 16, 16);
        column->setSpacing(8);
        if (self) {
            const std::optional<QString> current = self->m_vm->currentGroupName();
            for (const QString &name : self->m_names) {
                auto *card =
                    new SettingTextCard(name, current && *current == name, [self, name, list] {
                        if (!self)
                            return;
                        // The index is found by name at press time, since the tabs may have
                        // changed while the sheet was open; a name no longer present does nothing.
                        const int index = int(self->m_names.indexOf(name));
                        if (index < 0)
                            return;
                        self->showGroup(index);
                        self->m_vm->setCurrentGroupName(name);
                        // The sheet is closed through the navigator found from the list widget,
                        // when there is one.
                        if (Navigator *navigator = Navigator::of(list))
                            navigator->pop();
                    });
                column->addWidget(card);
            }
        }
        column->addStretch(1);
        auto *scroll = new QScrollArea;
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidget(list);
        return new AdaptiveSheetScaffold(type, scroll, &AppLocalizations::proxyGroup);
    });
}

} // namespace ovra::ui
