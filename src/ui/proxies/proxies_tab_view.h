#pragma once

#include <memory>

#include <QFont>
#include <QHash>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <qcoro/qcorotask.h>

class QStackedLayout;
class QVariantAnimation;

namespace ovra {
class ProxiesViewModel;
}

namespace ovra::ui {

class NullStatus;
class ProxyGroupView;
class ElidedTextCache;

// The strip of group tabs: one tab per shown group, scrolled sideways when wider than the view,
// with a more button over its right end while it overflows.
class GroupTabStrip : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kMoreButton = -2;

    explicit GroupTabStrip(QWidget *parent = nullptr);
    ~GroupTabStrip() override;

    void setTabs(const QStringList &names, int current);
    QStringList tabs() const { return m_names; }
    int currentIndex() const { return m_current; }
    // Selects the tab and scrolls it into view.
    void setCurrentIndex(int index);
    bool hasMoreButton() const { return m_overflow; }
    QRectF tabRect(int index) const;
    QRectF moreButtonRect() const;
    // What a click on the tab (or on the more button, kMoreButton) does.
    void pressTab(int index);
    void setMobile(bool mobile);
    // While the strip overflows, its more button is a keyboard stop of its own after the tabs
    // (Tab moves there, Enter or Space opens the list of groups, Left goes back to the tabs).
    bool isMoreFocused() const;

    QSize sizeHint() const override;

signals:
    void tabClicked(int index);
    void moreClicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool focusNextPrevChild(bool next) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void relayout();
    void setMoreFocused(bool focused);
    void setScroll(double scroll);
    int hitTab(const QPointF &point) const;

    // The labels shaped once per name for drawing, and their widths measured once per name
    // (the layout needs every tab's width, the drawing only the visible ones).
    std::unique_ptr<ElidedTextCache> m_labels;
    QHash<QString, double> m_textWidths;
    QFont m_measuredFont;
    QStringList m_names;
    QList<double> m_lefts;
    QList<double> m_widths;
    int m_current = -1;
    int m_hovered = -1;
    int m_pressed = -1;
    double m_scroll = 0;
    double m_total = 0;
    bool m_overflow = false;
    bool m_mobile = false;
    bool m_pressedMore = false;
    bool m_moreFocused = false;
};

// The tab view of the proxies page: the strip of group tabs and, under it, the selected group's
// cards. The current profile's current group follows the selected tab; each group's scroll
// position (per profile) is kept across tab switches.
class ProxiesTabView : public QWidget
{
    Q_OBJECT

public:
    explicit ProxiesTabView(ProxiesViewModel *viewModel, QWidget *parent = nullptr);

    GroupTabStrip *strip() const { return m_strip; }
    ProxyGroupView *grid() const { return m_grid; }
    bool isEmpty() const { return m_names.isEmpty(); }

    // Tests the proxies the current group shows.
    QCoro::Task<> delayTestCurrentGroup();
    void scrollToGroupSelected();
    // Opens the sheet listing every shown group.
    void showMoreMenu();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void syncTabs();
    void showGroup(int index);

    QPointer<ProxiesViewModel> m_vm;
    GroupTabStrip *m_strip;
    ProxyGroupView *m_grid;
    NullStatus *m_empty;
    QStackedLayout *m_stack;
    QStringList m_names;
    QString m_shownGroup;
    QString m_shownKey;
    bool m_syncPending = false;
};

} // namespace ovra::ui
