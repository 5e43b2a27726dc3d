#pragma once

#include <map>

#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include "ui/dashboard/dashboard_cards.h"
#include "viewmodel/dashboard/dashboard_view_model.h"

class QAbstractButton;
class QScrollArea;
class QVBoxLayout;

namespace ovra {
struct PageContext;
class PageRegistry;
} // namespace ovra

namespace ovra::ui {

class CommonScaffold;
class FadeRotationScaleBox;
class FadeScaleBox;
class Grid;
class StartButton;
class SuperGrid;

// The dashboard: the grid of cards the user chooses and orders, the start button, the
// core-status control and the edit mode with its editable grid and add sheet. Cards are built
// once per page and kept while they stay on the grid, so a new width only lays them out again.
class DashboardView : public QWidget
{
    Q_OBJECT

public:
    struct Services
    {
        DetectionState *detection = nullptr;
        MemoryViewModel::ClientMemory clientMemory;
    };

    explicit DashboardView(const PageContext &context, QWidget *parent = nullptr);
    DashboardView(const PageContext &context, Services services, QWidget *parent = nullptr);
    ~DashboardView() override;

    DashboardViewModel *model() const { return m_model; }
    CommonScaffold *scaffold() const { return m_scaffold; }
    StartButton *startButton() const { return m_start; }
    // The plain grid outside edit mode, the editable one in it (the other is none).
    Grid *grid() const;
    SuperGrid *editGrid() const;
    // The cards in the order shown.
    QList<DashboardWidget> shownWidgets() const;
    QWidget *card(DashboardWidget widget) const;
    // The member a grid card stands for; none for a widget that is no card of this page.
    std::optional<DashboardWidget> widgetOf(const QWidget *card) const;

    // App-bar actions, for the keyboard and tests.
    QAbstractButton *editButton() const;
    QAbstractButton *addButton() const { return m_addButton; }
    QAbstractButton *coreStatusButton() const;

    // The edit toggle: leaving edit mode saves first.
    QCoro::Task<> toggleEditMode();
    // Writes the edit grid's order once its re-pack has settled; nothing outside edit mode.
    QCoro::Task<> saveArrangement();
    // Opens the add sheet; the sheet's content widget, none when it could not be shown.
    QWidget *showAddSheet();
    // Appends the member's card to the edit grid (the add sheet's button).
    void addCard(DashboardWidget widget);

private:
    QWidget *cardFor(DashboardWidget widget);
    QList<QWidget *> gridItemsFor(const QList<DashboardWidget> &widgets);
    void rebuildGrid();
    void enterEditGrid();
    void leaveEditGrid();
    void applyColumns();
    void rebuildActions();
    void refreshCoreStatus();
    void forgetRemovedCards();

    DashboardViewModel *m_model;
    PageRegistry *m_registry;
    DashboardCardServices m_services;
    CommonScaffold *m_scaffold = nullptr;
    StartButton *m_start = nullptr;
    QVBoxLayout *m_bodyLayout = nullptr;
    QPointer<Grid> m_grid;
    QPointer<SuperGrid> m_editGrid;
    QPointer<QWidget> m_editHolder;
    std::map<DashboardWidget, QPointer<QWidget>> m_cards;
    FadeRotationScaleBox *m_editBox = nullptr;
    FadeScaleBox *m_statusBox = nullptr;
    QAbstractButton *m_addButton = nullptr;
    QWidget *m_addHolder = nullptr;
};

} // namespace ovra::ui
