#include "ui/shell/home_page.h"

#include <algorithm>

#include <QApplication>
#include <QGraphicsDropShadowEffect>
#include <QGridLayout>
#include <QKeyEvent>
#include <QProgressBar>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVariantAnimation>
#include <QVBoxLayout>

#include "common/enum_table.h"
#include "common/timing.h"
#include "ui/shell/app_icon.h"
#include "ui/shell/page_slide.h"
#include "ui/shell/scheme_surface.h"
#include "ui/shell/shell_icons.h"
#include "ui/widgets/scaffold_navigator.h"
#include "ui/widgets/theme.h"
#include "viewmodel/home/home_view_model.h"

namespace ovra {
namespace {

constexpr int kBarHeight = 80;

} // namespace

HomePage::HomePage(const PageContext &context, QWidget *parent)
    : QWidget(parent)
    , m_pages(context.registry)
    , m_model(new HomeViewModel(context.state, this))
    , m_sideBar(new SchemeSurface(&ui::SchemeColors::surfaceContainer, this))
    , m_rail(new NavigationDestinations(Qt::Vertical, context.registry))
    , m_menuButton(new QToolButton(m_sideBar))
    , m_busy(new QProgressBar(m_sideBar))
    , m_stack(new QWidget(this))
    , m_bar(new NavigationDestinations(Qt::Horizontal, context.registry, this))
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
    m_menuButton->setIconSize(QSize(24, 24));
    side->addWidget(m_menuButton, 0, Qt::AlignHCenter);
    // The busy state on the rail: a thin vertical bar over the side bar's top right.
    m_busy->setOrientation(Qt::Vertical);
    m_busy->setRange(0, 0);
    m_busy->setTextVisible(false);
    m_busy->setFixedWidth(3);
    m_busy->hide();

    // The paged view: every page fills it, only the current one shows.
    m_stackLayout = new QGridLayout(m_stack);
    m_stackLayout->setContentsMargins(0, 0, 0, 0);
    m_stackLayout->setSpacing(0);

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
    content->addWidget(m_stack, 1);
    content->addWidget(m_bar);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(m_sideBar);
    row->addLayout(content, 1);

    const auto select = [this](int index) {
        if (index >= 0 && index < m_navigation.navigationItems.size())
            m_model->selectPage(m_navigation.navigationItems[index].label);
    };
    connect(m_rail, &NavigationDestinations::railWidthChanged, this, [this](int width) {
        m_sideBar->setFixedWidth(width);
        placeBusyBar();
        updateSideBarWidth();
    });
    connect(m_rail, &NavigationDestinations::selected, this, select);
    connect(m_bar, &NavigationDestinations::selected, this, select);
    // Until a view size is reported, the layout follows this widget's width.
    m_model->setFallbackWidth(double(width()));
    connect(m_menuButton, &QToolButton::clicked, m_model, &HomeViewModel::toggleLabels);
    connect(m_model, &HomeViewModel::navigationChanged, this, &HomePage::refresh);
    connect(m_model, &HomeViewModel::showLabelsChanged, this, &HomePage::refresh);
    connect(m_model, &HomeViewModel::loadingChanged, this, &HomePage::refresh);
    refresh();
}

HomePage::~HomePage() = default;

double HomePage::viewWidth() const
{
    return m_model->viewWidth();
}

bool HomePage::isMobileLayout() const
{
    return m_mobile;
}

void HomePage::refresh()
{
    const NavigationState next = m_model->navigation();
    const bool mobile = next.viewMode == ViewMode::mobile;
    const bool showLabels = m_model->showLabels();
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
                               m_model->animateToPage());
        } else if (!m_shown && !next.navigationItems.isEmpty()) {
            showPage(next.navigationItems.first().label);
        }
    }
    m_busy->setVisible(m_model->loading() && !mobile);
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
    QWidget *old = m_current;
    animate = animate && previous && old && isVisible();
    QPixmap from;
    if (animate)
        from = old->grab();
    PageSlot &slot = m_pageViews[label];
    if (!slot.holder) {
        slot.page = m_pages.build(label);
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
        slot.holder->hide();
        m_stackLayout->addWidget(slot.holder, 0, 0);
    }
    setCurrentHolder(slot.holder);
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
        slot.holder->setGeometry(m_stack->contentsRect());
        slidePages(from, slot.holder->grab(), newIndex >= oldIndex ? 1 : -1);
    }
    if (previous && *previous != label) {
        // Pages that are not kept are built anew when they come back; pages whose entry went
        // away while shown go now.
        const PageLabel left = *previous;
        const bool present =
            std::any_of(m_navigation.navigationItems.begin(), m_navigation.navigationItems.end(),
                        [left](const NavigationItem &item) { return item.label == left; });
        if (!m_pages.keepAlive(left) || !present)
            dropPage(*previous);
    }
}

void HomePage::setCurrentHolder(QWidget *holder)
{
    // Shown and hidden directly, not through a stacked layout: that turns the paged view's
    // updates off while it switches and back on only when this page's own are on. Qt holds this
    // page's updates back (without telling its children) while it hands over a size still
    // pending, which a picture of the window taken before it first shows does; a switch made
    // then, as the first size turns the layout to the bar, would leave the paged view undrawn
    // for good.
    QWidget *old = m_current;
    if (old == holder)
        return;
    QWidget *focus = QApplication::focusWidget();
    const bool focusWasOnOld = old && focus && old->isAncestorOf(focus);
    m_current = holder;
    if (old)
        old->hide();
    holder->raise();
    holder->show();
    if (focusWasOnOld)
        holder->setFocus();
}

void HomePage::slidePages(const QPixmap &from, const QPixmap &to, int direction)
{
    // A slide still running ends at once: the pictures start from what is current now.
    if (m_slideAnimation)
        m_slideAnimation->stop();
    delete m_slide;
    auto *slide = new PageSlide(from, to, direction, m_stack);
    slide->setObjectName(QStringLiteral("pageSlide"));
    slide->setGeometry(m_stack->contentsRect());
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
        if (m_current == holder)
            m_current = nullptr;
        m_stackLayout->removeWidget(holder);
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
    QWidget *start = pageView(m_model->currentPage());
    ui::Navigator *navigator = ui::Navigator::of(start ? start : this);
    if (navigator && navigator->canPop()) {
        navigator->maybePop();
        return;
    }
    m_model->backOrExit();
}

void HomePage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_model->setFallbackWidth(double(width()));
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
        m_model->setSideWidth(m_mobile ? 0.0 : double(m_sideBar->width()));
    });
}

} // namespace ovra
