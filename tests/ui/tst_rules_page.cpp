/*
 * Tests the rule settings page and its add-or-edit dialog by driving real widgets in a navigator
 * window and reading back the rule text they produce. RulesWindow joins a navigator window with a
 * shared-state fixture, so each test gets its own store and its own route stack. ShownDialog opens
 * the dialog directly and keeps its route result, while openPage pushes the full page. The
 * table-driven dialog cases pair a user script with either the expected rule text or the field
 * that must show an emptiness error. A time scale of 0.05 is installed before each test and
 * released after it.
 */
#include <functional>

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTest>

#include "app/global_state.h"
#include "app/support/app_fakes.h"
#include "fakes/shared_state_fixture.h"
#include "l10n/app_localizations.h"
#include "state/notifiers.h"
#include "support/navigator_window.h"
#include "support/test_support.h"
#include "ui/settings/added_rules_view.h"
#include "ui/settings/add_or_edit_rule_dialog.h"
#include "ui/widgets/card.h"
#include "ui/widgets/dialog.h"
#include "ui/widgets/filled_button.h"
#include "ui/widgets/input.h"
#include "ui/widgets/reorderable_list_view.h"
#include "viewmodel/settings/added_rules_view_model.h"
#include "viewmodel/view_model_context.h"

using namespace ovra;
using ovra::test::awaitTask;
using namespace ovra::ui;

namespace {

struct RulesWindow : test::NavigatorWindow, test::SharedStateFixture
{
    // Waits until the window is exposed so that later clicks and visibility checks land on shown
    // widgets; the wait's result is discarded.
    RulesWindow()
        : NavigatorWindow(QSize(900, 700))
    {
        (void)QTest::qWaitForWindowExposed(&nav);
    }

    // Each call pushes a new page on top of the stack, so a test that reopens the page pops the
    // old one first, as emptyStateAndDrag does.
    AddedRulesView *openPage()
    {
        auto *page = new AddedRulesView(shared.context());
        nav.push(new PageRoute(page));
        return page;
    }

    // Reads the stored rule strings in store order, so comparisons check both the text and the
    // order after an add, edit or drag.
    QStringList values() const
    {
        QStringList out;
        for (const Rule &rule : store.config.rules)
            out << rule.value;
        return out;
    }
};

// A dialog shown on the window, its result kept when it closes.
struct ShownDialog
{
    AddOrEditRuleDialog *dialog;
    // Stays empty while the dialog is open; dialogCases relies on this to tell that a submit was
    // refused.
    std::optional<RouteResult> result;

    // With a rule, the draft is taken from the RuleDraft alternative of RuleDraft::of; std::get
    // throws if the other alternative comes back, so only readable rules may be passed here.
    ShownDialog(RulesWindow &w, std::optional<Rule> rule)
    {
        RuleDraft draft;
        if (rule)
            draft = std::get<RuleDraft>(RuleDraft::of(*rule));
        dialog = new AddOrEditRuleDialog(rule, draft);
        DialogRoute *route = showCommonDialog(w.home, dialog);
        // The callback captures this, so the ShownDialog must outlive the dialog's closing; each
        // test keeps it on the stack until it returns.
        route->onResult([this](const RouteResult &r) { result = r; });
    }

    std::optional<Rule> rule() const
    {
        // Gives nullopt both while the dialog is open and after a dismissal that carries no value.
        return result && result->hasValue() ? AddOrEditRuleDialog::ruleOf(result->value()) : std::nullopt;
    }
};

// Selecting all first makes the typed text replace the field. Typing an empty string would leave
// the selection in place, so a Backspace clears the field instead.
void typeInto(FormTextField *field, const QString &text)
{
    field->editor()->setFocus();
    field->editor()->selectAll();
    if (text.isEmpty())
        QTest::keyClick(field->editor(), Qt::Key_Backspace);
    else
        QTest::keyClicks(field->editor(), text);
}

void pressCard(CommonCard *card)
{
    // Clicks the card's surface widget at its centre, the QTest default position.
    QTest::mouseClick(card->surface(), Qt::LeftButton);
}

using DialogScript = std::function<void(RulesWindow &, AddOrEditRuleDialog *)>;

} // namespace

// Registers the std::function type so that a QTest column can hold it and QFETCH can read it back.
Q_DECLARE_METATYPE(DialogScript)

class TstRulesPage : public QObject
{
    Q_OBJECT

private slots:
    // English strings are loaded once, so label and error comparisons against appLocalizations see
    // the same text.
    void initTestCase() { AppLocalizations::load(l10n::Locale{"en", std::nullopt, std::nullopt}); }
    void init() { m_scale.emplace(0.05); }
    void cleanup() { m_scale.reset(); }

    // The dialog's cases: what the user does, and the rule text it closes with (empty: it stays
    // open with the error under the named field).
    void dialogCases_data()
    {
        // Stored rule text to open for editing; an empty string means the dialog adds a new rule.
        QTest::addColumn<QString>("editing");
        QTest::addColumn<DialogScript>("script");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("errorField");

        // With nothing else touched, the new rule is of type DOMAIN with target DIRECT.
        QTest::newRow("defaults") << QString() << DialogScript([](RulesWindow &, AddOrEditRuleDialog *d) {
            typeInto(d->contentField(), "ads");
        }) << "DOMAIN,ads,DIRECT" << QString();
        // Both flags are appended after the target, src first and then no-resolve.
        QTest::newRow("GEOIP with both flags") << QString() << DialogScript([](RulesWindow &, AddOrEditRuleDialog *d) {
            d->setAction(RuleAction::GEOIP);
            QVERIFY(d->flagsRow()->isVisible());
            typeInto(d->contentField(), "CN");
            pressCard(d->srcCard());
            pressCard(d->noResolveCard());
            QVERIFY(d->srcCard()->isSelected() && d->noResolveCard()->isSelected());
        }) << "GEOIP,CN,DIRECT,src,no-resolve" << QString();
        // src is picked while the type is IP_CIDR, then the type changes to one without the flags
        // row; the result shows that the hidden flag is not written.
        QTest::newRow("flags hidden by another type") << QString() << DialogScript([](RulesWindow &, AddOrEditRuleDialog *d) {
            d->setAction(RuleAction::IP_CIDR);
            pressCard(d->srcCard());
            d->setAction(RuleAction::DOMAIN_KEYWORD);
            QVERIFY(!d->flagsRow()->isVisible());
            typeInto(d->contentField(), "x");
        }) << "DOMAIN-KEYWORD,x,DIRECT" << QString();
        // Fields are filled from the stored text, and submitting without changes writes the same
        // text back.
        QTest::newRow("edit unchanged") << "IP-CIDR,10.0.0.0/8,REJECT,no-resolve"
                                        << DialogScript([](RulesWindow &, AddOrEditRuleDialog *d) {
            QCOMPARE(d->actionButton()->text(), QStringLiteral("IP-CIDR"));
            QCOMPARE(d->contentField()->text(), QStringLiteral("10.0.0.0/8"));
            QCOMPARE(d->targetField()->text(), QStringLiteral("REJECT"));
            QVERIFY(d->noResolveCard()->isSelected());
            QVERIFY(!d->srcCard()->isSelected());
            QCOMPARE(d->title(), appLocalizations.editRule());
        }) << "IP-CIDR,10.0.0.0/8,REJECT,no-resolve" << QString();
        // Commas in the content are written as they are, so "a,b" gives four comma-separated
        // pieces; the next case checks that reading such text back puts "a,b" into the content
        // field.
        QTest::newRow("content with commas") << QString() << DialogScript([](RulesWindow &, AddOrEditRuleDialog *d) {
            d->setAction(RuleAction::DOMAIN_KEYWORD);
            typeInto(d->contentField(), "a,b");
        }) << "DOMAIN-KEYWORD,a,b,DIRECT" << QString();
        QTest::newRow("edit content with commas") << "DOMAIN-KEYWORD,a,b,DIRECT"
                                                  << DialogScript([](RulesWindow &, AddOrEditRuleDialog *d) {
            QCOMPARE(d->contentField()->text(), QStringLiteral("a,b"));
            typeInto(d->targetField(), "REJECT");
        }) << "DOMAIN-KEYWORD,a,b,REJECT" << QString();
        // Blank content is neither trimmed nor refused.
        QTest::newRow("blanks only") << QString() << DialogScript([](RulesWindow &, AddOrEditRuleDialog *d) {
            typeInto(d->contentField(), "   ");
        }) << "DOMAIN,   ,DIRECT" << QString();
        // A cleared target refuses the submit and leaves the error under the target field.
        QTest::newRow("empty target") << QString() << DialogScript([](RulesWindow &, AddOrEditRuleDialog *d) {
            typeInto(d->contentField(), "x");
            typeInto(d->targetField(), QString());
        }) << QString() << "target";
        // The script does nothing, so the content stays empty while the default target is present.
        QTest::newRow("empty content") << QString() << DialogScript([](RulesWindow &, AddOrEditRuleDialog *) {
        }) << QString() << "content";
        QTest::newRow("target from the list") << QString() << DialogScript([](RulesWindow &, AddOrEditRuleDialog *d) {
            typeInto(d->contentField(), "x");
            d->openTargetMenu();
            QMenu *menu = d->findChild<QMenu *>();
            QVERIFY(menu);
            // The target list holds three entries; triggering the second one gives REJECT.
            QCOMPARE(menu->actions().size(), 3);
            menu->actions()[1]->trigger();
        }) << "DOMAIN,x,REJECT" << QString();
        QTest::newRow("typed target") << QString() << DialogScript([](RulesWindow &, AddOrEditRuleDialog *d) {
            typeInto(d->contentField(), "x");
            // A free-typed target, spaces included, is written as typed.
            typeInto(d->targetField(), "My Group");
        }) << "DOMAIN,x,My Group" << QString();
        QTest::newRow("rule set keeps its provider") << "RULE-SET,ads,REJECT"
                                                     << DialogScript([](RulesWindow &, AddOrEditRuleDialog *d) {
            QCOMPARE(d->actionButton()->text(), QStringLiteral("RULE-SET"));
            QCOMPARE(d->contentField()->text(), QStringLiteral("ads"));
            typeInto(d->targetField(), "DIRECT");
        }) << "RULE-SET,ads,DIRECT" << QString();
        // The sub-rule's name is read into the target field and kept while its content changes.
        QTest::newRow("sub-rule keeps its name") << "SUB-RULE,(NETWORK,tcp),streaming"
                                                 << DialogScript([](RulesWindow &, AddOrEditRuleDialog *d) {
            QCOMPARE(d->targetField()->text(), QStringLiteral("streaming"));
            typeInto(d->contentField(), "(NETWORK,udp)");
        }) << "SUB-RULE,(NETWORK,udp),streaming" << QString();
        // MATCH is submitted with nothing typed into the content field, unlike the empty-content
        // case, and its text is written back as stored.
        QTest::newRow("MATCH written back unchanged") << "MATCH,DIRECT"
                                                      << DialogScript([](RulesWindow &, AddOrEditRuleDialog *) {
        }) << "MATCH,DIRECT" << QString();
        QTest::newRow("type from the chooser") << QString() << DialogScript([](RulesWindow &w, AddOrEditRuleDialog *d) {
            QTest::mouseClick(d->actionButton(), Qt::LeftButton);
            // The chooser is a second dialog route stacked above the rule dialog, so the test
            // waits for it to appear.
            QTRY_VERIFY(w.topDialog<OptionsDialog>());
            auto *chooser = w.topDialog<OptionsDialog>();
            QCOMPARE(chooser->rows().size(), 30);
            QCOMPARE(chooser->title(), appLocalizations.ruleName());
            // The fifth of the 30 rows selects GEOSITE; the click at x=150 lands inside the tile.
            QTest::mouseClick(chooser->rows()[4]->tile(), Qt::LeftButton, {}, QPoint(150, 10));
            QTRY_VERIFY(!w.topDialog<OptionsDialog>());
            QTRY_COMPARE(d->actionButton()->text(), QStringLiteral("GEOSITE"));
            typeInto(d->contentField(), "cn");
        }) << "GEOSITE,cn,DIRECT" << QString();
    }

    void dialogCases()
    {
        QFETCH(QString, editing);
        QFETCH(DialogScript, script);
        QFETCH(QString, expected);
        QFETCH(QString, errorField);
        RulesWindow w;
        // A fixed id lets the edit cases check below that editing keeps the rule's id.
        const std::optional<Rule> stored =
            editing.isEmpty() ? std::nullopt : std::optional<Rule>(Rule{"id-7", editing});
        ShownDialog shown(w, stored);
        QTRY_VERIFY(w.topDialog<AddOrEditRuleDialog>());
        script(w, shown.dialog);
        // A failed QVERIFY inside the script only returns from the lambda, so the failure is
        // checked here to stop before confirming.
        if (QTest::currentTestFailed())
            return;
        QTest::mouseClick(shown.dialog->confirmButton(), Qt::LeftButton);
        // An empty expected text marks an error case: no result may arrive and exactly one field
        // must show the message.
        if (expected.isEmpty()) {
            QVERIFY(!shown.result);
            FormTextField *failing =
                errorField == "target" ? shown.dialog->targetField() : shown.dialog->contentField();
            FormTextField *other =
                errorField == "target" ? shown.dialog->contentField() : shown.dialog->targetField();
            const QString word = errorField == "target" ? appLocalizations.ruleTarget()
                                                        : appLocalizations.content();
            QCOMPARE(failing->errorText(), appLocalizations.emptyTip(word));
            QCOMPARE(other->errorText(), QString());
            // The dialog grows for the message; the outline keeps its height.
            const QWidget *box = failing->editor()->parentWidget();
            // Layout may settle after the message appears, so the height check is retried rather
            // than made once.
            QTRY_VERIFY2(box->height() >= box->minimumSizeHint().height(),
                         qPrintable(QStringLiteral("outline squeezed to %1").arg(box->height())));
            return;
        }
        QTRY_VERIFY(shown.result);
        const std::optional<Rule> rule = shown.rule();
        QVERIFY(rule);
        QCOMPARE(rule->value, expected);
        // An edited rule keeps its stored id, while an added rule must get a non-empty new one.
        if (stored)
            QCOMPARE(rule->id, stored->id);
        else
            QVERIFY(!rule->id.isEmpty());
    }

    // Enter submits from either field, as Confirm does.
    void enterSubmits_data()
    {
        QTest::addColumn<bool>("inTarget");
        QTest::newRow("content") << false;
        QTest::newRow("target") << true;
    }

    void enterSubmits()
    {
        QFETCH(bool, inTarget);
        RulesWindow w;
        ShownDialog shown(w, std::nullopt);
        QTRY_VERIFY(w.topDialog<AddOrEditRuleDialog>());
        typeInto(shown.dialog->contentField(), "ads");
        // Focus is moved to the chosen field before Return, so the key reaches that field's
        // editor.
        FormTextField *field = inTarget ? shown.dialog->targetField() : shown.dialog->contentField();
        field->editor()->setFocus();
        QTest::keyClick(field->editor(), Qt::Key_Return);
        QTRY_VERIFY(shown.result);
        QCOMPARE(shown.rule()->value, QStringLiteral("DOMAIN,ads,DIRECT"));
    }

    // Nothing is validated while typing; a dismissed dialog gives no rule.
    void dialogChecksOnlyOnSubmitAndDismisses()
    {
        RulesWindow w;
        ShownDialog shown(w, std::nullopt);
        QTRY_VERIFY(w.topDialog<AddOrEditRuleDialog>());
        QCOMPARE(shown.dialog->title(), appLocalizations.addRule());
        // Typed into at once; the target list opens from an arrow inside the target's outline,
        // centred on it.
        QTRY_COMPARE(QApplication::focusWidget(),
                     static_cast<QWidget *>(shown.dialog->contentField()->editor()));
        const QWidget *box = shown.dialog->targetField()->editor()->parentWidget();
        const QRect arrow = shown.dialog->targetMenuButton()->geometry();
        QCOMPARE(shown.dialog->targetMenuButton()->parentWidget(), box);
        QVERIFY(box->rect().contains(arrow));
        // Checks that the arrow is centred vertically: the top gap and the bottom gap differ by at
        // most one pixel. QRect::bottom is inclusive, hence the -1; for example a box 40 high with
        // the arrow at rows 10 to 29 gives gaps of 10 and 40-29-1=10.
        QVERIFY(qAbs(arrow.top() - (box->height() - arrow.bottom() - 1)) <= 1);
        QVERIFY(shown.dialog->targetField()->editor()->geometry().right() < arrow.left());
        // Typing and then clearing the content must leave no error, since checking only happens on
        // submit.
        typeInto(shown.dialog->contentField(), "x");
        typeInto(shown.dialog->contentField(), QString());
        QCOMPARE(shown.dialog->contentField()->errorText(), QString());
        // Escape sent to the top route dismisses the dialog, and the result then reports a
        // dismissal with no rule.
        QTest::keyClick(w.nav.topRoute()->widget(), Qt::Key_Escape);
        QTRY_VERIFY(shown.result);
        QVERIFY(shown.result->isDismissed());
    }

    // Add on the page: the rule goes first and is stored; the reset button appears.
    void addFromThePage()
    {
        RulesWindow w;
        // Rules are stored before the page opens, so the page reads them when it is built.
        w.store.config.rules = {{"a", "DOMAIN,a.com,DIRECT"}};
        AddedRulesView *page = w.openPage();
        QCOMPARE(page->visibleActions(), QList<FilledButton *>{page->addButton()});
        QTest::mouseClick(page->addButton(), Qt::LeftButton);
        QTRY_VERIFY(w.topDialog<AddOrEditRuleDialog>());
        typeInto(w.topDialog<AddOrEditRuleDialog>()->contentField(), "ads");
        QTest::keyClick(w.topDialog<AddOrEditRuleDialog>()->contentField()->editor(), Qt::Key_Return);
        QTRY_VERIFY(!w.topDialog<AddOrEditRuleDialog>());
        // The added rule is placed before the existing one in the store.
        QCOMPARE(w.values(), QStringList({"DOMAIN,ads,DIRECT", "DOMAIN,a.com,DIRECT"}));
        QCOMPARE(page->view()->model()->index(0, 0).data(AddedRulesViewModel::TextRole).toString(),
                 QStringLiteral("DOMAIN,ads,DIRECT"));
        QCOMPARE(page->visibleActions(),
                 (QList<FilledButton *>{page->resetButton(), page->addButton()}));
    }

    // A tap on a row edits its rule in place; a tap on its check box selects it, and the
    // actions become delete and select all.
    void rowTapEditsAndCheckSelects()
    {
        RulesWindow w;
        w.store.config.rules = {{"a", "DOMAIN,a.com,DIRECT"}, {"b", "DOMAIN,b.com,DIRECT"}};
        AddedRulesView *page = w.openPage();
        QTRY_VERIFY(page->view()->isVisible());
        ReorderableListView *view = page->view();
        const QRect second = view->visualRect(view->model()->index(1, 0));
        // The click lands 100 px left of the row centre, away from the check box near the right
        // edge, so the tap opens the editor.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, second.center() - QPoint(100, 0));
        QTRY_VERIFY(w.topDialog<AddOrEditRuleDialog>());
        QCOMPARE(w.topDialog<AddOrEditRuleDialog>()->contentField()->text(), QStringLiteral("b.com"));
        typeInto(w.topDialog<AddOrEditRuleDialog>()->targetField(), "REJECT");
        QTest::mouseClick(w.topDialog<AddOrEditRuleDialog>()->confirmButton(), Qt::LeftButton);
        QTRY_VERIFY(!w.topDialog<AddOrEditRuleDialog>());
        QCOMPARE(w.values(), QStringList({"DOMAIN,a.com,DIRECT", "DOMAIN,b.com,REJECT"}));
        // The edited rule keeps its id "b" in place rather than being re-added.
        QCOMPARE(w.store.config.rules[1].id, QStringLiteral("b"));

        // 28 px in from the row's right edge hits the check box, which starts selection instead of
        // opening the dialog.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                          QPoint(second.right() - 28, second.center().y()));
        QTRY_VERIFY(page->model()->isSelecting());
        QVERIFY(!w.topDialog<AddOrEditRuleDialog>());
        QCOMPARE(page->visibleActions(),
                 (QList<FilledButton *>{page->deleteButton(), page->selectAllButton()}));
        // Back clears the selection first, then leaves.
        w.nav.maybePop();
        QTRY_VERIFY(!page->model()->isSelecting());
        QCOMPARE(w.nav.routes().size(), 2);
        w.nav.maybePop();
        QTRY_COMPARE(w.nav.routes().size(), 1);
    }

    // A stored rule without a parse is left as it is; its error is shown instead of the dialog.
    void unreadableRuleShowsItsError()
    {
        RulesWindow w;
        // A bare "DOMAIN" has no content or target, so it cannot be turned into a draft.
        w.store.config.rules = {{"bad", "DOMAIN"}};
        AddedRulesView *page = w.openPage();
        QTRY_VERIFY(page->view()->isVisible());
        page->addOrEdit(0);
        // Opening the unreadable rule shows a dialog route, but not the rule dialog; the test
        // waits for that route.
        QTRY_VERIFY(w.nav.topRoute() != nullptr && qobject_cast<DialogRoute *>(w.nav.topRoute()));
        QVERIFY(!w.topDialog<AddOrEditRuleDialog>());
        auto *route = qobject_cast<DialogRoute *>(w.nav.topRoute());
        QStringList texts;
        for (QLabel *label : route->dialog()->findChildren<QLabel *>())
            texts << label->text();
        // The error dialog's labels must mention the rule text; on failure, all label texts are
        // printed.
        QVERIFY2(texts.join('|').contains(QStringLiteral("DOMAIN")), qPrintable(texts.join('|')));
        // The stored text is left unchanged.
        QCOMPARE(w.values(), QStringList({"DOMAIN"}));
    }

    // The empty list: the empty state and Add alone; a long-press drag stores the new order.
    void emptyStateAndDrag()
    {
        RulesWindow w;
        AddedRulesView *empty = w.openPage();
        // With no stored rules, the page shows its empty state and only the Add action.
        QVERIFY(empty->showsEmptyState());
        QCOMPARE(empty->visibleActions(), QList<FilledButton *>{empty->addButton()});
        w.nav.maybePop();
        QTRY_COMPARE(w.nav.routes().size(), 1);

        w.store.config.rules = {{"a", "DOMAIN,a,DIRECT"}, {"b", "DOMAIN,b,DIRECT"}, {"c", "DOMAIN,c,DIRECT"}};
        AddedRulesView *page = w.openPage();
        QTRY_VERIFY(page->view()->isVisible());
        ReorderableListView *view = page->view();
        QWidget *viewport = view->viewport();
        const QPoint start = view->visualRect(view->model()->index(0, 0)).center();
        // The drop point is 20 px below the third row's centre, so the dragged first row lands
        // after it.
        const QPoint end = view->visualRect(view->model()->index(2, 0)).center() + QPoint(0, 20);
        QTest::mousePress(viewport, Qt::LeftButton, {}, start);
        // The press is held until the view reports a drag, since dragging only starts after a long
        // press.
        QTRY_VERIFY(view->isDragging());
        QTest::mouseMove(viewport, end);
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, end);
        // Releasing moves "a" from first to last, and the store already holds the new order when
        // the release returns.
        QCOMPARE(w.values(), QStringList({"DOMAIN,b,DIRECT", "DOMAIN,c,DIRECT", "DOMAIN,a,DIRECT"}));
        QVERIFY(!w.topDialog<AddOrEditRuleDialog>());
    }

private:
    // Present only between init and cleanup, so each test function runs under its own time scale.
    std::optional<test::ScopedTimeScale> m_scale;
};

// QTEST_MAIN supplies main, creating the QApplication that the widget tests need.
QTEST_MAIN(TstRulesPage)
#include "tst_rules_page.moc"
