#pragma once

#include <optional>
#include <variant>

#include <QString>
#include <QStringList>

#include "model/rule.h"

// What the rule dialog edits: the rule type, its payload, its target and the two flags, made
// from a stored rule and turned back into one.

namespace ovra {

struct RuleDraft
{
    RuleAction action = RuleAction::DOMAIN;
    // The payload; a RULE-SET's provider.
    QString content;
    // The target; a SUB-RULE's sub-rule.
    QString target = QStringLiteral("DIRECT");
    bool src = false;
    bool noResolve = false;

    bool operator==(const RuleDraft &) const = default;

    // The draft of a stored rule, or the parse error of a rule string that has no parse.
    static std::variant<RuleDraft, QString> of(const Rule &rule);

    // The rule string: type, payload and target, and the flags for the types that take them.
    QString value() const;
};

// The targets the target field offers, in order.
QStringList ruleTargetNames();

// The field checks: the message of an empty text, none when filled (blanks count as filled).
std::optional<QString> validateRuleContent(const QString &text);
std::optional<QString> validateRuleTarget(const QString &text);

// The dialog's result. Adding: a new rule with a fresh id. Editing: the rule under its id with
// the draft's string, or the stored rule itself when the draft is still the one it opened with,
// so a rule the dialog cannot fully show (MATCH, a flag its type ignores) is written back as it
// was.
Rule ruleOfDraft(const RuleDraft &draft, const std::optional<Rule> &editing,
                 const RuleDraft &initial);

} // namespace ovra
