/*
 * Pins how ParsedRule reads a comma-separated rule line and prints it back, and how Rule carries
 * an id and that line to and from JSON. Each parse row checks the parsed fields and the printed
 * text, then parses the printed text again to show the two forms agree. Flag printing is checked
 * for every RuleAction value. The list helper updateWith is checked both for replacing a rule and
 * for prepending one.
 */
#include <QtTest>
#include <QUuid>

#include "common/enum_table.h"
#include "model/rule.h"

using namespace ovra;

namespace {

// A null QString in a table row stands for an absent field.
std::optional<QString> opt(const QString &text)
{
    // The rows' default-built `none` is a null QString and maps to nullopt. A literal "" is a
    // present empty field, so MATCH's empty content compares as an empty value rather than an
    // absent one.
    return text.isNull() ? std::nullopt : std::optional<QString>(text);
}

} // namespace

class TestRule : public QObject
{
    Q_OBJECT

private slots:
    void parsesAndPrints_data();
    void parsesAndPrints();
    void tooFewFieldsFail_data();
    void tooFewFieldsFail();
    void flagsPrintedOnlyForTypesWithParams_data();
    void flagsPrintedOnlyForTypesWithParams();
    void ruleJson_data();
    void ruleJson();
    void ruleWithValueHasFreshId();
    void updateWithReplacesInPlace();
    void updateWithPutsNewRuleFirst();
};

// The rows show the reading rules. The first field picks the action, and an unknown word reads as
// DOMAIN. A field that is exactly src or no-resolve is a flag wherever it stands. The last
// remaining field is the target, or the sub-rule name for SUB-RULE. Everything in between is
// joined back with its commas into the content, or into the provider for RULE-SET. Blanks are
// kept, and flags match only whole fields.
void TestRule::parsesAndPrints_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("content");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("provider");
    QTest::addColumn<QString>("subRule");
    QTest::addColumn<bool>("noResolve");
    QTest::addColumn<bool>("src");
    QTest::addColumn<QString>("printed");

    const QString none;
    QTest::newRow("ip-cidr no-resolve")
        << "IP-CIDR,10.0.0.0/8,DIRECT,no-resolve"
        << "IP_CIDR"
        << "10.0.0.0/8"
        << "DIRECT" << none << none << true << false << "IP-CIDR,10.0.0.0/8,DIRECT,no-resolve";
    // src is printed before no-resolve, whatever order the input had.
    QTest::newRow("flags reordered on print")
        << "IP-CIDR,10.0.0.0/8,DIRECT,no-resolve,src"
        << "IP_CIDR"
        << "10.0.0.0/8"
        << "DIRECT" << none << none << true << true << "IP-CIDR,10.0.0.0/8,DIRECT,src,no-resolve";
    QTest::newRow("flag anywhere")
        << "GEOIP,src,CN,DIRECT"
        << "GEOIP"
        << "CN"
        << "DIRECT" << none << none << false << true << "GEOIP,CN,DIRECT,src";
    QTest::newRow("flag dropped for type without params")
        << "DOMAIN-KEYWORD,ads,REJECT,no-resolve"
        << "DOMAIN_KEYWORD"
        << "ads"
        << "REJECT" << none << none << true << false << "DOMAIN-KEYWORD,ads,REJECT";
    QTest::newRow("unknown word is DOMAIN")
        << "domain-suffix,example.com,DIRECT"
        << "DOMAIN"
        << "example.com"
        << "DIRECT" << none << none << false << false << "DOMAIN,example.com,DIRECT";
    QTest::newRow("rule-set") << "RULE-SET,lan,DIRECT"
                              << "RULE_SET" << none << "DIRECT"
                              << "lan" << none << false << false << "RULE-SET,lan,DIRECT";
    QTest::newRow("rule-set flags")
        << "RULE-SET,lan,DIRECT,no-resolve,src"
        << "RULE_SET" << none << "DIRECT"
        << "lan" << none << true << true << "RULE-SET,lan,DIRECT,src,no-resolve";
    QTest::newRow("sub-rule") << "SUB-RULE,(NETWORK,tcp),sub"
                              << "SUB_RULE"
                              << "(NETWORK,tcp)" << none << none << "sub" << false << false
                              << "SUB-RULE,(NETWORK,tcp),sub";
    // With only two fields the content is an empty but present value, so printing writes an empty
    // field between the action and the target.
    QTest::newRow("match") << "MATCH,DIRECT"
                           << "MATCH"
                           << ""
                           << "DIRECT" << none << none << false << false << "MATCH,,DIRECT";
    // src is taken as a flag even when it is the only payload, which leaves the content empty.
    QTest::newRow("payload that is exactly src")
        << "DOMAIN-KEYWORD,src,DIRECT"
        << "DOMAIN_KEYWORD"
        << ""
        << "DIRECT" << none << none << false << true << "DOMAIN-KEYWORD,,DIRECT";
    QTest::newRow("flag letters inside longer texts")
        << "DOMAIN,srcset.com,no-resolver"
        << "DOMAIN"
        << "srcset.com"
        << "no-resolver" << none << none << false << false << "DOMAIN,srcset.com,no-resolver";
    QTest::newRow("blanks kept") << "DOMAIN, ads, REJECT"
                                 << "DOMAIN"
                                 << " ads"
                                 << " REJECT" << none << none << false << false
                                 << "DOMAIN, ads, REJECT";
    // Trailing commas give empty fields: the last one becomes an empty target, and the one before
    // is joined onto the content as "a.com,".
    QTest::newRow("empty fields kept") << "DOMAIN,a.com,,"
                                       << "DOMAIN"
                                       << "a.com,"
                                       << "" << none << none << false << false << "DOMAIN,a.com,,";
    // " no-resolve" is not exactly a flag, so it stays a field and becomes the target, which
    // pushes DIRECT into the content.
    QTest::newRow("flag with blank is a field") << "IP-CIDR,1.1.1.1/32,DIRECT, no-resolve"
                                                << "IP_CIDR"
                                                << "1.1.1.1/32,DIRECT"
                                                << " no-resolve" << none << none << false << false
                                                << "IP-CIDR,1.1.1.1/32,DIRECT, no-resolve";
    QTest::newRow("logical rule keeps inner commas")
        << "AND,((DOMAIN,ads),(NETWORK,UDP)),REJECT"
        << "AND"
        << "((DOMAIN,ads),(NETWORK,UDP))"
        << "REJECT" << none << none << false << false << "AND,((DOMAIN,ads),(NETWORK,UDP)),REJECT";
}

void TestRule::parsesAndPrints()
{
    QFETCH(QString, text);
    QFETCH(QString, action);
    QFETCH(QString, content);
    QFETCH(QString, target);
    QFETCH(QString, provider);
    QFETCH(QString, subRule);
    QFETCH(bool, noResolve);
    QFETCH(bool, src);
    QFETCH(QString, printed);

    const ParsedRule rule = ParsedRule::parseString(text);
    QCOMPARE(QString::fromStdString(enumName(rule.ruleAction)), action);
    QCOMPARE(rule.content, opt(content));
    QCOMPARE(rule.ruleTarget, opt(target));
    QCOMPARE(rule.ruleProvider, opt(provider));
    QCOMPARE(rule.subRule, opt(subRule));
    QCOMPARE(rule.noResolve, noResolve);
    QCOMPARE(rule.src, src);
    QCOMPARE(rule.value(), printed);
    // What was printed parses to the same rule, apart from flags the type does not print.
    ParsedRule again = ParsedRule::parseString(rule.value());
    // Types without params drop their flags on print, so the reparsed rule has them false. Copying
    // them over makes the comparison cover only what was printed.
    if (!hasParams(rule.ruleAction)) {
        again.src = rule.src;
        again.noResolve = rule.noResolve;
    }
    QVERIFY(again == rule);
}

// Flags do not count as fields, so "DOMAIN,src" leaves one field. The rows show that fewer than
// two non-flag fields make parseString throw ArgumentError.
void TestRule::tooFewFieldsFail_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("single word") << "MATCH";
    QTest::newRow("only flags") << "src,no-resolve";
    QTest::newRow("empty") << "";
    QTest::newRow("word and flag") << "DOMAIN,src";
}

void TestRule::tooFewFieldsFail()
{
    QFETCH(QString, text);
    QVERIFY_THROWS_EXCEPTION(ArgumentError, ParsedRule::parseString(text));
}

void TestRule::flagsPrintedOnlyForTypesWithParams_data()
{
    QTest::addColumn<int>("action");
    QTest::addColumn<bool>("printsFlags");
    // Each RuleAction gets a row; only the seven actions listed here are expected to print flags.
    for (const RuleAction action : enumValues<RuleAction>()) {
        const bool withParams = action == RuleAction::GEOIP || action == RuleAction::IP_ASN ||
                                action == RuleAction::SRC_IP_ASN || action == RuleAction::IP_CIDR ||
                                action == RuleAction::IP_CIDR6 || action == RuleAction::IP_SUFFIX ||
                                action == RuleAction::RULE_SET;
        QTest::newRow(enumName(action).c_str()) << static_cast<int>(action) << withParams;
    }
}

void TestRule::flagsPrintedOnlyForTypesWithParams()
{
    QFETCH(int, action);
    QFETCH(bool, printsFlags);
    ParsedRule rule;
    rule.ruleAction = static_cast<RuleAction>(action);
    // Content and provider share "p", and target and sub-rule share "t", so whichever pair an
    // action prints, the expected text is word,p,t.
    rule.content = rule.ruleProvider = QStringLiteral("p");
    rule.ruleTarget = rule.subRule = QStringLiteral("t");
    rule.noResolve = rule.src = true;
    const QString word = ruleActionWord(rule.ruleAction);
    QCOMPARE(rule.value(), printsFlags ? word + ",p,t,src,no-resolve" : word + ",p,t");
    // Reparsing the printed word must give back the same action, so each action word is one that
    // parseString recognises rather than falling back to DOMAIN.
    QCOMPARE(ParsedRule::parseString(rule.value()).ruleAction, rule.ruleAction);
}

void TestRule::ruleJson_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<bool>("valid");
    // Only a string id and a string value are accepted. Extra keys are ignored, while a missing
    // key, a null value or a number id makes fromJson throw.
    QTest::newRow("both keys") << R"({"id":"r1","value":"MATCH,DIRECT"})" << true;
    QTest::newRow("extra key ignored") << R"({"id":"r1","value":"MATCH,DIRECT","x":1})" << true;
    QTest::newRow("missing id") << R"({"value":"MATCH,DIRECT"})" << false;
    QTest::newRow("null value") << R"({"id":"r1","value":null})" << false;
    QTest::newRow("number id") << R"({"id":1,"value":"MATCH,DIRECT"})" << false;
}

void TestRule::ruleJson()
{
    QFETCH(QString, json);
    QFETCH(bool, valid);
    const Json parsed = Json::parse(json.toStdString());
    if (!valid) {
        QVERIFY_THROWS_EXCEPTION(std::exception, Rule::fromJson(parsed));
        return;
    }
    const Rule rule = Rule::fromJson(parsed);
    QCOMPARE(rule, (Rule{"r1", "MATCH,DIRECT"}));
    // The dump is compared as text, so toJson must emit these two keys and nothing else.
    QCOMPARE(QString::fromStdString(rule.toJson().dump()),
             QStringLiteral(R"({"id":"r1","value":"MATCH,DIRECT"})"));
    QCOMPARE(Rule::fromJson(rule.toJson()), rule);
}

void TestRule::ruleWithValueHasFreshId()
{
    const Rule a = Rule::withValue("DOMAIN,a.com,DIRECT");
    const Rule b = Rule::withValue("DOMAIN,a.com,DIRECT");
    QCOMPARE(a.value, QStringLiteral("DOMAIN,a.com,DIRECT"));
    // Two rules with the same value still get different ids, and the id parses as a random
    // (version 4) UUID.
    QVERIFY(a.id != b.id);
    QCOMPARE(QUuid::fromString(a.id).version(), QUuid::Random);
}

void TestRule::updateWithReplacesInPlace()
{
    // Two rules share id "2". Only the first of them is expected to be replaced, at its own
    // position.
    const QList<Rule> rules{{"1", "A,a,DIRECT"}, {"2", "B,b,DIRECT"}, {"2", "C,c,DIRECT"}};
    const QList<Rule> updated = updateWith(rules, Rule{"2", "D,d,REJECT"});
    QCOMPARE(updated, (QList<Rule>{{"1", "A,a,DIRECT"}, {"2", "D,d,REJECT"}, {"2", "C,c,DIRECT"}}));
    // The input list keeps its old rule, so updateWith returns a changed copy.
    QCOMPARE(rules.at(1).value, QStringLiteral("B,b,DIRECT"));
}

void TestRule::updateWithPutsNewRuleFirst()
{
    const QList<Rule> rules{{"1", "A,a,DIRECT"}, {"2", "B,b,DIRECT"}};
    // When no id matches, the new rule goes to the front, ahead of the existing ones in their
    // order.
    QCOMPARE(updateWith(rules, Rule{"3", "C,c,DIRECT"}),
             (QList<Rule>{{"3", "C,c,DIRECT"}, {"1", "A,a,DIRECT"}, {"2", "B,b,DIRECT"}}));
}

QTEST_GUILESS_MAIN(TestRule)
#include "tst_rule.moc"
