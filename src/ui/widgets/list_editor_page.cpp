#include "ui/widgets/list_editor_page.h"

#include <QPointer>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "l10n/app_localizations.h"
#include "ui/widgets/dialog.h"
#include "ui/widgets/filled_button.h"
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
    , m_body(new QStackedWidget)
{
    m_model->setParent(this);
    m_view->setModel(m_model);
    m_view->setRowDelegate(m_delegate);
    m_view->setPadding(QMargins(16, 16, 16, 16));
    m_empty = new NullStatus(appLocalizations.noData(), dataEmptyIllustration());
    m_body->addWidget(m_view);
    m_body->addWidget(m_empty);

    m_delete = new FilledButton(MaterialIcon::delete_, FilledButton::Style::tonal);
    m_reset = new FilledButton(MaterialIcon::replay, FilledButton::Style::tonal);
    m_selectAll = new FilledButton(appLocalizations.selectAll(), FilledButton::Style::filled);
    m_add = new FilledButton(appLocalizations.add(), FilledButton::Style::tonal);
    connect(m_delete, &QAbstractButton::clicked, this, [this] { m_model->deleteSelected(); });
    connect(m_reset, &QAbstractButton::clicked, this, [this] { handleReset(); });
    connect(m_selectAll, &QAbstractButton::clicked, this, [this] { m_model->selectAll(); });
    connect(m_add, &QAbstractButton::clicked, this, [this] { addOrEdit(std::nullopt); });

    CommonScaffold::Props props;
    props.title = title;
    props.body = m_body;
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

ListEditorPage::~ListEditorPage()
{
    // Actions not shown now are not owned by the app bar.
    for (FilledButton *button : {m_delete, m_reset, m_selectAll, m_add})
        if (!m_shown.contains(button))
            delete button;
}

QList<FilledButton *> ListEditorPage::visibleActions() const
{
    return m_shown;
}

bool ListEditorPage::showsEmptyState() const
{
    return m_body->currentWidget() == m_empty;
}

void ListEditorPage::refresh()
{
    QList<FilledButton *> shown;
    if (m_model->isSelecting())
        shown = {m_delete, m_selectAll};
    else if (m_model->isChanged())
        shown = {m_reset, m_add};
    else
        shown = {m_add};
    m_body->setCurrentWidget(m_model->rowCount() == 0 ? m_empty : static_cast<QWidget *>(m_view));
    if (shown == m_shown)
        return;
    // Buttons leaving the bar come back to the page, so they are not lost with the bar's list.
    for (FilledButton *button : m_shown)
        if (!shown.contains(button)) {
            button->hide();
            button->setParent(this);
            button->hide();
        }
    m_shown = shown;
    QList<QWidget *> widgets(shown.begin(), shown.end());
    m_scaffold->setActions(genActions(widgets, 2));
    for (FilledButton *button : shown)
        button->show();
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
