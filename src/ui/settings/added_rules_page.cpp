#include "ui/settings/added_rules_page.h"

#include <QPointer>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "l10n/app_localizations.h"
#include "ui/settings/rule_dialog.h"
#include "ui/widgets/app_fonts.h"
#include "ui/widgets/dialog.h"
#include "ui/widgets/filled_button.h"
#include "ui/widgets/list_editor_delegate.h"
#include "ui/widgets/list_editor_model.h"
#include "ui/widgets/null_status.h"
#include "ui/widgets/pop_scope.h"
#include "ui/widgets/reorderable_list_view.h"
#include "ui/widgets/scaffold.h"
#include "ui/widgets/theme.h"
#include "viewmodel/settings/added_rules_view_model.h"

namespace ovra::ui {

static_assert(int(AddedRulesViewModel::TextRole) == int(ListEditorModel::KeyRole) &&
                  int(AddedRulesViewModel::SelectedRole) == int(ListEditorModel::SelectedRole),
              "the rule rows are drawn by the list editor's painter");

namespace {

TextStyle ruleTextStyle()
{
    TextStyle style = theme().bodyMedium();
    style.font.setFamily(app_fonts::monospaceFamily());
    style.font.setStyleHint(QFont::Monospace);
    return style;
}

} // namespace

AddedRulesPage::AddedRulesPage(const ViewModelContext &context, QWidget *parent)
    : QWidget(parent)
    , m_model(new AddedRulesViewModel(context, this))
    , m_delegate(new ListEditorDelegate(false, this))
    , m_view(new ReorderableListView)
    , m_body(new QStackedWidget)
{
    m_delegate->setTitleStyle(ruleTextStyle);
    m_view->setModel(m_model);
    m_view->setRowDelegate(m_delegate);
    m_view->setPadding(QMargins(16, 16, 16, 16));
    m_view->setAccessibleName(appLocalizations.addedRules());
    m_empty = new NullStatus(appLocalizations.nullTip(appLocalizations.rule()),
                             ruleEmptyIllustration());
    m_body->addWidget(m_view);
    m_body->addWidget(m_empty);

    m_delete = new FilledButton(MaterialIcon::delete_, FilledButton::Style::tonal);
    m_delete->setAccessibleName(material_icons::name(MaterialIcon::delete_));
    m_selectAll = new FilledButton(appLocalizations.selectAll(), FilledButton::Style::filled);
    m_reset = new FilledButton(MaterialIcon::replay, FilledButton::Style::tonal);
    m_reset->setAccessibleName(appLocalizations.reset());
    m_add = new FilledButton(appLocalizations.add(), FilledButton::Style::tonal);
    connect(m_delete, &QAbstractButton::clicked, this, [this] { confirmDelete(); });
    connect(m_selectAll, &QAbstractButton::clicked, m_model, &AddedRulesViewModel::selectAll);
    connect(m_reset, &QAbstractButton::clicked, this, [this] { confirmReset(); });
    connect(m_add, &QAbstractButton::clicked, this, [this] { addOrEdit(std::nullopt); });

    CommonScaffold::Props props;
    props.title = appLocalizations.addedRules();
    props.body = m_body;
    m_scaffold = new CommonScaffold(props);
    m_scope = CommonPopScope::withAnswer([this] { return m_model->handleBack(); }, m_scaffold, this);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_scope);

    // A tap on a row edits its rule, selected or not; the check box alone selects.
    connect(m_view, &ReorderableListView::rowTapped, this, [this](int row) { addOrEdit(row); });
    connect(m_view, &ReorderableListView::checkTapped, this, [this](int row) {
        m_model->toggleSelected(m_model->index(row).data(AddedRulesViewModel::IdRole).toString());
    });
    connect(m_view, &ReorderableListView::reorderRequested, m_model, &AddedRulesViewModel::reorder);
    connect(m_model, &AddedRulesViewModel::selectionChanged, this, &AddedRulesPage::refresh);
    connect(m_model, &AddedRulesViewModel::changedStateChanged, this, &AddedRulesPage::refresh);
    connect(m_model, &QAbstractItemModel::rowsInserted, this, &AddedRulesPage::refresh);
    connect(m_model, &QAbstractItemModel::modelReset, this, &AddedRulesPage::refresh);
    refresh();
}

AddedRulesPage::~AddedRulesPage()
{
    // Actions not shown now are not owned by the app bar.
    for (FilledButton *button : {m_delete, m_selectAll, m_reset, m_add})
        if (!m_shown.contains(button))
            delete button;
}

bool AddedRulesPage::showsEmptyState() const
{
    return m_body->currentWidget() == m_empty;
}

void AddedRulesPage::refresh()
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

QCoro::Task<void> AddedRulesPage::addOrEdit(std::optional<int> row)
{
    if (m_dialogOpen)
        co_return;
    std::optional<Rule> rule;
    if (row) {
        if (*row < 0 || *row >= m_model->rules().size())
            co_return;
        rule = m_model->rules().at(*row);
    }
    RuleDraft draft;
    QPointer<AddedRulesPage> self(this);
    if (rule) {
        auto parsed = RuleDraft::of(*rule);
        if (auto *error = std::get_if<QString>(&parsed)) {
            m_dialogOpen = true;
            co_await showMessageDialog(this, *error, {}, {}, false);
            if (self)
                m_dialogOpen = false;
            co_return;
        }
        draft = std::get<RuleDraft>(parsed);
    }
    m_dialogOpen = true;
    const RouteResult result = co_await showCommonDialogAsync(this, new RuleDialog(rule, draft));
    if (!self)
        co_return;
    m_dialogOpen = false;
    if (!result.hasValue())
        co_return;
    if (const std::optional<Rule> written = RuleDialog::ruleOf(result.value()))
        m_model->addOrUpdate(*written);
}

QCoro::Task<void> AddedRulesPage::confirmDelete()
{
    m_delete->setEnabled(false);
    QPointer<AddedRulesPage> self(this);
    co_await m_model->deleteSelected();
    if (self)
        m_delete->setEnabled(true);
}

QCoro::Task<void> AddedRulesPage::confirmReset()
{
    m_reset->setEnabled(false);
    QPointer<AddedRulesPage> self(this);
    co_await m_model->reset();
    if (self)
        m_reset->setEnabled(true);
}

} // namespace ovra::ui
