/*
 * Checks resolveMatchTargets: in a list of added rules, a MATCH target is replaced by the
 * profile's catch-all policy, and the rules stay as given when the profile has none.
 */
#include <QTest>

#include "app/config_merge.h"

using namespace ovra;

// The added rules' "MATCH" targets take the profile's catch-all policy; only the target changes.
class TestConfigMerge : public QObject
{
    Q_OBJECT

private slots:
    // Rows show that the target's letter case does not matter, that only the target field is
    // rewritten, and that SUB-RULE rules and single-field text are left alone.
    void matchTargets_data()
    {
        QTest::addColumn<QString>("rule");
        QTest::addColumn<QString>("resolved");
        QTest::newRow("type word kept") << "DOMAIN-WILDCARD,*.example.com,MATCH"
                                        << "DOMAIN-WILDCARD,*.example.com,Proxy";
        QTest::newRow("letter case kept") << "domain-suffix,example.org,MATCH"
                                          << "domain-suffix,example.org,Proxy";
        QTest::newRow("content spelled like a flag") << "DOMAIN,src,MATCH"
                                                     << "DOMAIN,src,Proxy";
        QTest::newRow("flag after the target") << "IP-CIDR,10.0.0.0/8,match,no-resolve"
                                               << "IP-CIDR,10.0.0.0/8,Proxy,no-resolve";
        QTest::newRow("blanks kept") << "DOMAIN, a.com ,MATCH"
                                     << "DOMAIN, a.com ,Proxy";
        QTest::newRow("logical rule") << "AND,((DOMAIN,a.com),(NETWORK,UDP)),MATCH"
                                      << "AND,((DOMAIN,a.com),(NETWORK,UDP)),Proxy";
        // The rule type word MATCH stays; only the target is replaced.
        QTest::newRow("a MATCH rule itself") << "MATCH,MATCH"
                                             << "MATCH,Proxy";
        QTest::newRow("other target untouched") << "DOMAIN,a.com,DIRECT"
                                                << "DOMAIN,a.com,DIRECT";
        QTest::newRow("sub-rule untouched") << "SUB-RULE,(NETWORK,TCP),MATCH"
                                            << "SUB-RULE,(NETWORK,TCP),MATCH";
        QTest::newRow("not a rule") << "MATCH"
                                    << "MATCH";
    }
    void matchTargets()
    {
        QFETCH(QString, rule);
        QFETCH(QString, resolved);
        // The profile has two MATCH rules and the later one's policy, Proxy, is expected; the
        // second added rule shows each rule in the list is resolved.
        const Json profile = Json::array({"DOMAIN,b.com,DIRECT", "MATCH,Other", "MATCH,Proxy"});
        QCOMPARE(resolveMatchTargets({rule, QStringLiteral("DOMAIN,c.com,MATCH")}, profile),
                 (QList<QString>{resolved, QStringLiteral("DOMAIN,c.com,Proxy")}));
    }

    void withoutAProfilePolicyRulesStayAsGiven()
    {
        const QList<QString> added{QStringLiteral("DOMAIN,src,MATCH")};
        QCOMPARE(resolveMatchTargets(added, Json::array({"DOMAIN,b.com,DIRECT"})), added);
        // A MATCH rule with an empty policy counts as no policy.
        QCOMPARE(resolveMatchTargets(added, Json::array({"MATCH,"})), added);
    }
};

QTEST_GUILESS_MAIN(TestConfigMerge)
#include "tst_config_merge.moc"
