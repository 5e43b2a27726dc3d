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

ListEditorPage::ListEditorPage(const QString &title, ListEditorModel *model, bool twoLines,
                               QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_delegate(new ListEditorDelegate(twoLines, this))
    , m_view(new ReorderableListView)
{
    m_model->setParent(this);
    m_view->setModel(m_model);
    m_view->setRowDelegate(m_delegate);
    m_view->setPadding(QMargins(16, 16, 16, 16));
    m_actions = std::make_unique<ListEditorActions>(
        this, m_view, new NullStatus(appLocalizations.noData(), dataEmptyIllustration()));
    connect(m_actions->deleteButton(), &QAbstractButton::clicked, this,
            [this] { m_model->deleteSelected(); });
    connect(m_actions->resetButton(), &QAbstractButton::clicked, this, [this] { handleReset(); });
    connect(m_actions->selectAllButton(), &QAbstractButton::clicked, this,
            [this] { m_model->selectAll(); });
    connect(m_actions->addButton(), &QAbstractButton::clicked, this,
            [this] { addOrEdit(std::nullopt); });

    CommonScaffold::Props props;
    props.title = title;
    props.body = m_actions->body();
    m_scaffold = new CommonScaffold(props);
    m_scope = CommonPopScope::withAnswer([this] { return handlePop(); }, m_scaffold, this);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_scope);

    connect(m_view, &ReorderableListView::rowTapped, this, &ListEditorPage::handleTap);
    connect(m_view, &ReorderableListView::checkTapped, m_model, &ListEditorModel::toggleSelected);
    connect(m_view, &ReorderableListView::reorderRequested, m_model, &ListEditorModel::reorder);
    connect(m_model, &ListEditorModel::selectionChanged, this, &ListEditorPage::refresh);
    connect(m_model, &ListEditorModel::changedStateChanged, this, &ListEditorPage::refresh);
    connect(m_model, &QAbstractItemModel::rowsInserted, this, &ListEditorPage::refresh);
    connect(m_model, &QAbstractItemModel::modelReset, this, &ListEditorPage::refresh);
    refresh();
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
    m_actions->refresh(m_scaffold, m_model->isSelecting(), m_model->isChanged(),
                       m_model->rowCount() == 0);
}

void ListEditorPage::handleTap(int row)
{
    if (m_model->isSelecting())
        m_model->toggleSelected(row);
    else
        addOrEdit(row);
}

QCoro::Task<void> ListEditorPage::handleReset()
{
    if (m_busy)
        co_return;
    m_busy = true;
    QPointer<ListEditorPage> self(this);
    const DialogResult<bool> answer =
        co_await showMessageDialog(this, appLocalizations.resetPageChangesTip());
    if (!self)
        co_return;
    m_busy = false;
    if (answer.hasValue() && answer.value())
        m_model->reset();
}

bool ListEditorPage::handlePop()
{
    if (m_model->isSelecting()) {
        m_model->clearSelection();
        return false;
    }
    Navigator::popOf(this, RouteResult::of(result()));
    return false;
}

} // namespace ovra::ui

#include "moc_list_editor_page.cpp"
