/*
 * Builds the shared list-editing page: a reorderable view over the rows model, with the action bar
 * and empty state run by ListEditorActions, inside a scaffold wrapped in a pop scope. The base
 * class keeps no list state of its own. follow() installs m_state, a callback that reads whether
 * rows are selected and whether the list has changed, and refresh() passes that pair plus whether
 * the model is empty to the actions. Button clicks, row taps and check taps go to pure virtuals,
 * so subclasses decide what each one does. ListEditorModelPage implements them over a
 * ListEditorModel that it takes ownership of.
 */
#include "ui/widgets/list_editor_page.h"

#include <QPointer>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "l10n/app_localizations.h"
#include "ui/widgets/dialog.h"
#include "ui/widgets/filled_button.h"
#include "ui/widgets/list_editor_actions.h"
#include "ui/widgets/list_editor_delegate.h"
#include "ui/widgets/list_editor_model.h"
#include "ui/widgets/null_status.h"
#include "ui/widgets/pop_scope.h"
#include "ui/widgets/reorderable_list_view.h"
#include "ui/widgets/scaffold.h"
#include "ui/widgets/scaffold_navigator.h"

namespace ovra::ui {

ListEditorPage::ListEditorPage(const QString &title, QAbstractItemModel *rows, bool twoLines,
                               QWidget *empty, QWidget *parent)
    : QWidget(parent)
    , m_delegate(new ListEditorDelegate(twoLines, this))
    , m_view(new ReorderableListView)
{
    m_view->setModel(rows);
    m_view->setRowDelegate(m_delegate);
    m_view->setPadding(QMargins(16, 16, 16, 16));
    // The button accessors reach through m_actions, so it must exist before the connections below;
    // otherwise they would dereference an empty pointer.
    m_actions = std::make_unique<ListEditorActions>(this, m_view, empty);
    // While the coroutine runs, runDisabled keeps the button disabled, so repeated clicks cannot
    // start a second delete or reset.
    connect(deleteButton(), &QAbstractButton::clicked, this,
            [this] { runDisabled(deleteButton(), [this] { return handleDelete(); }); });
    connect(resetButton(), &QAbstractButton::clicked, this,
            [this] { runDisabled(resetButton(), [this] { return handleReset(); }); });
    connect(addButton(), &QAbstractButton::clicked, this, [this] { addOrEdit(std::nullopt); });

    CommonScaffold::Props props;
    props.title = title;
    props.body = m_actions->body();
    // The scaffold's body comes from m_actions, so the scaffold is built after it.
    m_scaffold = new CommonScaffold(props);
    // The scope calls handlePop() on each back attempt and pops by itself only when that returns
    // true.
    m_scope = CommonPopScope::withAnswer([this] { return handlePop(); }, m_scaffold, this);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_scope);

    connect(m_view, &ReorderableListView::rowTapped, this, [this](int row) { handleTap(row); });
    connect(m_view, &ReorderableListView::checkTapped, this,
            [this](int row) { toggleSelected(row); });
    // Inserted rows and a model reset can change the row count, so both refresh the bar and the
    // empty state.
    connect(rows, &QAbstractItemModel::rowsInserted, this, &ListEditorPage::refresh);
    connect(rows, &QAbstractItemModel::modelReset, this, &ListEditorPage::refresh);
}

ListEditorPage::~ListEditorPage() = default;

QList<FilledButton *> ListEditorPage::visibleActions() const
{
    return m_actions->shown();
}

FilledButton *ListEditorPage::deleteButton() const
{
    return m_actions->deleteButton();
}

FilledButton *ListEditorPage::resetButton() const
{
    return m_actions->resetButton();
}

FilledButton *ListEditorPage::selectAllButton() const
{
    return m_actions->selectAllButton();
}

FilledButton *ListEditorPage::addButton() const
{
    return m_actions->addButton();
}

bool ListEditorPage::showsEmptyState() const
{
    return m_actions->showsEmptyState();
}

void ListEditorPage::refresh()
{
    // Signals can arrive before a subclass has called follow(); until then there is no state to
    // show.
    if (!m_state)
        return;
    const auto [selecting, changed] = m_state();
    m_actions->refresh(m_scaffold, selecting, changed, m_view->model()->rowCount() == 0);
}

void ListEditorPage::handleTap(int row)
{
    // isSelecting() calls m_state directly, so taps must not arrive before follow() has set it.
    if (isSelecting())
        toggleSelected(row);
    else
        addOrEdit(row);
}

QCoro::Task<void> ListEditorPage::runDisabled(FilledButton *button,
                                              std::function<QCoro::Task<void>()> work)
{
    // The page or the button can be destroyed during the await; the QPointer re-enables the button
    // only if it still exists.
    QPointer<FilledButton> alive(button);
    button->setEnabled(false);
    co_await work();
    if (alive)
        alive->setEnabled(true);
}

// ---- ListEditorModelPage ----

ListEditorModelPage::ListEditorModelPage(const QString &title, ListEditorModel *model,
                                         bool twoLines, QWidget *parent)
    : ListEditorPage(title, model, twoLines,
                     new NullStatus(appLocalizations.noData(), dataEmptyIllustration()), parent)
    , m_model(model)
{
    // Parenting the model to the page ties the model's lifetime to the page.
    m_model->setParent(this);
    follow(m_model);
}

void ListEditorModelPage::toggleSelected(int row)
{
    m_model->toggleSelected(row);
}

QCoro::Task<void> ListEditorModelPage::handleDelete()
{
    m_model->deleteSelected();
    co_return;
}

QCoro::Task<void> ListEditorModelPage::handleReset()
{
    // Ignores a second reset click while the confirmation dialog is still open.
    if (m_busy)
        co_return;
    m_busy = true;
    // The page can be destroyed while the dialog is open; after that, no member may be touched.
    QPointer<ListEditorModelPage> self(this);
    const DialogResult<bool> answer =
        co_await showMessageDialog(this, &AppLocalizations::resetPageChangesTip);
    if (!self)
        co_return;
    m_busy = false;
    // Only an explicit yes resets the model; a dismissed dialog has no value and leaves the rows
    // as they are.
    if (answer.hasValue() && answer.value())
        m_model->reset();
}

bool ListEditorModelPage::handlePop()
{
    // Back while rows are selected only clears the selection, and the page stays.
    if (m_model->isSelecting()) {
        m_model->clearSelection();
        return false;
    }
    // The page pops its own route with result(). It returns false here too, so the scope does not
    // pop a second time.
    Navigator::popOf(this, RouteResult::of(result()));
    return false;
}

} // namespace ovra::ui

#include "moc_list_editor_page.cpp"
