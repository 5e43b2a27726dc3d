#pragma once

#include <optional>

#include <QList>
#include <QString>

#include "model/enums.h"
#include "model/record.h"

namespace ovra {

// One added rule: an identifier and a rule string in the core's own syntax.
struct Rule
{
    QString id;
    QString value;

    OVRA_RECORD_DECLARE(Rule)
    static auto fields()
    {
        return std::tuple{field("id", &Rule::id).required(),
                          field("value", &Rule::value).required()};
    }

    // A rule with a fresh random id. (Named apart from the `value` field it fills.)
    static Rule withValue(const QString &value);
};

// The list with the rule of the same id replaced in place, or the rule put first when no rule
// has its id. The given list is not changed.
QList<Rule> updateWith(const QList<Rule> &rules, const Rule &rule);

// One rule string taken apart: "TYPE,payload,target[,src][,no-resolve]". RULE-SET keeps its
// payload in `ruleProvider`, SUB-RULE its last field in `subRule`.
struct ParsedRule
{
    RuleAction ruleAction = RuleAction::DOMAIN;
    std::optional<QString> content;
    std::optional<QString> ruleTarget;
    std::optional<QString> ruleProvider;
    std::optional<QString> subRule;
    bool noResolve = false;
    bool src = false;

    // Not stored: the table serves equality, hash and the text form.
    static constexpr std::string_view recordName = "ParsedRule";
    bool operator==(const ParsedRule &) const = default;
    QString toString() const { return recordText(*this); }
    static auto fields()
    {
        return std::tuple{transientField("ruleAction", &ParsedRule::ruleAction),
                          transientField("content", &ParsedRule::content),
                          transientField("ruleTarget", &ParsedRule::ruleTarget),
                          transientField("ruleProvider", &ParsedRule::ruleProvider),
                          transientField("subRule", &ParsedRule::subRule),
                          transientField("noResolve", &ParsedRule::noResolve),
                          transientField("src", &ParsedRule::src)};
    }

    // Fails with an `ArgumentError` when fewer than two fields remain once the flags are out.
    static ParsedRule parseString(const QString &text);

    // The rule string; the flags are printed only for the types that take them.
    QString value() const;

    // Whether a field of a rule string is one of the flags ("src", "no-resolve") rather than
    // part of the rule.
    static bool isFlagField(const QString &field);
};

} // namespace ovra
