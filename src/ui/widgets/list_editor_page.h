#pragma once

#include <memory>
#include <optional>

#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <qcoro/qcorotask.h>

// The shared body of the list and map editor pages: a page that edits a working copy (add, edit,
// delete, reorder, select, reset) and hands the result back when it is left. Back while rows are
// selected clears the selection; back otherwise leaves the page with the edited rows.

namespace ovra::ui {

class CommonPopScope;
class CommonScaffold;
class FilledButton;
class ListEditorActions;
class ListEditorDelegate;
class ListEditorModel;
class ReorderableListView;

class ListEditorPage : public QWidget
{
    Q_OBJECT

public:
    ~ListEditorPage() override;

    ListEditorModel *model() const { return m_model; }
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

    // What the page hands back when it is left.
    virtual QVariant result() const = 0;

    // The page's operations (the buttons, rows and back handling call them).
    virtual QCoro::Task<void> addOrEdit(std::optional<int> row) = 0;
    QCoro::Task<void> handleReset();
    void handleTap(int row);
    // A back attempt: clears the selection, or leaves the page with its result. Never lets the
    // scope pop by itself.
    bool handlePop();

protected:
    ListEditorPage(const QString &title, ListEditorModel *model, bool twoLines,
                   QWidget *parent = nullptr);

private:
    void refresh();

    ListEditorModel *m_model;
    ListEditorDelegate *m_delegate;
    ReorderableListView *m_view;
    std::unique_ptr<ListEditorActions> m_actions;
    CommonScaffold *m_scaffold;
    CommonPopScope *m_scope;
    bool m_busy = false;
};

} // namespace ovra::ui
