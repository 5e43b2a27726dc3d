#pragma once

#include <optional>

#include <qcoro/qcorotask.h>

#include "model/rule.h"
#include "ui/widgets/dialog.h"
#include "viewmodel/settings/rule_draft.h"

// The dialog in which one added rule is written: the rule type (chosen from a list), the
// content, the target (typed, or one of the built-in targets) and, for the types that take
// them, the "src" and "no-resolve" flags. It closes with the rule as a [id, value] text list,
// or dismissed.

namespace ovra::ui {

class CommonCard;
class FilledButton;
class FormTextField;
class IconButton;

class AddOrEditRuleDialog : public CommonDialog
{
    Q_OBJECT

public:
    // `draft` is the form's start: the stored rule's draft when editing, else the defaults.
    AddOrEditRuleDialog(std::optional<Rule> rule, RuleDraft draft, QWidget *parent = nullptr);

    // The form as it stands.
    RuleDraft draft() const;

    FilledButton *actionButton() const { return m_action; }
    FormTextField *contentField() const { return m_content; }
    FormTextField *targetField() const { return m_target; }
    QAbstractButton *targetMenuButton() const { return m_targetMenu; }
    CommonCard *srcCard() const { return m_srcCard; }
    CommonCard *noResolveCard() const { return m_noResolveCard; }
    QWidget *flagsRow() const { return m_flags; }
    QAbstractButton *confirmButton() const { return m_confirm; }

    // Validates both fields; valid, closes with the rule.
    void submit();
    // Opens the type chooser; a choice replaces the type, a dismissal keeps it.
    QCoro::Task<void> chooseAction();
    void setAction(RuleAction action);
    // Opens the list of built-in targets under the field.
    void openTargetMenu();

    // The rule of a result ([id, value]); none for another value.
    static std::optional<Rule> ruleOf(const QVariant &result);

    struct Parts;

private:
    AddOrEditRuleDialog(std::optional<Rule> rule, RuleDraft draft, const Parts &parts, QWidget *parent);
    void refreshFlags();

    std::optional<Rule> m_rule;
    RuleDraft m_initial;
    RuleAction m_actionValue;
    bool m_src;
    bool m_noResolve;
    bool m_submitted = false;
    bool m_choosing = false;
    FilledButton *m_action;
    FormTextField *m_content;
    FormTextField *m_target;
    QAbstractButton *m_targetMenu;
    QWidget *m_flags;
    CommonCard *m_srcCard;
    CommonCard *m_noResolveCard;
    QAbstractButton *m_confirm;
};

} // namespace ovra::ui
