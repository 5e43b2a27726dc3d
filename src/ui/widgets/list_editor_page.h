#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include "ui/widgets/filled_button.h"
#include "ui/widgets/reorderable_list_view.h"

class QAbstractItemModel;

// The shared body of the pages that edit a list of rows: the reorderable rows, or the empty state
// while there are none, under the app-bar actions for the list's state (add, edit, delete,
// reorder, select, reset). Subclasses own the rows and say what each action does.

namespace ovra::ui {

class CommonPopScope;
class CommonScaffold;
class ListEditorActions;
class ListEditorDelegate;
class ListEditorModel;

class ListEditorPage : public QWidget
{
    Q_OBJECT

public:
    ~ListEditorPage() override;

    ReorderableListView *view() const { return m_view; }
    CommonScaffold *scaffold() const { return m_scaffold; }
    // The app-bar actions shown now, in order (gaps left out).
    QList<FilledButton *> visibleActions() const;
    FilledButton *deleteButton() const;
    FilledButton *resetButton() const;
    FilledButton *selectAllButton() const;
    FilledButton *addButton() const;
    // Whether the empty state shows instead of the rows.
    bool showsEmptyState() const;

    // Opens the editor for a new row, or for the row `row`.
    virtual QCoro::Task<void> addOrEdit(std::optional<int> row) = 0;
    // The reset action (the reset button, disabled meanwhile, runs it).
    virtual QCoro::Task<void> handleReset() = 0;
    // A tap on a row: toggles it while rows are selected, else edits it.
    virtual void handleTap(int row);
    // A back attempt; true lets the scope pop by itself.
    virtual bool handlePop() = 0;

protected:
    // `rows` is drawn by the list editor's painter (one or two lines a row); `empty` shows while
    // it has no rows.
    ListEditorPage(const QString &title, QAbstractItemModel *rows, bool twoLines, QWidget *empty,
                   QWidget *parent);

    // Follows `model`, the rows' model, for the list's state and the actions alike: it has
    // isSelecting(), isChanged(), selectAll(), reorder(from, to) and the signals
    // selectionChanged() and changedStateChanged(). Call at the end of the constructor.
    template <class Model> void follow(Model *model);
    // What a check box and the delete button do.
    virtual void toggleSelected(int row) = 0;
    virtual QCoro::Task<void> handleDelete() = 0;

    bool isSelecting() const { return m_state().first; }
    ListEditorDelegate *delegate() const { return m_delegate; }
    ListEditorActions *actions() const { return m_actions.get(); }

private:
    // Shows the bar and the body for the list's state.
    void refresh();
    QCoro::Task<void> runDisabled(FilledButton *button, std::function<QCoro::Task<void>()> work);

    // Whether rows are selected, and whether the list differs from where it started.
    std::function<std::pair<bool, bool>()> m_state;
    ListEditorDelegate *m_delegate;
    ReorderableListView *m_view;
    std::unique_ptr<ListEditorActions> m_actions;
    CommonScaffold *m_scaffold;
    CommonPopScope *m_scope;
};

// A list editor page over a working copy (ListEditorModel) that it hands back when it is left.
// Back while rows are selected clears the selection; back otherwise leaves the page with the
// edited rows. Deleting needs no confirmation; reset asks first.
class ListEditorModelPage : public ListEditorPage
{
    Q_OBJECT

public:
    ListEditorModel *model() const { return m_model; }

    // What the page hands back when it is left.
    virtual QVariant result() const = 0;

    QCoro::Task<void> handleReset() override;
    bool handlePop() override;

protected:
    ListEditorModelPage(const QString &title, ListEditorModel *model, bool twoLines,
                        QWidget *parent = nullptr);

    void toggleSelected(int row) override;
    QCoro::Task<void> handleDelete() override;

private:
    ListEditorModel *m_model;
    bool m_busy = false;
};

template <class Model> void ListEditorPage::follow(Model *model)
{
    m_state = [model] { return std::pair(model->isSelecting(), model->isChanged()); };
    connect(selectAllButton(), &QAbstractButton::clicked, model, &Model::selectAll);
    connect(m_view, &ReorderableListView::reorderRequested, model, &Model::reorder);
    connect(model, &Model::selectionChanged, this, &ListEditorPage::refresh);
    connect(model, &Model::changedStateChanged, this, &ListEditorPage::refresh);
    refresh();
}

} // namespace ovra::ui
