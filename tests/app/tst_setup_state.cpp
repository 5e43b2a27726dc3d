/*
 * Checks SetupState::needSetup, which compares the current state with the last applied one and
 * reports whether the setup must run again. Each row changes a copy of base() in one or two
 * fields. A new profile id, a changed or missing update date, and switching overrideDns all count.
 * Added rules count only under the standard overwrite, and script content only under the script
 * overwrite. DNS edits count only while overrideDns is on. A missing last state always needs
 * setup.
 */
#include <QTest>

#include "app/setup_state.h"

using namespace ovra;

namespace {

// Fully populated, standard overwrite with both a rule and a script, so each row can flip a single
// field.
SetupState base()
{
    SetupState state;
    state.profileId = QStringLiteral("p1");
    state.profileLastUpdateDate = 1700000000000;
    state.overwriteType = OverwriteType::standard;
    state.addedRules = {Rule{QStringLiteral("r1"), QStringLiteral("DOMAIN,a.example,DIRECT")}};
    state.scriptContent = QStringLiteral("function main(c) { return c; }");
    return state;
}

} // namespace

class TestSetupState : public QObject
{
    Q_OBJECT

private slots:
    void needSetup_data();
    void needSetup();
    void neverApplied();
};

void TestSetupState::needSetup_data()
{
    QTest::addColumn<SetupState>("last");
    QTest::addColumn<SetupState>("current");
    QTest::addColumn<bool>("expected");

    const SetupState last = base();
    // Copies last and applies one change, so a row differs from base only in what its lambda
    // touches.
    auto with = [&](auto change) {
        SetupState s = last;
        change(s);
        return s;
    };

    QTest::newRow("same") << last << last << false;
    QTest::newRow("other profile")
        << last << with([](SetupState &s) { s.profileId = "p2"; }) << true;
    QTest::newRow("updated profile")
        << last << with([](SetupState &s) { s.profileLastUpdateDate = 1700000000001; }) << true;
    QTest::newRow("update date gone")
        << last << with([](SetupState &s) { s.profileLastUpdateDate.reset(); }) << true;
    QTest::newRow("standard, script edited")
        << last << with([](SetupState &s) { s.scriptContent = "x"; }) << false;
    QTest::newRow("standard, rule added") << last << with([](SetupState &s) {
        s.addedRules.append(Rule{"r2", "MATCH,DIRECT"});
    }) << true;
    // The same text under a new id counts as a change.
    QTest::newRow("standard, rule re-added")
        << last << with([](SetupState &s) { s.addedRules[0].id = "r9"; }) << true;

    // Base as a script overwrite. It is the last state in the script rows and the current state in
    // "kind changed alone".
    const SetupState script = with([](SetupState &s) { s.overwriteType = OverwriteType::script; });
    QTest::newRow("script, script edited") << script << with([](SetupState &s) {
        s.overwriteType = OverwriteType::script;
        s.scriptContent = "x";
    }) << true;
    QTest::newRow("script, rule added") << script << with([](SetupState &s) {
        s.overwriteType = OverwriteType::script;
        s.addedRules.clear();
    }) << false;
    // The script text is the same on both sides, so switching the kind alone needs no setup.
    QTest::newRow("kind changed alone") << last << script << false;
    QTest::newRow("kind and script changed") << last << with([](SetupState &s) {
        s.overwriteType = OverwriteType::script;
        s.scriptContent.reset();
    }) << true;

    QTest::newRow("override switched")
        << last << with([](SetupState &s) { s.overrideDns = true; }) << true;
    QTest::newRow("dns edited, override off")
        << last << with([](SetupState &s) { s.dns.ipv6 = !s.dns.ipv6; }) << false;
    const SetupState overriding = with([](SetupState &s) { s.overrideDns = true; });
    QTest::newRow("dns edited, override on") << overriding << with([](SetupState &s) {
        s.overrideDns = true;
        s.dns.nameserver.append("tls://1.1.1.1");
    }) << true;
}

void TestSetupState::needSetup()
{
    QFETCH(SetupState, last);
    QFETCH(SetupState, current);
    QFETCH(bool, expected);
    QCOMPARE(current.needSetup(last), expected);
}

void TestSetupState::neverApplied()
{
    // nullopt means no setup has been applied yet.
    QVERIFY(base().needSetup(std::nullopt));
}

QTEST_GUILESS_MAIN(TestSetupState)
#include "tst_setup_state.moc"
