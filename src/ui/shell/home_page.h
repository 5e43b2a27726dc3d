#pragma once

#include <map>
#include <optional>

#include <QPointer>
#include <QWidget>

#include "state/view_state.h"
#include "ui/shell/navigation_button.h"
#include "ui/shell/navigation_destinations.h"
#include "ui/shell/page_registry.h"

class QProgressBar;
class QGridLayout;
class QToolButton;
class QVariantAnimation;

namespace ovra {

class HomeViewModel;
namespace ui {
class Navigator;
}

// The first page of the window: one main page at a time, with the side rail above a view width
// of 600 and the bottom bar up to it. Follows the current-page state; owns the back behaviour.
class HomePage : public QWidget
{
    Q_OBJECT

public:
    // The pages come from the registry; what the page shows comes from its view model.
    explicit HomePage(const PageContext &context, QWidget *parent = nullptr);
    ~HomePage() override;

    const NavigationState &navigationState() const { return m_navigation; }
    HomeViewModel *viewModel() const { return m_model; }
    bool isMobileLayout() const;

    NavigationDestinations *rail() const { return m_rail; }
    NavigationDestinations *bar() const { return m_bar; }
    QWidget *sideBar() const { return m_sideBar; }
    QToolButton *menuButton() const { return m_menuButton; }
    QProgressBar *busyBar() const { return m_busy; }

    // The view of a main page (none when it is not built); the page shown now.
    QWidget *pageView(PageLabel label) const;
    QWidget *currentPageView() const;
    // True while the mobile view slides from one page to another.
    bool isPageSliding() const;
    // The navigator of that page's area: laptop and desktop views only.
    ui::Navigator *pageNavigator(PageLabel label) const;

    // A back request: pops a page pushed inside the current page, else the controller's
    // back-or-exit.
    void handleBack();

    // The view width the layout follows: the reported view size, else this widget's width.
    double viewWidth() const;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void refresh();
    void showPage(PageLabel label, bool animate = false);
    void setCurrentHolder(QWidget *holder);
    void slidePages(const QPixmap &from, const QPixmap &to, int direction);
    void dropPage(PageLabel label);
    void updateSideBarWidth();
    void placeBusyBar();

    PageRegistry &m_pages;
    HomeViewModel *m_model;
    NavigationState m_navigation;
    bool m_built = false;
    bool m_mobile = false;
    QWidget *m_sideBar;
    NavigationDestinations *m_rail;
    QToolButton *m_menuButton;
    QProgressBar *m_busy;
    QWidget *m_stack;
    QGridLayout *m_stackLayout;
    // The holder shown in the paged view.
    QPointer<QWidget> m_current;
    NavigationDestinations *m_bar;
    struct PageSlot
    {
        QPointer<QWidget> page;
        // What sits in the paged view: the page's own navigator, or the page itself (mobile).
        QPointer<QWidget> holder;
    };
    std::map<PageLabel, PageSlot> m_pageViews;
    std::optional<PageLabel> m_shown;
    bool m_sideWidthPending = false;
    QPointer<QWidget> m_slide;
    QPointer<QVariantAnimation> m_slideAnimation;
};

} // namespace ovra
