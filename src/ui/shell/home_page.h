#pragma once

#include <map>
#include <memory>

#include <QPointer>
#include <QToolButton>
#include <QWidget>

#include "state/view_state.h"

class QAbstractButton;
class QButtonGroup;
class QBoxLayout;
class QProgressBar;
class QScrollArea;
class QStackedWidget;
class QVariantAnimation;

namespace ovra {

class GlobalState;
namespace ui {
class Navigator;
}

// A text for a widget that takes "&" as a shortcut mark (tool buttons, menus): every "&" shows
// as itself.
QString mnemonicSafe(QString text);

// A navigation destination: icon and label. A label too wide for the button is cut with an
// ellipsis when drawn; a compressible button asks for no more width than its icon needs.
class NavigationButton : public QToolButton
{
    Q_OBJECT

public:
    explicit NavigationButton(QWidget *parent = nullptr);

    void setCompressible(bool compressible);
    // The label as drawn at the button's width.
    QString shownText() const;
    // The width at which the whole label shows.
    int labelWidth() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int labelMargin() const;
    // The label as written, without the mnemonic escape.
    QString label() const;

    bool m_compressible = false;
};

// The row or column of navigation destinations: the side rail (vertical), its labels in the
// label-large style and the on-surface colour, or the bottom bar on the surface-container colour
// with the standard colours of a navigation bar. Colours follow the theme.
class NavigationDestinations : public QWidget
{
    Q_OBJECT

public:
    NavigationDestinations(Qt::Orientation orientation, QWidget *parent = nullptr);

    void setItems(const QList<NavigationItem> &items, bool showLabels);
    void setCurrentIndex(int index);
    int currentIndex() const;
    int count() const;
    QAbstractButton *button(int index) const;
    // The side rail's width: its widest destination, at least the rail's minimum.
    int railWidth() const;

signals:
    void selected(int index);
    void railWidthChanged(int width);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor labelColor(bool selected) const;
    QFont labelFont() const;
    void styleButton(QToolButton *button) const;
    void applyTheme();
    // Sizes the rail's destinations to the widest label shown.
    void fitRail();

    Qt::Orientation m_orientation;
    QBoxLayout *m_layout;
    QButtonGroup *m_group;
    QList<NavigationButton *> m_buttons;
    bool m_showLabels = false;
    int m_railWidth;
};

// The first page of the window: one main page at a time, with the side rail above a view width
// of 600 and the bottom bar up to it. Follows the current-page state; owns the back behaviour.
class HomePage : public QWidget
{
    Q_OBJECT

public:
    HomePage(GlobalState &state, QWidget *parent = nullptr);
    ~HomePage() override;

    const NavigationState &navigationState() const { return m_navigation; }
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
    NavigationState computeNavigation() const;
    void refresh();
    void showPage(PageLabel label, bool animate = false);
    void slidePages(const QPixmap &from, const QPixmap &to, int direction);
    void dropPage(PageLabel label);
    void updateSideBarWidth();
    void placeBusyBar();

    GlobalState &m_state;
    NavigationState m_navigation;
    bool m_built = false;
    bool m_mobile = false;
    QWidget *m_sideBar;
    NavigationDestinations *m_rail;
    QToolButton *m_menuButton;
    QProgressBar *m_busy;
    QStackedWidget *m_pages;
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
