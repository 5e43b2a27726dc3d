/*
 * Converts between a stored rule string and the editable draft of the rule dialog, through
 * ParsedRule in both directions. It also supplies the target names and the empty-field checks, and
 * it chooses which Rule the dialog hands back.
 */
#include "viewmodel/settings/rule_draft.h"

#include "common/enum_table.h"
#include "common/exception_text.h"
#include "l10n/app_localizations.h"

namespace ovra {

std::variant<RuleDraft, QString> RuleDraft::of(const Rule &rule)
{
    ParsedRule parsed;
    // A parse failure becomes the exception's text in the variant's second alternative instead of
    // propagating to the caller.
    try {
        parsed = ParsedRule::parseString(rule.value);
    } catch (const std::exception &) {
        return exceptionText(std::current_exception());
    }
    RuleDraft draft;
    draft.action = parsed.ruleAction;
    // A RULE-SET keeps its provider where other types keep content, and a SUB-RULE keeps its
    // sub-rule where others keep the target. value() reverses this mapping, so the two must change
    // together. Absent parts become empty texts.
    draft.content = parsed.ruleAction == RuleAction::RULE_SET
                        ? parsed.ruleProvider.value_or(QString())
                        : parsed.content.value_or(QString());
    draft.target = parsed.ruleAction == RuleAction::SUB_RULE ? parsed.subRule.value_or(QString())
                                                             : parsed.ruleTarget.value_or(QString());
    draft.src = parsed.src;
    draft.noResolve = parsed.noResolve;
    return draft;
}

QString RuleDraft::value() const
{
    ParsedRule parsed;
    parsed.ruleAction = action;
    if (action == RuleAction::RULE_SET)
        parsed.ruleProvider = content;
    else
        parsed.content = content;
    if (action == RuleAction::SUB_RULE)
        parsed.subRule = target;
    else
        parsed.ruleTarget = target;
    parsed.src = src;
    parsed.noResolve = noResolve;
    return parsed.value();
}

QStringList ruleTargetNames()
{
    QStringList names;
    // The names come in enumValues order.
    for (RuleTarget target : enumValues<RuleTarget>())
        names << QString::fromStdString(enumName(target));
    return names;
}

std::optional<QString> validateRuleContent(const QString &text)
{
    if (text.isEmpty())
        return appLocalizations.emptyTip(appLocalizations.content());
    return std::nullopt;
}

std::optional<QString> validateRuleTarget(const QString &text)
{
    if (text.isEmpty())
        return appLocalizations.emptyTip(appLocalizations.ruleTarget());
    return std::nullopt;
}

Rule ruleOfDraft(const RuleDraft &draft, const std::optional<Rule> &editing,
                 const RuleDraft &initial)
{
    // Adding: withValue builds a new rule from the draft's string.
    if (!editing)
        return Rule::withValue(draft.value());
    // The drafts are compared, not the strings, so an untouched edit returns the stored rule as it
    // was even if its string would not come back unchanged from value().
    if (draft == initial)
        return *editing;
    // Edited: the stored rule's id is kept and paired with the new string.
    return Rule{editing->id, draft.value()};
}

} // namespace ovra
