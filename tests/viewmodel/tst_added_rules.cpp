/*
 * Tests the added-rules settings page: AddedRulesViewModel over a shared store of rules, and the
 * RuleDraft functions that turn a rule string into an editable form and back. RulesFixture seeds
 * the store's rules before building the view model over the fixture's shared context. It reads
 * back the stored values, ids and row texts, so each check compares the store and the rows
 * together. pageOperations applies a callable from each table row to a fresh fixture of three
 * rules a, b, c, then checks values, ids and the changed flag. The other tests cover selection and
 * back handling, deletion confirmed through the fixture's recording UI, an empty start, and draft
 * round trips.
 */
#include <functional>

#include <QSignalSpy>
#include <QTest>

#include "app/global_state.h"
#include "app/support/app_fakes.h"
#include "common/enum_table.h"
#include "fakes/shared_state_fixture.h"
#include "l10n/app_localizations.h"
#include "state/notifiers.h"
#include "support/await_task.h"
#include "viewmodel/settings/added_rules_view_model.h"
#include "viewmodel/settings/rule_draft.h"

using namespace ovra;
using ovra::test::awaitTask;

namespace {

// Inherits the store, shared state and recording UI from SharedStateFixture. The rules go into the
// store before the model is made, so the model's opening list is exactly these rules.
struct RulesFixture : test::SharedStateFixture
{
    std::unique_ptr<AddedRulesViewModel> model;

    explicit RulesFixture(QList<Rule> rules)
    {
        store.config.rules = std::move(rules);
        model = std::make_unique<AddedRulesViewModel>(shared.context());
    }

    QStringList values() const
    {
        QStringList out;
        for (const Rule &rule : store.config.rules)
            out << rule.value;
        return out;
    }
    QStringList ids() const
    {
        QStringList out;
        for (const Rule &rule : store.config.rules)
            out << rule.id;
        return out;
    }
    // What the rows show, which must follow the store.
    QStringList shown() const
    {
        QStringList out;
        // Reads each row's TextRole, so a row that is out of step with the store shows up as a
        // mismatch against values().
        for (int row = 0; row < model->rowCount(); ++row)
            out << model->index(row).data(AddedRulesViewModel::TextRole).toString();
        return out;
    }
};

// Ids a, b and c are the handles that the selection steps and the expected ids refer to.
const QList<Rule> kThreeRules{{"a", "DOMAIN,a.com,DIRECT"},
                              {"b", "DOMAIN-SUFFIX,b.com,REJECT"},
                              {"c", "GEOIP,CN,DIRECT,no-resolve"}};

using RulesStep = std::function<void(RulesFixture &)>;

QSet<QString> idSet(std::initializer_list<const char *> ids)
{
    QSet<QString> out;
    for (const char *id : ids)
        out.insert(QString::fromLatin1(id));
    return out;
}

} // namespace

// Registers the step type so that QTest can carry it in a data column.
Q_DECLARE_METATYPE(RulesStep)

class TstAddedRules : public QObject
{
    Q_OBJECT

private slots:
    // English strings are loaded so that the message texts compared below, such as the delete
    // question, are fixed.
    void initTestCase() { AppLocalizations::load(l10n::Locale{"en", std::nullopt, std::nullopt}); }

    // The page's edge cases, each from three stored rules a, b, c.
    void pageOperations_data()
    {
        QTest::addColumn<RulesStep>("steps");
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QStringList>("ids");
        // changed is the model's isChanged after the steps; it is false in every row whose list
        // ends equal to the opening one, even after edits.
        QTest::addColumn<bool>("changed");
        const QStringList abc{kThreeRules[0].value, kThreeRules[1].value, kThreeRules[2].value};

        // A new rule goes before a, b, c; its id is fresh and unknown, so the ids column is left
        // empty and is not checked.
        QTest::newRow("add goes first") << RulesStep([](RulesFixture &f) {
            f.model->addOrUpdate(Rule::withValue("DOMAIN,new.com,DIRECT"));
        }) << (QStringList{"DOMAIN,new.com,DIRECT"} + abc)
                                        << QStringList() << true;
        QTest::newRow("edit keeps place and id") << RulesStep([](RulesFixture &f) {
            f.model->addOrUpdate(Rule{"b", "DOMAIN,b2.com,DIRECT"});
        }) << QStringList{abc[0], "DOMAIN,b2.com,DIRECT", abc[2]}
                                                 << QStringList{"a", "b", "c"} << true;
        // The target counts positions before removal, so 3 means after the last row: a moves to
        // the end, giving b, c, a.
        QTest::newRow("drag first below last") << RulesStep([](RulesFixture &f) {
            f.model->reorder(0, 3);
        }) << QStringList{abc[1], abc[2], abc[0]} << QStringList{"b", "c", "a"} << true;
        QTest::newRow("drag last to top") << RulesStep([](RulesFixture &f) {
            f.model->reorder(2, 0);
        }) << QStringList{abc[2], abc[0], abc[1]} << QStringList{"c", "a", "b"} << true;
        // Dropping b before c puts it where it already is, so nothing changes and the page does
        // not count as changed.
        QTest::newRow("drop in place") << RulesStep([](RulesFixture &f) {
            f.model->reorder(1, 2);
        }) << abc << QStringList{"a", "b", "c"} << false;
        // A confirmed delete of everything empties the store and ends selecting; reset then
        // discards the later addition and brings back a, b, c with their ids.
        QTest::newRow("delete all, add, reset") << RulesStep([](RulesFixture &f) {
            f.model->selectAll();
            f.appUi.answer = true;
            QVERIFY(awaitTask(f.model->deleteSelected()));
            QVERIFY(f.store.config.rules.isEmpty());
            QVERIFY(!f.model->isSelecting());
            f.model->addOrUpdate(Rule::withValue("DOMAIN,later.com,DIRECT"));
            QVERIFY(awaitTask(f.model->reset()));
        }) << abc << QStringList{"a", "b", "c"} << false;
        // A false answer deletes nothing and keeps the selection for another try.
        QTest::newRow("delete cancelled") << RulesStep([](RulesFixture &f) {
            f.model->toggleSelected("a");
            f.appUi.answer = false;
            QVERIFY(!awaitTask(f.model->deleteSelected()));
            QCOMPARE(f.model->selection(), idSet({"a"}));
        }) << abc << QStringList{"a", "b", "c"} << false;
        // An empty answer, like a closed dialog, also deletes nothing.
        QTest::newRow("delete dismissed") << RulesStep([](RulesFixture &f) {
            f.model->toggleSelected("c");
            f.appUi.answer = std::nullopt;
            QVERIFY(!awaitTask(f.model->deleteSelected()));
        }) << abc << QStringList{"a", "b", "c"} << false;
        QTest::newRow("delete two") << RulesStep([](RulesFixture &f) {
            f.model->toggleSelected("a");
            f.model->toggleSelected("c");
            f.appUi.answer = true;
            QVERIFY(awaitTask(f.model->deleteSelected()));
        }) << QStringList{abc[1]} << QStringList{"b"} << true;
    }

    void pageOperations()
    {
        QFETCH(RulesStep, steps);
        QFETCH(QStringList, values);
        QFETCH(QStringList, ids);
        QFETCH(bool, changed);
        RulesFixture f(kThreeRules);
        steps(f);
        QCOMPARE(f.values(), values);
        QCOMPARE(f.shown(), values);
        // An empty ids column means the ids are not compared.
        if (!ids.isEmpty())
            QCOMPARE(f.ids(), ids);
        QCOMPARE(f.model->isChanged(), changed);
    }

    // Select all on a partial selection selects every rule; again, it clears the selection. Back
    // clears a selection first and only then lets the page close.
    void selectionAndBack()
    {
        RulesFixture f(kThreeRules);
        // Toggling b, selecting all, and selecting all again give three selection changes.
        QSignalSpy selection(f.model.get(), &AddedRulesViewModel::selectionChanged);
        f.model->toggleSelected("b");
        QCOMPARE(f.model->index(1).data(AddedRulesViewModel::SelectedRole).toBool(), true);
        f.model->selectAll();
        QCOMPARE(f.model->selection(), idSet({"a", "b", "c"}));
        f.model->selectAll();
        QVERIFY(!f.model->isSelecting());
        QCOMPARE(selection.size(), 3);
        // The selection lives in the shared store under the page's key.
        f.model->toggleSelected("a");
        QCOMPARE(f.store.appState.selectedItemsMap.value(f.model->selectionKey()), idSet({"a"}));
        // The first back only clears the selection and returns false; the second returns true,
        // which lets the page close.
        QVERIFY(!f.model->handleBack());
        QVERIFY(!f.model->isSelecting());
        QVERIFY(f.model->handleBack());
        // A second page starts with nothing selected.
        AddedRulesViewModel other(f.shared.context());
        f.model->toggleSelected("a");
        // Each page gets its own key, so a selected in the first page leaves the second with
        // nothing selected.
        QVERIFY(other.selectionKey() != f.model->selectionKey());
        QVERIFY(!other.isSelecting());
    }

    // The delete question names rules; what is deleted is the selection when it is confirmed.
    void deleteTakesTheSelectionAtConfirm()
    {
        RulesFixture f(kThreeRules);
        f.model->toggleSelected("a");
        f.appUi.answer = true;
        // The question is asked as soon as the task starts, before it is awaited; after
        // confirmation only a is removed.
        auto task = f.model->deleteSelected();
        QCOMPARE(f.appUi.messages.size(), 1);
        // The text names rules in general, not the selected rule.
        QCOMPARE(f.appUi.messages[0].text,
                 appLocalizations.deleteMultipTip(appLocalizations.rule()));
        QVERIFY(awaitTask(std::move(task)));
        QCOMPARE(f.ids(), QStringList({"b", "c"}));
    }

    // An empty list at the opening: reset is offered once a rule is added, and brings the empty
    // list back.
    void emptyAtOpening()
    {
        RulesFixture f({});
        QCOMPARE(f.model->rowCount(), 0);
        QVERIFY(!f.model->isChanged());
        // Starting empty, the first added rule flips the changed state once and the confirmed
        // reset flips it back, for two signals in total.
        QSignalSpy changed(f.model.get(), &AddedRulesViewModel::changedStateChanged);
        f.model->addOrUpdate(Rule::withValue("DOMAIN,x,DIRECT"));
        QCOMPARE(changed.size(), 1);
        f.appUi.answer = true;
        QVERIFY(awaitTask(f.model->reset()));
        QVERIFY(f.store.config.rules.isEmpty());
        QCOMPARE(f.model->rowCount(), 0);
        QCOMPARE(changed.size(), 2);
    }

    // Every rule type, through the draft and back, prints the same rule text; a changed draft of
    // a RULE-SET or SUB-RULE keeps its provider or sub-rule.
    void draftRoundTrips_data()
    {
        QTest::addColumn<QString>("text");
        // One row per rule action, each with a payload and DIRECT, plus src and no-resolve where
        // the action takes parameters.
        for (RuleAction action : enumValues<RuleAction>()) {
            const QString word = ruleActionWord(action);
            QString text = word + ",payload,DIRECT";
            if (hasParams(action))
                text += ",src,no-resolve";
            QTest::newRow(qPrintable(word)) << text;
        }
        QTest::newRow("logical payload with commas")
            << QStringLiteral("AND,((DOMAIN,a.com),(NETWORK,UDP)),REJECT");
        QTest::newRow("sub-rule") << QStringLiteral("SUB-RULE,(NETWORK,tcp),streaming");
        QTest::newRow("rule set with flag") << QStringLiteral("RULE-SET,ads,REJECT,no-resolve");
        QTest::newRow("group target") << QStringLiteral("DOMAIN,x.com,Proxy Group");
    }

    void draftRoundTrips()
    {
        QFETCH(QString, text);
        const Rule rule{"id1", text};
        const auto parsed = RuleDraft::of(rule);
        QVERIFY(std::holds_alternative<RuleDraft>(parsed));
        const RuleDraft draft = std::get<RuleDraft>(parsed);
        QCOMPARE(draft.value(), text);
        // With the draft unchanged, ruleOfDraft gives back the same rule, id and text alike.
        QCOMPARE(ruleOfDraft(draft, rule, draft), rule);
        RuleDraft changed = draft;
        // Changing only the target must keep the id, put REJECT into the text, and leave the
        // parsed content as it was.
        changed.target = QStringLiteral("REJECT");
        const Rule written = ruleOfDraft(changed, rule, draft);
        QCOMPARE(written.id, rule.id);
        QVERIFY(written.value.contains(QStringLiteral(",REJECT")));
        // Index 0 is the RuleDraft alternative, so the rewritten text still parses.
        QCOMPARE(RuleDraft::of(written).index(), std::size_t(0));
        QCOMPARE(std::get<RuleDraft>(RuleDraft::of(written)).content, draft.content);
    }

    // Stored rules the dialog cannot show whole are written back unchanged when the form is;
    // a rule string without a parse gives its error instead of a draft.
    void rulesTheDialogCannotShowWhole()
    {
        for (const QString &text : {QStringLiteral("MATCH,DIRECT"), QStringLiteral("DOMAIN,a,DIRECT,src")}) {
            const Rule rule{"id", text};
            const RuleDraft draft = std::get<RuleDraft>(RuleDraft::of(rule));
            QCOMPARE(ruleOfDraft(draft, rule, draft).value, text);
        }
        // A rule with only a type fails to parse, and the variant then holds a non-empty error
        // string.
        const auto bad = RuleDraft::of(Rule{"id", "DOMAIN"});
        QVERIFY(std::holds_alternative<QString>(bad));
        QVERIFY(!std::get<QString>(bad).isEmpty());
        // Adding always makes a new id.
        const RuleDraft fresh;
        // Two adds from the same empty draft give two different ids.
        QVERIFY(ruleOfDraft(fresh, std::nullopt, fresh).id != ruleOfDraft(fresh, std::nullopt, fresh).id);
        QCOMPARE(ruleTargetNames(), QStringList({"DIRECT", "REJECT", "MATCH"}));
        // Blank content passes validateRuleContent, while an empty target gets the empty-field
        // message naming the rule target.
        QCOMPARE(validateRuleContent(QStringLiteral("  ")), std::nullopt);
        QCOMPARE(validateRuleTarget({}), appLocalizations.emptyTip(appLocalizations.ruleTarget()));
    }
};

QTEST_MAIN(TstAddedRules)
#include "tst_added_rules.moc"
