#pragma once

#include <QList>
#include <QWidget>

#include "state/view_state.h"

class QAbstractButton;
class QBoxLayout;
class QButtonGroup;
class QToolButton;

namespace ovra {

class NavigationButton;
class PageRegistry;

// The side rail's minimum width (also the width of the home page's side bar).
inline constexpr int kRailWidth = 80;

// The row or column of navigation destinations: the side rail (vertical), its labels in the
// label-large style and the on-surface colour, or the bottom bar on the surface-container colour
// with the standard colours of a navigation bar. Colours follow the theme.
class NavigationDestinations : public QWidget
{
    Q_OBJECT

public:
    NavigationDestinations(Qt::Orientation orientation, const PageRegistry &pages,
                           QWidget *parent = nullptr);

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
    const PageRegistry &m_pages;
    QBoxLayout *m_layout;
    QButtonGroup *m_group;
    QList<NavigationButton *> m_buttons;
    bool m_showLabels = false;
    int m_railWidth;
};

} // namespace ovra
