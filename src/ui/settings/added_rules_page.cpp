/*
 * Builds the added-rules page as a plain widget. An AddedRulesViewModel feeds a
 * ReorderableListView drawn by a ListEditorDelegate. ListEditorActions wraps that view with the
 * delete, select-all, reset and add buttons and the empty state. Button clicks and row taps go to
 * coroutines that open the rule dialog or await the view model's delete and reset. Model signals
 * for selection, changed state, inserted rows and resets all call refresh, which hands the
 * selecting, changed and empty flags back to the actions. The scaffold sits inside a
 * CommonPopScope whose back answer comes from the view model, and m_dialogOpen lets only one rule
 * dialog or error message open at a time.
 */
#include "ui/settings/added_rules_page.h"

#include <QPointer>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "l10n/app_localizations.h"
#include "ui/widgets/localized_page.h"
#include "ui/settings/rule_dialog.h"
#include "ui/widgets/app_fonts.h"
#include "ui/widgets/dialog.h"
#include "ui/widgets/filled_button.h"
#include "ui/widgets/list_editor_actions.h"
#include "ui/widgets/list_editor_delegate.h"
#include "ui/widgets/list_editor_model.h"
#include "ui/widgets/null_status.h"
#include "ui/widgets/pop_scope.h"
#include "ui/widgets/reorderable_list_view.h"
#include "ui/widgets/scaffold.h"
#include "ui/widgets/theme.h"
#include "viewmodel/settings/added_rules_view_model.h"

namespace ovra::ui {

// Ties the view model's text and selected roles to the list editor model's key and selected roles,
// so the delegate reads the rule string and check state with no role mapping; renumbering either
// enum fails the build here.
static_assert(int(AddedRulesViewModel::TextRole) == int(ListEditorModel::KeyRole) &&
                  int(AddedRulesViewModel::SelectedRole) == int(ListEditorModel::SelectedRole),
              "the rule rows are drawn by the list editor's painter");

namespace {

// Body text in the app's monospace family; the Monospace style hint lets Qt fall back to another
// fixed-width font if that family is not available.
TextStyle ruleTextStyle()
{
    TextStyle style = theme().bodyMedium();
    style.font.setFamily(app_fonts::monospaceFamily());
    style.font.setStyleHint(QFont::Monospace);
    return style;
}

// Returns a new widget on each call, with the tip in the current language, so retranslate can pass
// a fresh one after a language change.
QWidget *ruleEmptyState()
{
    return new NullStatus(appLocalizations.nullTip(appLocalizations.rule()),
                          ruleEmptyIllustration());
}

} // namespace

// m_model and m_delegate are children of the page; m_view is created without a parent and is
// passed to ListEditorActions below.
AddedRulesPage::AddedRulesPage(const ViewModelContext &context, QWidget *parent)
    : QWidget(parent)
    , m_model(new AddedRulesViewModel(context, this))
    , m_delegate(new ListEditorDelegate(false, this))
    , m_view(new ReorderableListView)
{
    // The function itself is passed, not a style it returned.
    m_delegate->setTitleStyle(ruleTextStyle);
    m_view->setModel(m_model);
    m_view->setRowDelegate(m_delegate);
    m_view->setPadding(QMargins(16, 16, 16, 16));
    m_view->setAccessibleName(appLocalizations.addedRules());
    // The actions are built after the view has its model and delegate, and before the scaffold,
    // because their body becomes the scaffold's body.
    m_actions = std::make_unique<ListEditorActions>(this, m_view, ruleEmptyState());
    // Delete and reset go through coroutines that keep their button disabled while the view model
    // works; the returned tasks are not awaited here.
    connect(m_actions->deleteButton(), &QAbstractButton::clicked, this,
            [this] { confirmDelete(); });
    connect(m_actions->selectAllButton(), &QAbstractButton::clicked, m_model,
            &AddedRulesViewModel::selectAll);
    connect(m_actions->resetButton(), &QAbstractButton::clicked, this, [this] { confirmReset(); });
    // std::nullopt asks for a new rule; a row number asks to edit that row's rule.
    connect(m_actions->addButton(), &QAbstractButton::clicked, this,
            [this] { addOrEdit(std::nullopt); });

    CommonScaffold::Props props;
    props.title = appLocalizations.addedRules();
    props.body = m_actions->body();
    m_scaffold = new CommonScaffold(props);
    // The answer to a back request comes from m_model->handleBack(); the scope, which holds the
    // scaffold, is the only widget in the page's layout.
    m_scope = CommonPopScope::withAnswer([this] { return m_model->handleBack(); }, m_scaffold, this);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_scope);

    // A tap on a row edits its rule, selected or not; the check box alone selects.
    connect(m_view, &ReorderableListView::rowTapped, this, [this](int row) { addOrEdit(row); });
    // Selection is kept by the rule's id, read through IdRole, not by row number.
    connect(m_view, &ReorderableListView::checkTapped, this, [this](int row) {
        m_model->toggleSelected(m_model->index(row).data(AddedRulesViewModel::IdRole).toString());
    });
    connect(m_view, &ReorderableListView::reorderRequested, m_model, &AddedRulesViewModel::reorder);
    // Each of these model signals re-runs refresh, so the shown buttons and empty state follow the
    // selection, the changed flag and the row count.
    connect(m_model, &AddedRulesViewModel::selectionChanged, this, &AddedRulesPage::refresh);
    connect(m_model, &AddedRulesViewModel::changedStateChanged, this, &AddedRulesPage::refresh);
    connect(m_model, &QAbstractItemModel::rowsInserted, this, &AddedRulesPage::refresh);
    connect(m_model, &QAbstractItemModel::modelReset, this, &AddedRulesPage::refresh);
    // Sets the initial buttons and empty state before any model signal arrives.
    refresh();
    // The page itself stays (its rules as opened are what a reset goes back to).
    followLanguageChanges(this, [this] { retranslate(); });
}

AddedRulesPage::~AddedRulesPage() = default;

QList<FilledButton *> AddedRulesPage::visibleActions() const
{
    return m_actions->shown();
}

FilledButton *AddedRulesPage::deleteButton() const
{
    return m_actions->deleteButton();
}

FilledButton *AddedRulesPage::selectAllButton() const
{
    return m_actions->selectAllButton();
}

FilledButton *AddedRulesPage::resetButton() const
{
    return m_actions->resetButton();
}

FilledButton *AddedRulesPage::addButton() const
{
    return m_actions->addButton();
}

bool AddedRulesPage::showsEmptyState() const
{
    return m_actions->showsEmptyState();
}

// Updates the texts in place instead of rebuilding, which keeps the model and the rules as opened;
// only the empty state is replaced, by a new one in the new language.
void AddedRulesPage::retranslate()
{
    m_scaffold->setTitle(appLocalizations.addedRules());
    m_view->setAccessibleName(appLocalizations.addedRules());
    m_actions->retranslate(ruleEmptyState());
}

// The scaffold is passed along with the selecting and changed flags; rowCount() == 0 is the empty
// flag, so a model with no rules shows the empty state.
void AddedRulesPage::refresh()
{
    m_actions->refresh(m_scaffold, m_model->isSelecting(), m_model->isChanged(),
                       m_model->rowCount() == 0);
}

// Returns at once while a dialog is open, so a second tap cannot stack dialogs. A row outside 0 to
// rules().size() - 1 is ignored: with 3 rules, row 3 returns without opening anything.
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
    // Tracks whether the page outlives each awaited dialog; after a co_await the page is touched
    // only while self is still set.
    QPointer<AddedRulesPage> self(this);
    if (rule) {
        // RuleDraft::of yields either a draft or an error string. On an error the stored rule is
        // left as it is and only the message is shown, with m_dialogOpen held true until it
        // closes.
        auto parsed = RuleDraft::of(*rule);
        if (auto *error = std::get_if<QString>(&parsed)) {
            m_dialogOpen = true;
            co_await showMessageDialog(this, *error, {}, {}, false);
            if (self)
                m_dialogOpen = false;
            co_return;
        }
        // A new rule keeps the default-constructed draft.
        draft = std::get<RuleDraft>(parsed);
    }
    m_dialogOpen = true;
    // The dialog gets the rule (nullopt for a new one) and its draft; if the page is gone when it
    // closes, nothing further runs, not even clearing the flag.
    const RouteResult result = co_await showCommonDialogAsync(this, new RuleDialog(rule, draft));
    if (!self)
        co_return;
    m_dialogOpen = false;
    // A dialog closed without a value changes nothing, and so does a value from which ruleOf gives
    // no rule; otherwise addOrUpdate takes the new or edited rule.
    if (!result.hasValue())
        co_return;
    if (const std::optional<Rule> written = RuleDialog::ruleOf(result.value()))
        m_model->addOrUpdate(*written);
}

// The button stays disabled for the whole await, so repeated clicks cannot start a second delete;
// it is re-enabled only if the page still exists.
QCoro::Task<void> AddedRulesPage::confirmDelete()
{
    m_actions->deleteButton()->setEnabled(false);
    QPointer<AddedRulesPage> self(this);
    co_await m_model->deleteSelected();
    if (self)
        m_actions->deleteButton()->setEnabled(true);
}

// Same guard as confirmDelete: the reset button is disabled during the await and re-enabled only
// if the page survived it.
QCoro::Task<void> AddedRulesPage::confirmReset()
{
    m_actions->resetButton()->setEnabled(false);
    QPointer<AddedRulesPage> self(this);
    co_await m_model->reset();
    if (self)
        m_actions->resetButton()->setEnabled(true);
}

} // namespace ovra::ui
