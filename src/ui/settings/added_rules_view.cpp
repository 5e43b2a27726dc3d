/*
 * Builds the added-rules page on top of ListEditorPage, which supplies the list view, delegate,
 * actions and scaffold. This class plugs in an AddedRulesViewModel and overrides the hooks for
 * tapping, toggling, deleting, resetting and going back. The public constructor makes the view
 * model and passes it to the private one, which makes the page its parent. Taps open the rule
 * dialog through addOrEdit, and m_dialogOpen lets only one dialog or error message open at a time.
 */
#include "ui/settings/added_rules_view.h"

#include <QPointer>

#include "l10n/app_localizations.h"
#include "ui/widgets/localized_page.h"
#include "ui/settings/add_or_edit_rule_dialog.h"
#include "ui/widgets/app_fonts.h"
#include "ui/widgets/dialog.h"
#include "ui/widgets/list_editor_actions.h"
#include "ui/widgets/list_editor_delegate.h"
#include "ui/widgets/list_editor_model.h"
#include "ui/widgets/null_status.h"
#include "ui/widgets/reorderable_list_view.h"
#include "ui/widgets/scaffold.h"
#include "ui/widgets/theme.h"
#include "viewmodel/settings/added_rules_view_model.h"

namespace ovra::ui {

// Fails the build if the view model's text and selected roles stop matching the list editor
// model's roles that the row painter reads.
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

QWidget *ruleEmptyState()
{
    return new NullStatus(appLocalizations.nullTip(appLocalizations.rule()),
                          ruleEmptyIllustration());
}

} // namespace

// Delegates so that the model exists before ListEditorPage is constructed with it.
AddedRulesView::AddedRulesView(const ViewModelContext &context, QWidget *parent)
    : AddedRulesView(new AddedRulesViewModel(context), parent)
{}

// The view model arrives without a parent; setParent below makes the page own it.
AddedRulesView::AddedRulesView(AddedRulesViewModel *model, QWidget *parent)
    : ListEditorPage(appLocalizations.addedRules(), model, false, ruleEmptyState(), parent)
    , m_model(model)
{
    m_model->setParent(this);
    delegate()->setTitleStyle(ruleTextStyle);
    view()->setAccessibleName(appLocalizations.addedRules());
    follow(m_model);
    // The page itself stays (its rules as opened are what a reset goes back to).
    followLanguageChanges(this, [this] { retranslate(); });
}

// Updates the title, accessible name and empty state in place instead of rebuilding, so the model
// and the rules as opened stay.
void AddedRulesView::retranslate()
{
    scaffold()->setTitle(appLocalizations.addedRules());
    view()->setAccessibleName(appLocalizations.addedRules());
    actions()->retranslate(ruleEmptyState());
}

// Selection is kept by the rule id read through IdRole, not by row number.
void AddedRulesView::toggleSelected(int row)
{
    m_model->toggleSelected(m_model->index(row).data(AddedRulesViewModel::IdRole).toString());
}

// The returned task is not kept; addOrEdit runs on its own.
void AddedRulesView::handleTap(int row)
{
    addOrEdit(row);
}

// The back answer comes entirely from the view model's handleBack.
bool AddedRulesView::handlePop()
{
    return m_model->handleBack();
}

QCoro::Task<void> AddedRulesView::handleDelete()
{
    co_await m_model->deleteSelected();
}

QCoro::Task<void> AddedRulesView::handleReset()
{
    co_await m_model->reset();
}

// Ignores calls while a dialog is open, and rows outside 0 to size - 1 (row 3 of 3 rules does
// nothing). A stored rule that RuleDraft::of cannot parse only shows its error. A parsed or new
// rule opens AddOrEditRuleDialog. The QPointer guards every step after an await, and a result with
// no value or no rule stores nothing.
QCoro::Task<void> AddedRulesView::addOrEdit(std::optional<int> row)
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
    QPointer<AddedRulesView> self(this);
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
    const RouteResult result = co_await showCommonDialogAsync(this, new AddOrEditRuleDialog(rule, draft));
    if (!self)
        co_return;
    m_dialogOpen = false;
    if (!result.hasValue())
        co_return;
    if (const std::optional<Rule> written = AddOrEditRuleDialog::ruleOf(result.value()))
        m_model->addOrUpdate(*written);
}

} // namespace ovra::ui
