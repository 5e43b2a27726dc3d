#pragma once

#include <optional>

#include <QWidget>

#include <qcoro/qcorotask.h>

#include "model/rule.h"
#include "viewmodel/view_model_context.h"

class QStackedWidget;

// The added rules page: the rules as their rule strings, added and edited through the rule
// dialog, reordered by dragging (long press), selected and deleted, and reset to what they were
// when the page opened. Every change is stored at once.

namespace ovra {
class AddedRulesViewModel;
}

namespace ovra::ui {

class CommonPopScope;
class CommonScaffold;
class FilledButton;
class ListEditorDelegate;
class ReorderableListView;

class AddedRulesPage : public QWidget
{
    Q_OBJECT

public:
    explicit AddedRulesPage(const ViewModelContext &context, QWidget *parent = nullptr);
    ~AddedRulesPage() override;

    AddedRulesViewModel *model() const { return m_model; }
    ReorderableListView *view() const { return m_view; }
    CommonScaffold *scaffold() const { return m_scaffold; }
    // The app-bar actions shown now, in order.
    QList<FilledButton *> visibleActions() const { return m_shown; }
    FilledButton *deleteButton() const { return m_delete; }
    FilledButton *selectAllButton() const { return m_selectAll; }
    FilledButton *resetButton() const { return m_reset; }
    FilledButton *addButton() const { return m_add; }
    bool showsEmptyState() const;

    // Opens the rule dialog for a new rule, or for the rule of a row; the rule it returns is
    // stored. A stored rule without a parse is left as it is and its error shown.
    QCoro::Task<void> addOrEdit(std::optional<int> row);

private:
    void refresh();
    QCoro::Task<void> confirmDelete();
    QCoro::Task<void> confirmReset();

    AddedRulesViewModel *m_model;
    ListEditorDelegate *m_delegate;
    ReorderableListView *m_view;
    QStackedWidget *m_body;
    QWidget *m_empty;
    CommonScaffold *m_scaffold;
    CommonPopScope *m_scope;
    FilledButton *m_delete;
    FilledButton *m_selectAll;
    FilledButton *m_reset;
    FilledButton *m_add;
    QList<FilledButton *> m_shown;
    bool m_dialogOpen = false;
};

} // namespace ovra::ui
