#pragma once

#include <functional>

#include <QWidget>

#include "ui/dashboard/dashboard_cards.h"
#include "viewmodel/dashboard/dashboard_view_model.h"

class QAbstractButton;

namespace ovra::ui {

class Grid;

// The add sheet's content: every card that can still be added, shown inert in an eight-column
// grid with an add button over its top-right corner. It follows the page's list, so a card
// leaves it as soon as it was added.
class AddCardsSheet : public QWidget
{
    Q_OBJECT

public:
    AddCardsSheet(DashboardViewModel *model, DashboardCardServices services,
                  std::function<void(DashboardWidget)> onAdd, QWidget *parent = nullptr);

    QList<DashboardWidget> offered() const { return m_offered; }
    // The add button of an offered card; none when it is not offered.
    QAbstractButton *addButton(DashboardWidget widget) const;

private:
    void rebuild();

    DashboardViewModel *m_model;
    DashboardCardServices m_services;
    std::function<void(DashboardWidget)> m_onAdd;
    Grid *m_grid;
    QList<DashboardWidget> m_offered;
};

} // namespace ovra::ui
