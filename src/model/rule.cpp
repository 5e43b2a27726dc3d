/*
 * Creates rules with random ids, replaces or adds a rule by id, and takes a rule string apart into
 * a ParsedRule and back. `parseString` removes the flag fields, reads the type from the first
 * field and the target from the last, and rejoins what lies between. `value` writes type, payload
 * and target, then the flags.
 */
#include "model/rule.h"

#include <QStringList>
#include <QUuid>

#include "common/enum_table.h"

namespace ovra {

namespace {
const QString kSrc = QStringLiteral("src");
const QString kNoResolve = QStringLiteral("no-resolve");
} // namespace

Rule Rule::withValue(const QString &value)
{
    return Rule{QUuid::createUuid().toString(QUuid::WithoutBraces), value};
}

QList<Rule> updateWith(const QList<Rule> &rules, const Rule &rule)
{
    // Works on a copy; only the first rule with a matching id is replaced, and the loop stops
    // there.
    QList<Rule> out = rules;
    for (Rule &held : out) {
        if (held.id == rule.id) {
            held = rule;
            return out;
        }
    }
    out.prepend(rule);
    return out;
}

ParsedRule ParsedRule::parseString(const QString &text)
{
    // Fields are neither trimmed nor dropped when empty: the core sees them as written.
    const QStringList tokens = text.split(QLatin1Char(','));
    ParsedRule rule;
    QStringList working;
    working.reserve(tokens.size());
    for (const QString &token : tokens) {
        if (token == kSrc)
            rule.src = true;
        else if (token == kNoResolve)
            rule.noResolve = true;
        else
            working.append(token);
    }
    if (working.size() < 2)
        throw ArgumentError("a rule needs a type and a target: \"" + text.toStdString() + "\"");

    // A type word that is not recognised reads as DOMAIN rather than failing.
    rule.ruleAction = ruleActionForWord(working.first()).value_or(RuleAction::DOMAIN);

    const QString &last = working.last();
    if (rule.ruleAction == RuleAction::SUB_RULE)
        rule.subRule = last;
    else
        rule.ruleTarget = last;

    // Logical rules carry commas inside their payload; join the middle back as it was.
    const QString middle = working.mid(1, working.size() - 2).join(QLatin1Char(','));
    if (rule.ruleAction == RuleAction::RULE_SET)
        rule.ruleProvider = middle;
    else
        rule.content = middle;
    return rule;
}

bool ParsedRule::isFlagField(const QString &field)
{
    return field == kSrc || field == kNoResolve;
}

QString ParsedRule::value() const
{
    QStringList fields;
    fields.append(ruleActionWord(ruleAction));
    const auto &middle = ruleAction == RuleAction::RULE_SET ? ruleProvider : content;
    const auto &last = ruleAction == RuleAction::SUB_RULE ? subRule : ruleTarget;
    // A missing field keeps its place so the target stays the last field.
    fields.append(middle.value_or(QString()));
    fields.append(last.value_or(QString()));
    if (hasParams(ruleAction)) {
        if (src)
            fields.append(kSrc);
        if (noResolve)
            fields.append(kNoResolve);
    }
    return fields.join(QLatin1Char(','));
}

OVRA_RECORD_DEFINE(Rule)

} // namespace ovra
