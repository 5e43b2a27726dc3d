#pragma once

#include <memory>
#include <optional>

#include <QWidget>

#include <qcoro/qcorotask.h>

#include "model/rule.h"
#include "viewmodel/view_model_context.h"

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
class ListEditorActions;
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
    QList<FilledButton *> visibleActions() const;
    FilledButton *deleteButton() const;
    FilledButton *selectAllButton() const;
    FilledButton *resetButton() const;
    FilledButton *addButton() const;
    bool showsEmptyState() const;

    // Opens the rule dialog for a new rule, or for the rule of a row; the rule it returns is
    // stored. A stored rule without a parse is left as it is and its error shown.
    QCoro::Task<void> addOrEdit(std::optional<int> row);

private:
    void refresh();
    void retranslate();
    QCoro::Task<void> confirmDelete();
    QCoro::Task<void> confirmReset();

    AddedRulesViewModel *m_model;
    ListEditorDelegate *m_delegate;
    ReorderableListView *m_view;
    std::unique_ptr<ListEditorActions> m_actions;
    CommonScaffold *m_scaffold;
    CommonPopScope *m_scope;
    bool m_dialogOpen = false;
};

} // namespace ovra::ui
