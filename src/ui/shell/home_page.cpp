#include "ui/shell/home_page.h"

#include <cmath>

#include <QButtonGroup>
#include <QGraphicsDropShadowEffect>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStyleOptionToolButton>
#include <QStylePainter>
#include <QTimer>
#include <QToolButton>
#include <QVariantAnimation>
#include <QVBoxLayout>

#include "app/app_controller.h"
#include "app/global_state.h"
#include "common/async.h"
#include "common/timing.h"
#include "state/derived_groups.h"
#include "state/app_state_record.h"
#include "state/navigation.h"
#include "ui/widgets/scaffold_navigator.h"
#include "ui/widgets/theme.h"
#include "ui/shell/page_registry.h"
#include "ui/shell/shell_actions.h"
#include "ui/shell/shell_icons.h"

namespace ovra {
namespace {

constexpr int kBarHeight = 80;
// The rail's minimum width; its destinations leave a margin of 4 on each side.
constexpr int kRailWidth = 80;
constexpr int kRailMargin = 4;
// Room beside a label inside its destination.
constexpr int kLabelPadding = 4;

ShellIcon iconOf(PageLabel label)
{
    switch (label) {
    case PageLabel::dashboard:
        return ShellIcon::dashboard;
    case PageLabel::proxies:
        return ShellIcon::article;
    case PageLabel::purchase:
        return ShellIcon::giftCard;
    case PageLabel::referer:
        return ShellIcon::yuan;
    case PageLabel::userInfo:
        return ShellIcon::people;
    case PageLabel::tools:
    case PageLabel::profiles:
        return ShellIcon::settings;
    }
    return ShellIcon::dashboard;
}

// The application's icon on a rounded square.
class AppIcon : public QWidget
{
public:
    explicit AppIcon(QWidget *parent)
        : QWidget(parent)
        , m_icon(QStringLiteral(":/ovra/icon.png"))
    {
        setFixedSize(34 + 16, 34 + 16);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath square;
        square.addRoundedRect(rect(), 14, 14);
        const ui::SchemeColors &colors = ui::theme().colors();
        painter.fillPath(square, colors.surfaceContainerHighest);
        const QRect inner = rect().adjusted(8, 8, -8, -8);
        if (!m_icon.isNull()) {
            painter.drawPixmap(inner, m_icon);
        } else {
            QFont font = painter.font();
            font.setBold(true);
            font.setPixelSize(22);
            painter.setFont(font);
            painter.setPen(colors.primary);
            painter.drawText(inner, Qt::AlignCenter, QStringLiteral("O"));
        }
    }

private:
    QPixmap m_icon;
};

// A plain area in one of the scheme's colours; theme changes (blended by the theme itself)
// only repaint it.
class SchemeSurface : public QWidget
{
public:
    explicit SchemeSurface(QColor ui::SchemeColors::*role, QWidget *parent = nullptr)
        : QWidget(parent)
        , m_role(role)
    {
        connect(&ui::theme(), &ui::Theme::changed, this, [this] { update(); });
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter(this).fillRect(rect(), ui::theme().colors().*m_role);
    }

private:
    QColor ui::SchemeColors::*m_role;
};

// Pictures of the old and the new page sliding across the page area. Pointer input passes
// through to the real new page underneath, which is already current.
class PageSlide : public QWidget
{
public:
    PageSlide(const QPixmap &from, const QPixmap &to, int direction, QWidget *parent)
        : QWidget(parent)
        , m_from(from)
        , m_to(to)
        , m_direction(direction)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

    void setProgress(double progress)
    {
        m_progress = progress;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), palette().color(QPalette::Window));
        const int shift = int(std::lround(m_progress * width()));
        painter.drawPixmap(QPoint(-m_direction * shift, 0), m_from);
        painter.drawPixmap(QPoint(m_direction * (width() - shift), 0), m_to);
    }

private:
    QPixmap m_from;
    QPixmap m_to;
    int m_direction;
    double m_progress = 0.0;
};

} // namespace

QString mnemonicSafe(QString text)
{
    return text.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

NavigationButton::NavigationButton(QWidget *parent)
    : QToolButton(parent)
{
}

void NavigationButton::setCompressible(bool compressible)
{
    m_compressible = compressible;
    updateGeometry();
}

int NavigationButton::labelMargin() const
{
    // The style draws the label inside the button's frame.
    return style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this) + kLabelPadding;
}

QString NavigationButton::label() const
{
    // The text marks a literal "&" as "&&" (see mnemonicSafe).
    return text().replace(QStringLiteral("&&"), QStringLiteral("&"));
}

QString NavigationButton::shownText() const
{
    return fontMetrics().elidedText(label(), Qt::ElideRight, width() - 2 * labelMargin());
}

int NavigationButton::labelWidth() const
{
    return fontMetrics().horizontalAdvance(label()) + 2 * labelMargin() + 1;
}

QSize NavigationButton::sizeHint() const
{
    QSize size = QToolButton::sizeHint();
    // Destinations of a bar share its width equally, whatever their labels.
    if (m_compressible)
        size.setWidth(iconSize().width() + 2 * labelMargin());
    return size;
}

QSize NavigationButton::minimumSizeHint() const
{
    return m_compressible ? sizeHint() : QToolButton::minimumSizeHint();
}

void NavigationButton::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    QStyleOptionToolButton option;
    initStyleOption(&option);
    if (toolButtonStyle() != Qt::ToolButtonIconOnly)
        option.text = mnemonicSafe(shownText());
    painter.drawComplexControl(QStyle::CC_ToolButton, option);
}

NavigationDestinations::NavigationDestinations(Qt::Orientation orientation, QWidget *parent)
    : QWidget(parent)
    , m_orientation(orientation)
    , m_layout(new QBoxLayout(
          orientation == Qt::Vertical ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight, this))
    , m_group(new QButtonGroup(this))
    , m_railWidth(kRailWidth)
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(orientation == Qt::Vertical ? 12 : 0);
    m_group->setExclusive(true);
    connect(m_group, &QButtonGroup::idClicked, this, &NavigationDestinations::selected);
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
    if (m_showLabels) {
        for (const NavigationButton *button : std::as_const(m_buttons))
            width = std::max(width, button->labelWidth());
    }
    for (NavigationButton *button : std::as_const(m_buttons)) {
        if (button->minimumWidth() != width || button->maximumWidth() != width)
            button->setFixedWidth(width);
    }
    const int railWidth = width + 2 * kRailMargin;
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
    const int current = currentIndex();
    for (QToolButton *button : std::as_const(m_buttons)) {
        m_group->removeButton(button);
        delete button;
    }
    m_buttons.clear();
    m_showLabels = showLabels;
    while (m_layout->count() > 0)
        delete m_layout->takeAt(0);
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
        button->setIcon(shellIcon(iconOf(label), iconColor));
        button->setIconSize(QSize(24, 24));
        // A tool button takes "&" as a shortcut mark ("Refer & Earn").
        button->setText(mnemonicSafe(pageTitle(label)));
        button->setToolTip(pageTitle(label));
        button->setToolButtonStyle(showLabels ? Qt::ToolButtonTextUnderIcon
                                              : Qt::ToolButtonIconOnly);
        if (m_orientation == Qt::Horizontal) {
            // Labels are cut to the button's share of the bar.
            button->setCompressible(true);
            button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        } else {
            button->setMinimumHeight(showLabels ? 56 : 40);
        }
        styleButton(button);
        m_group->addButton(button, i);
        m_buttons << button;
        m_layout->addWidget(button, m_orientation == Qt::Horizontal ? 1 : 0,
                            m_orientation == Qt::Vertical ? Qt::AlignHCenter : Qt::Alignment());
    }
    if (m_orientation == Qt::Vertical)
        m_layout->addStretch(1);
    fitRail();
    setCurrentIndex(current);
}

void NavigationDestinations::setCurrentIndex(int index)
{
    if (index >= 0 && index < m_buttons.size())
        m_buttons[index]->setChecked(true);
}

int NavigationDestinations::currentIndex() const
{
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

HomePage::HomePage(GlobalState &state, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
    , m_sideBar(new SchemeSurface(&ui::SchemeColors::surfaceContainer, this))
    , m_rail(new NavigationDestinations(Qt::Vertical))
    , m_menuButton(new QToolButton(m_sideBar))
    , m_busy(new QProgressBar(m_sideBar))
    , m_pages(new QStackedWidget(this))
    , m_bar(new NavigationDestinations(Qt::Horizontal, this))
{
    setFocusPolicy(Qt::StrongFocus);
    // Side bar: icon, scrollable rail without a scrollbar, menu button.
    m_sideBar->setObjectName(QStringLiteral("sideBar"));
    m_sideBar->setFixedWidth(kRailWidth);
    auto *side = new QVBoxLayout(m_sideBar);
    side->setContentsMargins(0, 10, 0, 16);
    side->setSpacing(0);
    side->addWidget(new AppIcon(m_sideBar), 0, Qt::AlignHCenter);
    side->addSpacing(12);
    auto *scroll = new QScrollArea(m_sideBar);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidgetResizable(true);
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setWidget(m_rail);
    // The rail is transparent over the side bar; setWidget turned its background on.
    m_rail->setAutoFillBackground(false);
    side->addWidget(scroll, 1);
    side->addSpacing(16);
    m_menuButton->setObjectName(QStringLiteral("menu"));
    m_menuButton->setAutoRaise(true);
    m_menuButton->setIcon(shellIcon(
        ShellIcon::menu, [](QIcon::State) { return ui::theme().colors().onSurfaceVariant; }));
    connect(&ui::theme(), &ui::Theme::changed, m_menuButton, qOverload<>(&QWidget::update));
    m_menuButton->setIconSize(QSize(24, 24));
    side->addWidget(m_menuButton, 0, Qt::AlignHCenter);
    // The busy state on the rail: a thin vertical bar over the side bar's top right.
    m_busy->setOrientation(Qt::Vertical);
    m_busy->setRange(0, 0);
    m_busy->setTextVisible(false);
    m_busy->setFixedWidth(3);
    m_busy->hide();

    m_bar->setFixedHeight(kBarHeight);
    // Elevation 3.
    auto *shadow = new QGraphicsDropShadowEffect(m_bar);
    shadow->setBlurRadius(6);
    shadow->setOffset(0, 1);
    shadow->setColor(QColor(0, 0, 0, 60));
    m_bar->setGraphicsEffect(shadow);

    auto *content = new QVBoxLayout;
    content->setContentsMargins(0, 0, 0, 0);
    content->setSpacing(0);
    content->addWidget(m_pages, 1);
    content->addWidget(m_bar);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(m_sideBar);
    row->addLayout(content, 1);

    const auto select = [this](int index) {
        if (index >= 0 && index < m_navigation.navigationItems.size())
            shell::toPage(m_state, m_navigation.navigationItems[index].label);
    };
    connect(m_rail, &NavigationDestinations::railWidthChanged, this, [this](int width) {
        m_sideBar->setFixedWidth(width);
        placeBusyBar();
        updateSideBarWidth();
    });
    connect(m_rail, &NavigationDestinations::selected, this, select);
    connect(m_bar, &NavigationDestinations::selected, this, select);
    connect(m_menuButton, &QToolButton::clicked, this, [this] {
        m_state.config.appSetting.showLabel = !m_state.config.appSetting.showLabel;
        m_state.notifyChanged();
    });
    connect(&state, &GlobalState::changed, this, &HomePage::refresh);
    refresh();
}

HomePage::~HomePage() = default;

double HomePage::viewWidth() const
{
    const double reported = m_state.appState.viewSize.width();
    return reported > 0 ? reported : double(width());
}

bool HomePage::isMobileLayout() const
{
    return m_mobile;
}

NavigationState HomePage::computeNavigation() const
{
    const GlobalState &s = m_state;
    const bool hasShownGroups =
        !currentGroupsState(s.config.patchClashConfig.mode, s.appState.groups).value.isEmpty();
    const NavigationItemsState items = navigationItemsState(
        s.appState.isInit, !s.config.profiles.isEmpty(), hasShownGroups, s.isLoggedIn);
    const double width = viewWidth();
    return ovra::navigationState(shell::currentPageLabel(s),
                                 currentNavigationItemsState(width, items), viewModeForWidth(width),
                                 s.config.appSetting.locale);
}

void HomePage::refresh()
{
    const NavigationState next = computeNavigation();
    const bool mobile = next.viewMode == ViewMode::mobile;
    const bool showLabels = m_state.config.appSetting.showLabel;
    const bool labelsChanged =
        m_rail->count() > 0 && (m_rail->button(0)->property("labels").toBool() != showLabels);
    if (!m_built || !(next == m_navigation) || labelsChanged) {
        const bool wasMobile = m_built && m_mobile;
        const bool itemsChanged = !m_built ||
                                  next.navigationItems != m_navigation.navigationItems ||
                                  next.locale != m_navigation.locale || labelsChanged;
        m_navigation = next;
        m_built = true;
        if (itemsChanged) {
            m_rail->setItems(next.navigationItems, showLabels);
            m_bar->setItems(next.navigationItems, true);
            for (int i = 0; i < m_rail->count(); ++i)
                m_rail->button(i)->setProperty("labels", showLabels);
            // Pages whose entry went away are dropped.
            for (auto it = m_pageViews.begin(); it != m_pageViews.end();) {
                const PageLabel label = it->first;
                const bool present = std::any_of(
                    next.navigationItems.begin(), next.navigationItems.end(),
                    [label](const NavigationItem &item) { return item.label == label; });
                ++it;
                if (!present && m_shown != label)
                    dropPage(label);
            }
        }
        m_rail->setCurrentIndex(int(next.currentIndex));
        m_bar->setCurrentIndex(int(next.currentIndex));
        if (mobile != m_mobile) {
            // The paged view moves to another place in the layout: its pages are made again.
            std::vector<PageLabel> labels;
            for (const auto &[label, slot] : m_pageViews)
                labels.push_back(label);
            for (PageLabel label : labels)
                dropPage(label);
            m_shown.reset();
        }
        m_mobile = mobile;
        m_sideBar->setVisible(!mobile);
        m_bar->setVisible(mobile);
        // A page whose entry is not among the items keeps the view where it was; a paged view
        // made anew, which has nothing where it was, starts at the first item.
        const PageLabel page = next.pageLabel;
        if (std::any_of(next.navigationItems.begin(), next.navigationItems.end(),
                        [page](const NavigationItem &item) { return item.label == page; })) {
            // Only a change of page slides, in the mobile view and when the setting allows it;
            // other rebuilds jump.
            showPage(page, mobile && wasMobile && !itemsChanged &&
                               m_state.config.appSetting.isAnimateToPage);
        } else if (!m_shown && !next.navigationItems.isEmpty()) {
            showPage(next.navigationItems.first().label);
        }
    }
    m_busy->setVisible(m_state.appState.loading && !mobile);
    placeBusyBar();
    updateSideBarWidth();
}

void HomePage::placeBusyBar()
{
    if (m_busy->isVisible()) {
        m_busy->setGeometry(m_sideBar->width() - 3, 0, 3, m_sideBar->height());
        m_busy->raise();
    }
}

void HomePage::showPage(PageLabel label, bool animate)
{
    if (m_shown == label && pageView(label))
        return;
    const std::optional<PageLabel> previous = m_shown;
    QWidget *old = m_pages->currentWidget();
    animate = animate && previous && old && isVisible();
    QPixmap from;
    if (animate)
        from = old->grab();
    PageSlot &slot = m_pageViews[label];
    if (!slot.holder) {
        slot.page = buildPage(label);
        if (m_mobile) {
            // Pages pushed from it cover the whole window.
            slot.holder = slot.page;
        } else {
            // Pages pushed from it stay in the page area beside the rail.
            auto *navigator = new ui::Navigator;
            navigator->push(new ui::PageRoute(slot.page));
            slot.holder = navigator;
        }
        slot.holder->setProperty("pageLabel", QString::fromStdString(enumName(label)));
        m_pages->addWidget(slot.holder);
    }
    m_pages->setCurrentWidget(slot.holder);
    m_shown = label;
    if (animate) {
        int oldIndex = -1;
        int newIndex = -1;
        for (int i = 0; i < m_navigation.navigationItems.size(); ++i) {
            if (m_navigation.navigationItems[i].label == *previous)
                oldIndex = i;
            if (m_navigation.navigationItems[i].label == label && newIndex < 0)
                newIndex = i;
        }
        slot.holder->setGeometry(m_pages->contentsRect());
        slidePages(from, slot.holder->grab(), newIndex >= oldIndex ? 1 : -1);
    }
    if (previous && *previous != label) {
        // Pages that are not kept are built anew when they come back; pages whose entry went
        // away while shown go now.
        bool keep = false;
        bool present = false;
        for (const NavigationItem &item : m_navigation.navigationItems) {
            if (item.label == *previous) {
                present = true;
                keep = item.keep;
            }
        }
        if (!keep || !present)
            dropPage(*previous);
    }
}

void HomePage::slidePages(const QPixmap &from, const QPixmap &to, int direction)
{
    // A slide still running ends at once: the pictures start from what is current now.
    if (m_slideAnimation)
        m_slideAnimation->stop();
    delete m_slide;
    auto *slide = new PageSlide(from, to, direction, m_pages);
    slide->setObjectName(QStringLiteral("pageSlide"));
    slide->setGeometry(m_pages->contentsRect());
    slide->show();
    slide->raise();
    m_slide = slide;
    auto *animation = new QVariantAnimation(slide);
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    animation->setDuration(timing::kHomePageSlide.ms());
    animation->setEasingCurve(QEasingCurve::OutCubic);
    connect(animation, &QVariantAnimation::valueChanged, slide,
            [slide](const QVariant &value) { slide->setProgress(value.toDouble()); });
    // Stopped or finished, the pictures go and the real page shows as laid out.
    connect(animation, &QVariantAnimation::stateChanged, slide,
            [slide](QAbstractAnimation::State state) {
                if (state == QAbstractAnimation::Stopped)
                    slide->deleteLater();
            });
    m_slideAnimation = animation;
    animation->start();
}

bool HomePage::isPageSliding() const
{
    return m_slideAnimation && m_slideAnimation->state() == QAbstractAnimation::Running;
}

void HomePage::dropPage(PageLabel label)
{
    auto it = m_pageViews.find(label);
    if (it == m_pageViews.end())
        return;
    if (QWidget *holder = it->second.holder) {
        m_pages->removeWidget(holder);
        holder->hide();
        holder->deleteLater();
    }
    m_pageViews.erase(it);
}

QWidget *HomePage::pageView(PageLabel label) const
{
    auto it = m_pageViews.find(label);
    return it == m_pageViews.end() ? nullptr : it->second.page.data();
}

QWidget *HomePage::currentPageView() const
{
    return m_shown ? pageView(*m_shown) : nullptr;
}

ui::Navigator *HomePage::pageNavigator(PageLabel label) const
{
    auto it = m_pageViews.find(label);
    return it == m_pageViews.end() ? nullptr : qobject_cast<ui::Navigator *>(it->second.holder);
}

void HomePage::handleBack()
{
    // Start from the current page's view, or from the home page when it has none.
    QWidget *start = pageView(shell::currentPageLabel(m_state));
    ui::Navigator *navigator = ui::Navigator::of(start ? start : this);
    if (navigator && navigator->canPop()) {
        navigator->maybePop();
        return;
    }
    if (AppController *controller = m_state.appController())
        runDetached(controller->handleBackOrExit(), QStringLiteral("handleBackOrExit"));
}

void HomePage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    refresh();
}

void HomePage::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Back) {
        handleBack();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void HomePage::updateSideBarWidth()
{
    if (m_sideWidthPending)
        return;
    m_sideWidthPending = true;
    // Written after layout, never during it.
    QTimer::singleShot(0, this, [this] {
        m_sideWidthPending = false;
        // The content's share, as laid out now.
        if (layout())
            layout()->activate();
        const double side = m_mobile ? 0.0 : double(m_sideBar->width());
        if (m_state.appState.sideWidth == side)
            return;
        m_state.appState.sideWidth = side;
        m_state.notifyChanged();
    });
}

} // namespace ovra
