/*
 * Exercises the list editor at three levels: the model's reorder, selection, edit and change
 * rules; the page's visible actions and empty state; and the view's tap, check box, long-press
 * drag and keyboard handling on a shown navigator. Tests that need a route wrap the page in
 * Opened, which pushes it and records the route result once the page is left. Dialogs are looked
 * up under the top route's widget by openDialog. The last test checks replaceBodyPage on a plain
 * QStackedWidget with no editor at all.
 */
#include <QPointer>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>

#include "common/timing.h"
#include "support/navigator_window.h"
#include "support/test_support.h"
#include "support/ui_test_support.h"
#include "ui/widgets/dialog.h"
#include "ui/widgets/filled_button.h"
#include "ui/widgets/input.h"
#include "ui/widgets/list_editor_actions.h"
#include "ui/widgets/list_editor_delegate.h"
#include "ui/widgets/list_editor_model.h"
#include "ui/widgets/list_input_page.h"
#include "ui/widgets/map_input_page.h"
#include "ui/widgets/reorderable_list_view.h"
#include "ui/widgets/theme.h"

using namespace ovra;
using namespace ovra::ui;

namespace {

using Entry = ListEditorModel::Entry;

// Gives the model's rows as plain text so they can be compared with an expected list.
QStringList texts(const ListEditorModel &model)
{
    return model.items();
}

// The page pushed on a shown navigator, its result recorded when it is left.
template <class Page> struct Opened
{
    // A fixed 420 by 640 window, so row positions used for mouse events are the same on every run.
    test::NavigatorWindow window{420, 640};
    Page *page;
    // Stays empty until the route ends, so tests read has_value as "the page has been left".
    std::optional<RouteResult> result;

    explicit Opened(Page *p)
        : page(p)
    {
        // The callback captures this, so the Opened must stay at its address for as long as the
        // route can still finish.
        window.nav.push(new PageRoute(page))->onResult([this](const RouteResult &r) {
            result = r;
        });
        // Waits for the window to be exposed so that mouse events and painting reach the page.
        QTest::qWaitForWindowExposed(&window.nav);
    }
};

AddDialog *openDialog(Navigator &nav)
{
    // With no route there is nothing to search; otherwise the dialog is looked for among the top
    // route widget's descendants, giving null when none is there.
    QWidget *top = nav.topRoute() ? nav.topRoute()->widget() : nullptr;
    return top ? top->findChild<AddDialog *>() : nullptr;
}

QPoint rowCentre(ReorderableListView *view, int row)
{
    // The row's centre in viewport coordinates, which is what mouse events sent to the viewport
    // expect.
    return view->visualRect(view->model()->index(row, 0)).center();
}

} // namespace

class TestListEditor : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs this once before any test, so every test sees the light theme.
    void initTestCase() { test::applyUiTheme(test::UiTheme::light); }

    // to is an insertion position counted before the row is taken out: moving 0 to 3 on 1,2,3 puts
    // "1" after the last row, giving 2,3,1, while 1 to 2 lands just below itself and changes
    // nothing; a source of 5 is past the end and is ignored.
    void reorder_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QStringList>("order");
        QTest::newRow("first below the last") << 0 << 3 << QStringList{"2", "3", "1"};
        QTest::newRow("last to the top") << 2 << 0 << QStringList{"3", "1", "2"};
        QTest::newRow("onto itself") << 1 << 1 << QStringList{"1", "2", "3"};
        QTest::newRow("just below itself") << 1 << 2 << QStringList{"1", "2", "3"};
        QTest::newRow("out of range") << 5 << 0 << QStringList{"1", "2", "3"};
    }

    void reorder()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QStringList, order);
        ListEditorModel model(QStringList{"1", "2", "3"});
        model.reorder(from, to);
        QCOMPARE(texts(model), order);
        // The model counts as changed exactly when the order differs from the opening one.
        QCOMPARE(model.isChanged(), order != QStringList({"1", "2", "3"}));
    }

    // Rows are themselves, not their text: equal texts stay two rows.
    void duplicatesStayDistinct()
    {
        ListEditorModel model(QStringList{"a", "a", "b"});
        // Selecting row 1 must not select row 0 even though both hold "a".
        model.toggleSelected(1);
        QVERIFY(!model.isSelected(0));
        QVERIFY(model.isSelected(1));
        model.deleteSelected();
        QCOMPARE(texts(model), (QStringList{"a", "b"}));
        // Deleting the selection also ends selecting mode.
        QVERIFY(!model.isSelecting());

        ListEditorModel again(QStringList{"a", "a"});
        again.edit(1, QStringLiteral("c"));
        QCOMPARE(texts(again), (QStringList{"a", "c"}));
        QVERIFY(!again.uniqueText(QStringLiteral("a"), 0)); // its own text
        QVERIFY(again.uniqueText(QStringLiteral("a"), 1));  // another row's
        QVERIFY(again.uniqueText(QStringLiteral("a"), std::nullopt));
        QVERIFY(!again.uniqueText(QStringLiteral("A"), std::nullopt)); // case counts
    }

    void changeRules()
    {
        ListEditorModel list(QStringList{"a", "b"});
        // Editing a row to the text it already holds leaves the model unchanged; reset later
        // returns to the opening rows and clears the changed state.
        list.edit(0, QStringLiteral("a")); // the same text again
        QVERIFY(!list.isChanged());
        list.add(QStringLiteral("c"));
        QVERIFY(list.isChanged());
        list.reset();
        QVERIFY(!list.isChanged());

        ListEditorModel map(QList<Entry>{{"k", "v"}, {"x", "y"}});
        // For a map, editing an entry makes it a new entry, so the model is changed even though
        // entries() still compares equal to the opening list.
        map.editEntry(0, QStringLiteral("k"), QStringLiteral("v")); // a new entry, same content
        QVERIFY(map.isChanged());
        QCOMPARE(map.entries(), (QList<Entry>{{"k", "v"}, {"x", "y"}}));
        QVERIFY(map.uniqueKey(QStringLiteral("x"), 0)); // another entry's key
        QVERIFY(!map.uniqueKey(QStringLiteral("k"), 0));
    }

    void selectAllToggles()
    {
        ListEditorModel model(QStringList{"a", "b", "c"});
        model.toggleSelected(0);
        // With only some rows selected, selectAll selects every row; called again with all
        // selected, it clears the selection and leaves selecting mode.
        model.selectAll();
        QCOMPARE(model.selectedCount(), 3);
        model.selectAll();
        QVERIFY(!model.isSelecting());
    }

    // step names one change made before the buttons are read: none, a reorder, selecting the first
    // row, or deleting every row. actions lists the visible buttons in order, with "replay"
    // standing for the reset button.
    void actions_data()
    {
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<QString>("step");
        QTest::addColumn<QStringList>("actions");
        QTest::addColumn<bool>("empty");
        QTest::newRow("fresh") << QStringList{"a"} << "" << QStringList{"add"} << false;
        QTest::newRow("changed") << QStringList{"a", "b"} << "reorder"
                                 << QStringList{"replay", "add"} << false;
        QTest::newRow("selecting") << QStringList{"a"} << "select"
                                   << QStringList{"delete", "selectAll"} << false;
        // Deleting every row counts as a change, so reset shows beside add, and the empty state
        // appears.
        QTest::newRow("all deleted") << QStringList{"a"} << "delete"
                                     << QStringList{"replay", "add"} << true;
        QTest::newRow("opened empty") << QStringList{} << "" << QStringList{"add"} << true;
    }

    void actions()
    {
        QFETCH(QStringList, items);
        QFETCH(QString, step);
        QFETCH(QStringList, actions);
        QFETCH(bool, empty);
        ListInputPage page(QStringLiteral("Hosts"), items);
        // reorder(0, 2) on two rows moves "a" to the end, giving b, a.
        if (step == "reorder")
            page.model()->reorder(0, 2);
        else if (step == "select")
            page.model()->toggleSelected(0);
        else if (step == "delete") {
            page.model()->selectAll();
            page.model()->deleteSelected();
        }
        QStringList shown;
        // Each visible button is named by comparing it with the page's known buttons; any other
        // button is taken as the add button.
        for (FilledButton *b : page.visibleActions())
            shown << (b == page.deleteButton()  ? "delete"
                      : b == page.resetButton() ? "replay"
                      : b == page.selectAllButton() ? "selectAll"
                                                    : "add");
        QCOMPARE(shown, actions);
        QCOMPARE(page.showsEmptyState(), empty);
    }

    void backClearsSelectionThenLeavesWithTheList()
    {
        // Timings are scaled by 0.01 while this object lives, so the QTRY waits below end quickly.
        test::ScopedTimeScale fast(0.01);
        Opened<ListInputPage> o(new ListInputPage(QStringLiteral("DNS"), {"1.1.1.1", "8.8.8.8"}));
        o.page->model()->toggleSelected(0);
        o.page->model()->toggleSelected(1);
        // The first back with a selection is refused: maybePop returns false, the selection is
        // cleared and the page stays.
        QVERIFY(!o.window.nav.maybePop());
        QVERIFY(!o.page->model()->isSelecting());
        QVERIFY(!o.result);
        // After a reorder, the next back leaves, and the result carries the list in the order
        // shown.
        o.page->model()->reorder(1, 0);
        o.window.nav.maybePop();
        QTRY_VERIFY(o.result.has_value());
        QCOMPARE(o.result->value().toStringList(), (QStringList{"8.8.8.8", "1.1.1.1"}));
    }

    void tapEditsAndCheckSelects()
    {
        test::ScopedTimeScale fast(0.01);
        Opened<ListInputPage> o(new ListInputPage(QStringLiteral("DNS"), {"a", "b"}));
        ReorderableListView *view = o.page->view();
        // A tap on a row, outside selecting mode, opens the edit dialog filled with that row's
        // text.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rowCentre(view, 1));
        AddDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = openDialog(o.window.nav)) != nullptr);
        QCOMPARE(dialog->valueEdit()->text(), QStringLiteral("b"));
        // "a" is held by row 0, so the submit is refused with an error on the field and the dialog
        // stays open.
        dialog->valueEdit()->setText(QStringLiteral("a")); // taken by another row
        dialog->submit();
        QCOMPARE(dialog->valueEdit()->errorText(), QStringLiteral("Current Value already exists"));
        dialog->valueEdit()->setText(QStringLiteral("c"));
        dialog->submit();
        // Polled, because the edited list is only expected once the event loop has run.
        QTRY_COMPARE(o.page->items(), (QStringList{"a", "c"}));

        const QRect row = view->visualRect(view->model()->index(0, 0));
        // The check box area inside row 0's rect; a click there selects the row instead of opening
        // a dialog.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                          ListEditorDelegate::checkRect(row).center());
        QVERIFY(o.page->model()->isSelected(0));
        // While selecting, a tap toggles instead of editing.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rowCentre(view, 1));
        QVERIFY(o.page->model()->isSelected(1));
        QVERIFY(!openDialog(o.window.nav));
    }

    // dy moves the drop point off the target row's centre: +20 on row 2 drops below it, so "1"
    // goes last, and -20 on row 0 drops above it.
    void longPressDragReorders_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("overRow");
        QTest::addColumn<int>("dy"); // from the centre of that row
        QTest::addColumn<QStringList>("order");
        QTest::newRow("first to the end") << 0 << 2 << 20 << QStringList{"2", "3", "1"};
        QTest::newRow("last to the top") << 2 << 0 << -20 << QStringList{"3", "1", "2"};
        QTest::newRow("dropped in place") << 1 << 1 << 0 << QStringList{"1", "2", "3"};
    }

    void longPressDragReorders()
    {
        QFETCH(int, from);
        QFETCH(int, overRow);
        QFETCH(int, dy);
        QFETCH(QStringList, order);
        test::ScopedTimeScale fast(0.05);
        Opened<ListInputPage> o(new ListInputPage(QStringLiteral("DNS"), {"1", "2", "3"}));
        ReorderableListView *view = o.page->view();
        QWidget *viewport = view->viewport();
        const QPoint start = rowCentre(view, from);
        QTest::mousePress(viewport, Qt::LeftButton, {}, start);
        // The press is held without moving, so the drag only starts after the long-press delay,
        // which the poll waits out.
        QTRY_VERIFY(view->isDragging());
        // The lifted row grows to 102 % as the drag begins.
        view->viewport()->repaint();
        QVERIFY(view->liftScale() < 1.02);
        QTRY_COMPARE(view->liftScale(), 1.02);
        QTest::mouseMove(viewport, rowCentre(view, overRow) + QPoint(0, dy));
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, rowCentre(view, overRow) + QPoint(0, dy));
        // The release ends the drag and applies the new order at once, with no waiting.
        QVERIFY(!view->isDragging());
        QCOMPARE(o.page->items(), order);
        QVERIFY(!openDialog(o.window.nav)); // a drag is not a tap
    }

    void keyboardMovesRows()
    {
        ListInputPage page(QStringLiteral("DNS"), {"1", "2", "3"});
        page.resize(400, 400);
        page.show();
        ReorderableListView *view = page.view();
        // Ctrl+Down moves the current row down by one; the following Space toggles the current
        // row, which after the move sits at index 1.
        view->setCurrentIndex(view->model()->index(0, 0));
        QTest::keyClick(view, Qt::Key_Down, Qt::ControlModifier);
        QCOMPARE(page.items(), (QStringList{"2", "1", "3"}));
        QTest::keyClick(view, Qt::Key_Space);
        QVERIFY(page.model()->isSelected(1));
    }

    void mapPageReturnsEntriesInTheOrderShown()
    {
        test::ScopedTimeScale fast(0.01);
        Opened<MapInputPage> o(new MapInputPage(
            QStringLiteral("Policy"), {{"+.a.example", "1.1.1.1"}, {"geosite:cn", "8.8.8.8"}}));
        // The second entry moves to the top; entriesOf turns the result value back into entries
        // for comparison.
        o.page->model()->reorder(1, 0);
        o.window.nav.maybePop();
        QTRY_VERIFY(o.result.has_value());
        QCOMPARE(MapInputPage::entriesOf(o.result->value()),
                 (QList<Entry>{{"geosite:cn", "8.8.8.8"}, {"+.a.example", "1.1.1.1"}}));
    }

    void resetAsksFirst()
    {
        test::ScopedTimeScale fast(0.01);
        Opened<ListInputPage> o(new ListInputPage(QStringLiteral("DNS"), {"a", "b"}));
        o.page->model()->reorder(0, 2);
        // On a changed list, reset first asks through a message dialog pushed above the page.
        o.page->handleReset();
        QWidget *top = nullptr;
        // The page's route widget is its parent, so a different top widget holding a CommonDialog
        // means the confirmation route is showing.
        QTRY_VERIFY((top = o.window.nav.topRoute()->widget()) != o.page->parentWidget() &&
                    top->findChild<CommonDialog *>());
        // Confirm is the last button of the message dialog.
        const QList<QAbstractButton *> buttons =
            top->findChild<CommonDialog *>()->findChildren<QAbstractButton *>();
        QVERIFY(!buttons.isEmpty());
        // Once confirmed, the rows go back to the opening list and the model is no longer changed.
        QTest::mouseClick(buttons.last(), Qt::LeftButton);
        QTRY_COMPARE(o.page->items(), (QStringList{"a", "b"}));
        QVERIFY(!o.page->model()->isChanged());
    }

    void manyRowsOpenAsOneView()
    {
        QStringList many;
        // 5000 rows, so a widget per row would far exceed the limit of 100 checked below.
        for (int i = 0; i < 5000; ++i)
            many << QStringLiteral("host-%1.example").arg(i);
        ListInputPage page(QStringLiteral("Bypass"), many);
        page.resize(400, 600);
        OVRA_VERIFY_RENDERS(&page);
        // One painted view, not a widget per line.
        QVERIFY(page.findChildren<QWidget *>().size() < 100);
    }

    // A new empty state (after a language change) takes the old one's place; the body goes on
    // showing what it showed, and the old one goes.
    void replacedBodyPageKeepsItsPlace_data()
    {
        QTest::addColumn<bool>("emptyShown");
        QTest::newRow("empty state shown") << true;
        QTest::newRow("rows shown") << false;
    }
    void replacedBodyPageKeepsItsPlace()
    {
        QFETCH(bool, emptyShown);
        // A page after the empty state: the stack's own choice on removing the shown page
        // would fall on it.
        QStackedWidget body;
        // Index 0 holds the rows, index 1 the empty state, and index 2 a further page.
        auto *rows = new QWidget;
        QWidget *empty = new QWidget;
        body.addWidget(rows);
        body.addWidget(empty);
        body.addWidget(new QWidget);
        body.setCurrentWidget(emptyShown ? empty : rows);
        const QPointer<QWidget> old = empty;
        auto *fresh = new QWidget;
        // replaceBodyPage updates the caller's pointer, puts fresh at the old page's index, and
        // keeps the current page unless the old one was showing.
        ui::replaceBodyPage(&body, empty, fresh);
        QCOMPARE(empty, fresh);
        QCOMPARE(body.count(), 3);
        QCOMPARE(body.indexOf(fresh), 1);
        QCOMPARE(body.currentWidget(), emptyShown ? fresh : rows);
        // The old page is destroyed, perhaps only later, so the guarded pointer is polled until it
        // clears.
        QTRY_VERIFY(!old);
    }
};

// Generates main for the test class; the moc include supplies the Q_OBJECT code for a class
// defined in this source file.
QTEST_MAIN(TestListEditor)
#include "tst_list_editor.moc"
