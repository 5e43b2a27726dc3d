/*
 * Builds a row or column of checkable navigation buttons, one per item, each with the item's index
 * in the list as its id. The buttons are grouped exclusively, so at most one is checked at a time.
 * Clicks are passed on as selected(index), toggles restyle the affected buttons, and theme changes
 * restyle every button and refit the rail. In the vertical orientation, fitRail gives all buttons
 * one fixed width and reports a new rail width through railWidthChanged. setItems rebuilds
 * everything and restores the previously checked index when it is still in range.
 */
#include "ui/shell/navigation_destinations.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QPainter>

#include "common/enum_table.h"
#include "ui/shell/navigation_button.h"
#include "ui/shell/page_registry.h"
#include "ui/shell/shell_icons.h"
#include "ui/widgets/theme.h"

namespace ovra {
namespace {

// The rail's destinations leave a margin of 4 on each side.
constexpr int kRailMargin = 4;

} // namespace

NavigationDestinations::NavigationDestinations(Qt::Orientation orientation,
                                               const PageRegistry &pages, QWidget *parent)
    : QWidget(parent)
    , m_orientation(orientation)
    , m_pages(pages)
    , m_layout(new QBoxLayout(
          orientation == Qt::Vertical ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight, this))
    , m_group(new QButtonGroup(this))
    , m_railWidth(kRailWidth)
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    // The rail spaces its destinations 12 apart; the bar has no spacing, as its buttons split the
    // width through stretch.
    m_layout->setSpacing(orientation == Qt::Vertical ? 12 : 0);
    m_group->setExclusive(true);
    // idClicked comes only from a click, so setCurrentIndex, which only checks a button, never
    // emits selected.
    connect(m_group, &QButtonGroup::idClicked, this, &NavigationDestinations::selected);
    // idToggled fires for both the newly checked and the newly unchecked button, so both get their
    // label colour updated.
    connect(m_group, &QButtonGroup::idToggled, this, [this](int id, bool) {
        if (QToolButton *button = qobject_cast<QToolButton *>(this->button(id)))
            styleButton(button);
    });
    connect(&ui::theme(), &ui::Theme::changed, this, &NavigationDestinations::applyTheme);
}

QColor NavigationDestinations::labelColor(bool selected) const
{
    const ui::SchemeColors &colors = ui::theme().colors();
    // The rail draws every label in the on-surface colour; the bar takes the standard colours
    // of a navigation bar.
    if (m_orientation == Qt::Vertical)
        return colors.onSurface;
    // In the bar, only the selected destination uses on-surface; the others use
    // on-surface-variant.
    return selected ? colors.onSurface : colors.onSurfaceVariant;
}

QFont NavigationDestinations::labelFont() const
{
    return (m_orientation == Qt::Vertical ? ui::theme().labelLarge() : ui::theme().labelMedium())
        .font;
}

void NavigationDestinations::styleButton(QToolButton *button) const
{
    // Compared first: a blending theme calls this on every step.
    const QColor color = labelColor(button->isChecked());
    // Only a changed colour or font is set, so unchanged buttons are not repolished.
    if (button->palette().color(QPalette::ButtonText) != color) {
        QPalette palette = button->palette();
        palette.setColor(QPalette::ButtonText, color);
        palette.setColor(QPalette::WindowText, color);
        button->setPalette(palette);
    }
    const QFont font = labelFont();
    if (button->font() != font)
        button->setFont(font);
}

void NavigationDestinations::applyTheme()
{
    for (QToolButton *button : std::as_const(m_buttons))
        styleButton(button);
    // A new text scale changes the labels' widths.
    fitRail();
    // The icons read their colours when drawn.
    update();
}

void NavigationDestinations::fitRail()
{
    if (m_orientation != Qt::Vertical)
        return;
    // Every label shows whole: the destinations are as wide as the widest one.
    int width = kRailWidth - 2 * kRailMargin;
    // Label widths count only when labels show; otherwise every destination stays at the minimum.
    if (m_showLabels) {
        for (const NavigationButton *button : std::as_const(m_buttons))
            width = std::max(width, button->labelWidth());
    }
    for (NavigationButton *button : std::as_const(m_buttons)) {
        if (button->minimumWidth() != width || button->maximumWidth() != width)
            button->setFixedWidth(width);
    }
    const int railWidth = width + 2 * kRailMargin;
    // m_railWidth starts at kRailWidth, so a fit that finds no wider label emits nothing.
    if (railWidth != m_railWidth) {
        m_railWidth = railWidth;
        emit railWidthChanged(railWidth);
    }
}

int NavigationDestinations::railWidth() const
{
    return m_railWidth;
}

void NavigationDestinations::paintEvent(QPaintEvent *)
{
    // The bottom bar has its own surface; the rail lies on the side bar's.
    if (m_orientation == Qt::Horizontal)
        QPainter(this).fillRect(rect(), ui::theme().colors().surfaceContainer);
}

void NavigationDestinations::setItems(const QList<NavigationItem> &items, bool showLabels)
{
    // Read before the buttons are deleted; it is -1 when none is checked, which setCurrentIndex
    // then ignores.
    const int current = currentIndex();
    for (QToolButton *button : std::as_const(m_buttons)) {
        // Each button leaves the group before it is deleted.
        m_group->removeButton(button);
        delete button;
    }
    m_buttons.clear();
    m_showLabels = showLabels;
    // Clears the layout items that remain, such as the rail's trailing stretch, so a rebuild does
    // not pile them up.
    while (m_layout->count() > 0)
        delete m_layout->takeAt(0);
    // The icon colour is picked per state when drawn: checked icons take on-secondary-container,
    // others on-surface-variant, read from the current theme, so applyTheme needs only update().
    const IconColor iconColor = [](QIcon::State state) {
        const ui::SchemeColors &colors = ui::theme().colors();
        return state == QIcon::On ? colors.onSecondaryContainer : colors.onSurfaceVariant;
    };
    for (int i = 0; i < items.size(); ++i) {
        auto *button = new NavigationButton(this);
        const PageLabel label = items[i].label;
        button->setObjectName(QString::fromStdString(enumName(label)));
        button->setCheckable(true);
        button->setAutoRaise(true);
        button->setIcon(shellIcon(m_pages.icon(label), iconColor));
        button->setIconSize(QSize(24, 24));
        // A tool button takes "&" as a shortcut mark ("Refer & Earn").
        const QString title = m_pages.title(label);
        button->setText(mnemonicSafe(title));
        button->setToolTip(title);
        button->setToolButtonStyle(showLabels ? Qt::ToolButtonTextUnderIcon
                                              : Qt::ToolButtonIconOnly);
        if (m_orientation == Qt::Horizontal) {
            // Labels are cut to the button's share of the bar.
            button->setCompressible(true);
            button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        } else {
            // Rail destinations are at least 56 tall with labels and 40 without.
            button->setMinimumHeight(showLabels ? 56 : 40);
        }
        styleButton(button);
        // The id is the item's index, so selected, setCurrentIndex and button all use the same
        // numbering.
        m_group->addButton(button, i);
        m_buttons << button;
        // In the bar every button takes stretch 1, an equal share; in the rail each is centred
        // across its column.
        m_layout->addWidget(button, m_orientation == Qt::Horizontal ? 1 : 0,
                            m_orientation == Qt::Vertical ? Qt::AlignHCenter : Qt::Alignment());
    }
    // The trailing stretch keeps the rail's destinations packed at the top.
    if (m_orientation == Qt::Vertical)
        m_layout->addStretch(1);
    fitRail();
    setCurrentIndex(current);
}

void NavigationDestinations::setCurrentIndex(int index)
{
    // An index out of range, -1 included, checks nothing, and the freshly built buttons start
    // unchecked.
    if (index >= 0 && index < m_buttons.size())
        m_buttons[index]->setChecked(true);
}

int NavigationDestinations::currentIndex() const
{
    // QButtonGroup returns -1 when no button is checked.
    return m_group->checkedId();
}

int NavigationDestinations::count() const
{
    return int(m_buttons.size());
}

QAbstractButton *NavigationDestinations::button(int index) const
{
    return index >= 0 && index < m_buttons.size() ? m_buttons[index] : nullptr;
}

} // namespace ovra
