/*
 * Tests the list widgets and the dialogs they open. ListItem rows are built from an action variant
 * (switch, radio, input, options, open or plain), and the input, add and options dialogs return a
 * DialogResult or RouteResult that is valued, none or dismissed. Further tests cover the section
 * and header builders, the grouped input rows and rendering in every theme. Dialog tests open a
 * dialog from a row or a helper on a test NavigatorWindow, act with simulated mouse and key
 * events, and then poll for the result. ScopedTimeScale shortens the animations so these polls
 * finish quickly, and cleanup resets the view-mode source that the open-row tests override.
 */
#include <QLabel>
#include <QLayout>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QScopeGuard>
#include <QTest>

#include "support/navigator_window.h"
#include "support/test_support.h"
#include "support/ui_test_support.h"
#include "ui/widgets/card.h"
#include "ui/widgets/dialog.h"
#include "ui/widgets/input.h"
#include "ui/widgets/list.h"
#include "ui/widgets/open_container.h"
#include "ui/widgets/scaffold.h"
#include "ui/widgets/scaffold_navigator.h"
#include "ui/widgets/scroll.h"
#include "ui/widgets/sheet.h"
#include "ui/widgets/theme.h"

using namespace ovra;
using namespace ovra::ui;

namespace {

// A navigator window of 1000 by 700 by default; the mobile tests use 500 by 700, and the scroll
// test uses 800 by 400 so that a long list overflows.
struct Window : test::NavigatorWindow
{
    explicit Window(QSize size = {1000, 700})
        : NavigatorWindow(size)
    {}
};

// Clicks point (2, 2) of the top route's widget; the dialog tests use this as a tap on the barrier
// and expect a dismissed result.
void tapBarrier(Navigator &nav)
{
    QTest::mouseClick(nav.topRoute()->widget(), Qt::LeftButton, {}, QPoint(2, 2));
}

// A row placed on the window's home page.
ListItem *placeRow(Window &w, ListItemOptions options, RowAction action)
{
    // The row is 400 wide and as tall as its hint, so click points such as (20, 10) or (200, 10)
    // land inside the tile.
    auto *row = new ListItem(std::move(options), std::move(action), w.home);
    row->resize(400, row->sizeHint().height());
    row->show();
    return row;
}

// Thirty options are enough to overflow the 400-pixel-high window in the scrolling test.
QStringList optionTexts()
{
    QStringList texts;
    for (int i = 0; i < 30; ++i)
        texts << QStringLiteral("Option %1").arg(i);
    return texts;
}

// Opens the input dialog; `out` receives its result when it closes.
QCoro::Task<void> openInputDialog(QWidget *context, InputDialog::Options options,
                                  std::optional<DialogResult<QString>> &out)
{
    // The coroutine runs until its co_await, so the dialog is already shown when openInputDialog
    // returns and the test can find it with topDialog; out must outlive the dialog, because it is
    // written when the dialog closes.
    auto shown = showInputDialog(context, options);
    out = co_await shown;
}

} // namespace

class TestList : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { test::applyUiTheme(test::UiTheme::light); }
    // Clears the view-mode override set by the open-row tests, so the next test starts with the
    // default source.
    void cleanup() { setViewModeSource({}); }

    // The dialogs -----------------------------------------------------------------------------

    void resetButtonOnlyWhenTheValueDiffers_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QVariant>("resetValue");
        QTest::addColumn<bool>("hasReset");
        QTest::newRow("no reset value") << "7890" << QVariant() << false;
        QTest::newRow("equal to the reset value") << "7890" << QVariant("7890") << false;
        QTest::newRow("different") << "1234" << QVariant("7890") << true;
        QTest::newRow("empty differs") << "" << QVariant("7890") << true;
    }

    void resetButtonOnlyWhenTheValueDiffers()
    {
        QFETCH(QString, value);
        QFETCH(QVariant, resetValue);
        QFETCH(bool, hasReset);
        InputDialog::Options o;
        o.title = QStringLiteral("Port");
        o.value = value;
        if (resetValue.isValid())
            o.resetValue = resetValue.toString();
        InputDialog dialog(o);
        // The reset button exists only when a reset value was given and it differs from the
        // starting value; the "empty differs" row shows that an empty text still counts as
        // different.
        QCOMPARE(dialog.resetButton() != nullptr, hasReset);
        QVERIFY(dialog.submitButton());
        // Typing the reset value does not take the button away: it is decided when built.
        dialog.field()->setText(resetValue.toString());
        QCOMPARE(dialog.resetButton() != nullptr, hasReset);
    }

    void resetReturnsTheResetValueEvenWhenTheTextIsInvalid()
    {
        test::ScopedTimeScale fast(0.01);
        Window w;
        InputDialog::Options o;
        o.title = QStringLiteral("Port");
        o.value = QStringLiteral("1234");
        o.resetValue = QStringLiteral("7890");
        // The validator returns nullopt for a valid text and an error message otherwise; here any
        // positive number is accepted.
        o.validator = [](const QString &t) -> std::optional<QString> {
            if (t.toInt() > 0)
                return std::nullopt;
            return QStringLiteral("not a port");
        };
        std::optional<DialogResult<QString>> result;
        openInputDialog(w.home, o, result);
        auto *dialog = w.topDialog<InputDialog>();
        QVERIFY(dialog);
        // "abc" fails the validator, yet reset still closes the dialog with "7890", so reset
        // bypasses validation.
        dialog->field()->setText(QStringLiteral("abc"));
        QTest::mouseClick(static_cast<QWidget *>(dialog->resetButton()), Qt::LeftButton);
        // The result arrives asynchronously once the dialog closes, so the test polls for it.
        QTRY_VERIFY(result.has_value());
        QVERIFY(result->hasValue());
        QCOMPARE(result->value(), QStringLiteral("7890"));
    }

    void validationShowsAfterTheFirstEditAndBlocksSubmit()
    {
        test::ScopedTimeScale fast(0.01);
        Window w;
        InputDialog::Options o;
        o.title = QStringLiteral("Name");
        o.value = QStringLiteral("ab");
        o.validator = [](const QString &t) -> std::optional<QString> {
            if (t.size() >= 2)
                return std::nullopt;
            return QStringLiteral("Too short");
        };
        std::optional<DialogResult<QString>> result;
        openInputDialog(w.home, o, result);
        auto *dialog = w.topDialog<InputDialog>();
        QVERIFY(dialog);
        FormTextField *field = dialog->field();
        QCOMPARE(field->errorText(), QString());

        // The first edit validates, and every later one follows the typing.
        field->editor()->setFocus();
        field->editor()->moveCursor(QTextCursor::End);
        // Backspace at the end turns "ab" into "a", which is shorter than two characters, so the
        // first edit shows the error.
        QTest::keyClick(field->editor(), Qt::Key_Backspace);
        QCOMPARE(field->text(), QStringLiteral("a"));
        QCOMPARE(field->errorText(), QStringLiteral("Too short"));
        QTest::keyClicks(field->editor(), QStringLiteral("b"));
        QCOMPARE(field->errorText(), QString());
        QTest::keyClick(field->editor(), Qt::Key_Backspace);
        QCOMPARE(field->errorText(), QStringLiteral("Too short"));

        // Enter and the submit button keep an invalid dialog open.
        QTest::keyClick(field->editor(), Qt::Key_Return);
        QTest::mouseClick(static_cast<QWidget *>(dialog->submitButton()), Qt::LeftButton);
        QTest::qWait(20);
        // After both Enter and the submit click, and a 20 ms wait, there is still no result and
        // the same dialog is on top.
        QVERIFY(!result.has_value());
        QCOMPARE(w.topDialog<InputDialog>(), dialog);

        // A valid text is returned as typed, untrimmed.
        QTest::keyClicks(field->editor(), QStringLiteral(" x "));
        QTest::keyClick(field->editor(), Qt::Key_Return);
        QTRY_VERIFY(result.has_value());
        QCOMPARE(result->value(), QStringLiteral("a x "));
    }

    void submitValidatesEvenBeforeAnyEdit()
    {
        InputDialog::Options o;
        o.title = QStringLiteral("Name");
        o.value = QString();
        o.validator = [](const QString &t) -> std::optional<QString> {
            return t.isEmpty() ? std::optional<QString>(QStringLiteral("Required")) : std::nullopt;
        };
        InputDialog dialog(o);
        QCOMPARE(dialog.field()->errorText(), QString());
        // handleUpdate validates right away, so the empty starting value shows "Required" without
        // any edit.
        dialog.handleUpdate();
        QCOMPARE(dialog.field()->errorText(), QStringLiteral("Required"));
    }

    void addDialogMessages_data()
    {
        QTest::addColumn<bool>("withKey");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("keyError");
        QTest::addColumn<QString>("valueError");
        // Rows without a key build the dialog with a value field only; an empty string means that
        // field must show no error.
        QTest::newRow("empty value") << false << ""
                                     << ""
                                     << ""
                                     << "Value cannot be empty";
        QTest::newRow("empty key") << true << ""
                                   << "v"
                                   << "Key cannot be empty"
                                   << "";
        QTest::newRow("key exists") << true << "taken"
                                    << "v"
                                    << "Current Key already exists"
                                    << "";
        QTest::newRow("both empty") << true << ""
                                    << ""
                                    << "Key cannot be empty"
                                    << "Value cannot be empty";
    }

    void addDialogMessages()
    {
        QFETCH(bool, withKey);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QString, keyError);
        QFETCH(QString, valueError);
        std::optional<Field> keyField;
        if (withKey)
            keyField =
                Field{QStringLiteral("Key"), key, [](const QString &t) -> std::optional<QString> {
                          if (t == QStringLiteral("taken"))
                              return QStringLiteral("Current Key already exists");
                          return std::nullopt;
                      }};
        AddDialog dialog(QStringLiteral("Add"), keyField,
                         Field{QStringLiteral("Value"), value, {}});
        // submit checks both fields in one pass, so the "both empty" row gets both messages.
        dialog.submit();
        if (withKey)
            QCOMPARE(dialog.keyEdit()->errorText(), keyError);
        QCOMPARE(dialog.valueEdit()->errorText(), valueError);
    }

    void addDialogReturnsTheEntryAsTyped()
    {
        test::ScopedTimeScale fast(0.01);
        Window w;
        auto *dialog = new AddDialog(QStringLiteral("Add"), Field{QStringLiteral("Key"), {}, {}},
                                     Field{QStringLiteral("Value"), {}, {}});
        std::optional<RouteResult> result;
        showCommonDialog(w.home, dialog)->onResult([&](const RouteResult &r) { result = r; });
        dialog->keyEdit()->setText(QStringLiteral(" a key "));
        dialog->valueEdit()->setText(QStringLiteral("  v  "));
        QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
        QTRY_VERIFY(result.has_value());
        QVERIFY(result->hasValue());
        // entryOf unpacks the key and value from the route's value; both keep their leading and
        // trailing spaces.
        const auto [k, v] = AddDialog::entryOf(result->value());
        QCOMPARE(k, QStringLiteral(" a key "));
        QCOMPARE(v, QStringLiteral("  v  "));
    }

    // The option dialog's three outcomes: tapping a row chooses its option, activating the
    // radio of the current option chooses none, and dismissing chooses nothing.
    void optionDialogOutcomes_data()
    {
        QTest::addColumn<int>("action"); // 0 tap current row, 1 current radio, 2 other radio,
                                         // 3 barrier
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("value");
        QTest::newRow("row of the current option") << 0 << int(DialogOutcome::value) << "b";
        QTest::newRow("re-selected radio") << 1 << int(DialogOutcome::none) << "";
        QTest::newRow("another radio") << 2 << int(DialogOutcome::value) << "c";
        QTest::newRow("dismissed") << 3 << int(DialogOutcome::dismissed) << "";
    }

    void optionDialogOutcomes()
    {
        QFETCH(int, action);
        QFETCH(int, outcome);
        QFETCH(QString, value);
        test::ScopedTimeScale fast(0.01);
        Window w;
        std::optional<DialogResult<QVariant>> changed;
        OptionsAction d;
        d.title = QStringLiteral("Mode");
        d.options = {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
        d.value = QStringLiteral("b");
        // textBuilder changes only the labels shown; results carry the raw lowercase options, as
        // the expected "b" and "c" show.
        d.textBuilder = [](const QVariant &v) { return v.toString().toUpper(); };
        d.onChanged = [&](const DialogResult<QVariant> &r) { changed = r; };
        ListItem *row = placeRow(w, {.title = listTitle(QStringLiteral("Mode"))}, d);
        QTest::mouseClick(row->tile(), Qt::LeftButton);
        auto *dialog = w.topDialog<OptionsDialog>();
        QVERIFY(dialog);
        QCOMPARE(dialog->rows().size(), 3);
        // The current row is the one for value "b", at index 1, and its radio starts checked.
        QCOMPARE(dialog->currentRow(), dialog->rows()[1]);
        auto *currentRadio = qobject_cast<CommonRadio *>(dialog->rows()[1]->tile()->leading());
        QVERIFY(currentRadio && currentRadio->isChecked());
        switch (action) {
        case 0:
            // The click at (200, 10) hits the tile away from the leading radio, so it counts as a
            // row tap rather than a radio click.
            QTest::mouseClick(dialog->rows()[1]->tile(), Qt::LeftButton, {}, QPoint(200, 10));
            break;
        case 1:
            QTest::mouseClick(currentRadio, Qt::LeftButton);
            break;
        case 2:
            QTest::mouseClick(dialog->rows()[2]->tile()->leading(), Qt::LeftButton);
            break;
        default:
            tapBarrier(w.nav);
        }
        QTRY_VERIFY(changed.has_value());
        QCOMPARE(int(changed->outcome()), outcome);
        if (changed->hasValue())
            QCOMPARE(changed->value().toString(), value);
    }

    void nullOptionWithNullValueShowsSelected()
    {
        // Both an option and the current value are null QVariants; a null option must match a null
        // value, so the "Default" row is the checked one.
        OptionsDialog dialog(QStringLiteral("User agent"), {QVariant(), QStringLiteral("curl")},
                             QVariant(), [](const QVariant &v) {
                                 return v.isNull() ? QStringLiteral("Default") : v.toString();
                             });
        auto *nullRadio = qobject_cast<CommonRadio *>(dialog.rows()[0]->tile()->leading());
        auto *other = qobject_cast<CommonRadio *>(dialog.rows()[1]->tile()->leading());
        QVERIFY(nullRadio && other);
        QVERIFY(nullRadio->isChecked());
        QVERIFY(!other->isChecked());
    }

    void optionDialogOpensScrolledToTheCurrentOption()
    {
        test::ScopedTimeScale fast(0.01);
        Window w(QSize(800, 400));
        QVariantList options;
        for (const QString &t : optionTexts())
            options << t;
        // The current value is the thirtieth option, so showing the current row needs the list
        // scrolled to its end.
        auto *dialog = new OptionsDialog(QStringLiteral("Pick"), options, options.last(),
                                         [](const QVariant &v) { return v.toString(); });
        showCommonDialog(w.home, dialog);
        QScrollArea *box = dialog->contentBox();
        QTRY_VERIFY(box->verticalScrollBar()->maximum() > 0);
        QTRY_COMPARE(box->verticalScrollBar()->value(), box->verticalScrollBar()->maximum());
        ListItem *current = dialog->currentRow();
        // Maps the row's origin into viewport coordinates; an intersection with the viewport's
        // rect means at least part of the current row is visible.
        const QRect inView(current->mapTo(box->viewport(), QPoint(0, 0)), current->size());
        QVERIFY(box->viewport()->rect().intersects(inView));
    }

    // The rows ----------------------------------------------------------------------------------

    void inputRowDismissedGivesADismissedResult()
    {
        test::ScopedTimeScale fast(0.01);
        Window w;
        std::optional<DialogResult<QString>> changed;
        InputAction d;
        d.title = QStringLiteral("Port");
        d.value = QStringLiteral("7890");
        d.onChanged = [&](const DialogResult<QString> &r) { changed = r; };
        ListItem *row = placeRow(w, {.title = listTitle(QStringLiteral("Port"))}, d);
        // tap() opens the input dialog pre-filled with the action's value.
        row->tap();
        auto *dialog = w.topDialog<InputDialog>();
        QVERIFY(dialog);
        QCOMPARE(dialog->field()->text(), QStringLiteral("7890"));
        tapBarrier(w.nav);
        QTRY_VERIFY(changed.has_value());
        QVERIFY(changed->isDismissed());
    }

    void switchRowTapNegatesTheValue()
    {
        Window w;
        std::optional<bool> changed;
        ListItem *row = placeRow(w, {.title = listTitle(QStringLiteral("Allow LAN"))},
                                 SwitchAction{true, [&](bool v) { changed = v; }});
        // A tap on the tile at (20, 10), away from the switch, negates true into false.
        QTest::mouseClick(row->tile(), Qt::LeftButton, {}, QPoint(20, 10));
        QCOMPARE(changed, std::optional<bool>(false));
        changed.reset();
        auto *toggle = qobject_cast<CommonSwitch *>(row->tile()->trailing());
        QVERIFY(toggle);
        QTest::mouseClick(toggle, Qt::LeftButton);
        // changed was reset, so this false comes from the switch click alone, which negates the
        // value the same way as a row tap.
        QCOMPARE(changed, std::optional<bool>(false));
    }

    void innerControlLeavesItsRowUnpressed()
    {
        Window w;
        int changes = 0;
        ListItem *row = placeRow(w, {.title = listTitle(QStringLiteral("Allow LAN"))},
                                 SwitchAction{true, [&](bool) { ++changes; }});
        auto *toggle = qobject_cast<CommonSwitch *>(row->tile()->trailing());
        QVERIFY(toggle);
        QTest::mouseClick(toggle, Qt::LeftButton);
        QCOMPARE(changes, 1);
        // The single change came from the switch, and the tile is not left pressed because the
        // press went to the inner control.
        QVERIFY(!row->tile()->isPressed());

        // The check box inside a selectable card: the card does not stay pressed either, and its
        // own press runs only for clicks beside the box.
        int selects = 0, presses = 0;
        // Arguments: the selected flag, the title, the select callback, the press callback and the
        // parent.
        auto *item = new CommonSelectedListItem(
            false, listTitle(QStringLiteral("rule")), [&] { ++selects; }, [&] { ++presses; },
            w.home);
        item->resize(400, item->sizeHint().height());
        item->show();
        QTest::mouseClick(item->checkBox(), Qt::LeftButton);
        QCOMPARE(selects, 1);
        QCOMPARE(presses, 0);
        QVERIFY(!item->card()->states().pressed);
    }

    void listViewScrollsTheCommonWayAndRowsStillTakeClicks()
    {
        Window w;
        QList<bool> changes;
        QList<QWidget *> rows;
        for (int i = 0; i < 30; ++i) {
            rows << new ListItem({.title = listTitle(QStringLiteral("Row %1").arg(i))},
                                 SwitchAction{false, [&](bool v) { changes << v; }});
        }
        // generateListView wraps the rows in a scroll area with a CommonScrollBar and no
        // horizontal bar; at 400 by 300, the thirty rows overflow it.
        QScrollArea *view = generateListView(rows);
        view->setParent(w.home);
        view->setGeometry(0, 0, 400, 300);
        view->show();
        QVERIFY(qobject_cast<CommonScrollBar *>(view->verticalScrollBar()));
        QCOMPARE(view->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        auto *first = static_cast<ListItem *>(rows[0]);
        QTest::mouseClick(first->tile(), Qt::LeftButton, {}, QPoint(20, 10));
        // The first switch starts at false, so one tap reports true exactly once.
        QCOMPARE(changes, QList<bool>{true});
        QVERIFY(!first->tile()->isPressed());
    }

    void switchRowFollowsANewDelegate()
    {
        Window w;
        QList<bool> changes;
        ListItem *row = placeRow(w, {.title = listTitle(QStringLiteral("Allow LAN"))},
                                 SwitchAction{false, [&](bool v) { changes << v; }});
        auto *toggle = qobject_cast<CommonSwitch *>(row->tile()->trailing());
        // The screen stored the change and rebuilt the row with the new value.
        QVERIFY(row->setAction(SwitchAction{true, [&](bool v) { changes << v; }}));
        QVERIFY(toggle->value());
        row->tap();
        QTest::mouseClick(toggle, Qt::LeftButton);
        // Both the tap and the switch click report false, the negation of the new value true, not
        // of the old value false.
        QCOMPARE(changes, (QList<bool>{false, false}));
        // Another kind of action needs a new row.
        QVERIFY(!row->setAction(PlainAction{}));
        QVERIFY(std::holds_alternative<SwitchAction>(row->action()));
    }

    void rowsKeepTheMinimumVerticalPadding_data()
    {
        QTest::addColumn<bool>("dense");
        QTest::addColumn<int>("padding");
        QTest::addColumn<int>("vertical");
        // The vertical margin is the larger of the padding and 12, whether dense or not: padding 0
        // or 4 gives 12, and padding 16 gives 16.
        QTest::newRow("normal") << false << 0 << 12;
        QTest::newRow("dense") << true << 0 << 12;
        QTest::newRow("dense, padded 4") << true << 4 << 12;
        QTest::newRow("dense, padded 16") << true << 16 << 16;
    }

    void rowsKeepTheMinimumVerticalPadding()
    {
        QFETCH(bool, dense);
        QFETCH(int, padding);
        QFETCH(int, vertical);
        Window w;
        ListItemOptions o{.title = listTitle(QStringLiteral("Rule"))};
        o.padding = QMargins(12, padding, 16, padding);
        o.dense = dense;
        ListItem *row = placeRow(w, o, RadioAction{QStringLiteral("rule"), [] {}, nullptr});
        // The padding ends up as the margins of the tile's layout, so the test reads them there.
        const QMargins m = row->tile()->layout()->contentsMargins();
        QCOMPARE(m.top(), vertical);
        QCOMPARE(m.bottom(), vertical);
    }

    void plainRowWithoutTapDoesNotReact()
    {
        Window w;
        // Default options and an empty action give a plain row with no onTap, which is not
        // tappable; adding onTap makes a click count.
        ListItem *plain = placeRow(w, {.title = listTitle(QStringLiteral("Version"))}, {});
        QVERIFY(!plain->tile()->isTappable());
        int taps = 0;
        ListItemOptions o{.title = listTitle(QStringLiteral("About"))};
        o.onTap = [&] { ++taps; };
        ListItem *tappable = placeRow(w, o, {});
        QTest::mouseClick(tappable->tile(), Qt::LeftButton);
        QCOMPARE(taps, 1);
    }

    void openRowOnTheDesktopPushesAPageAndHandsBackItsResult()
    {
        test::ScopedTimeScale fast(0.01);
        // Forces the desktop view mode; cleanup removes the override after the test.
        setViewModeSource([] { return ViewMode::desktop; });
        Window w;
        QPointer<QWidget> page;
        std::optional<RouteResult> changed;
        OpenAction d;
        d.page = [&] {
            page = new QLabel(QStringLiteral("page"));
            return page.data();
        };
        d.maxWidth = 900;
        d.blur = true;
        d.onChanged = [&](const RouteResult &r) { changed = r; };
        ListItem *row = placeRow(w, {.title = listTitle(QStringLiteral("Network"))}, d);
        row->tap();
        QTRY_VERIFY(page);
        // A page fills the navigator: no side sheet, whatever the width and blur asked.
        QTRY_COMPARE(page->window()->size(), w.nav.size());
        // popOf closes the route that holds page with "done", and that value reaches the row's
        // onChanged.
        QVERIFY(Navigator::popOf(page, RouteResult::of(QStringLiteral("done"))));
        QTRY_VERIFY(changed.has_value());
        QCOMPARE(changed->value().toString(), QStringLiteral("done"));
    }

    void openRowOnMobileGrowsOutOfTheRowAndHandsBackNone()
    {
        test::ScopedTimeScale fast(0.01);
        setViewModeSource([] { return ViewMode::mobile; });
        Window w(QSize(500, 700));
        QPointer<QWidget> page;
        std::optional<RouteResult> changed;
        OpenAction d;
        d.page = [&] {
            page = new QLabel(QStringLiteral("page"));
            return page.data();
        };
        d.onChanged = [&](const RouteResult &r) { changed = r; };
        ListItem *row = placeRow(w, {.title = listTitle(QStringLiteral("DNS"))}, d);
        // On mobile the row owns an open container, which holds the route while the page is open.
        QVERIFY(row->openContainer());
        row->tap();
        QTRY_VERIFY(page);
        QVERIFY(row->openContainer()->route());
        // Closed without a value: the callback still hears of it.
        QVERIFY(Navigator::popOf(page, RouteResult::none()));
        QTRY_VERIFY(changed.has_value());
        QVERIFY(changed->isNone());
    }

    void openRowOnMobileHandsBackAfterTheRowIsGone()
    {
        test::ScopedTimeScale fast(0.01);
        setViewModeSource([] { return ViewMode::mobile; });
        Window w(QSize(500, 700));
        QPointer<QWidget> page;
        QStringList changed;
        OpenAction d;
        d.page = [&] {
            page = new QLabel(QStringLiteral("page"));
            return page.data();
        };
        d.onChanged = [&](const RouteResult &) { changed << QStringLiteral("first"); };
        ListItem *row = placeRow(w, {.title = listTitle(QStringLiteral("DNS"))}, d);
        // The row got a new callback, then the screen replaced the row while the page was open.
        d.onChanged = [&](const RouteResult &r) { changed << r.value().toString(); };
        // Setting an action of the same kind replaces the callback, so only the second callback
        // may fire.
        QVERIFY(row->setAction(d));
        row->tap();
        QTRY_VERIFY(page);
        // The row is deleted while its page is still open; the result must still reach the last
        // callback, and the first callback is never called.
        delete row;
        QVERIFY(Navigator::popOf(page, RouteResult::of(QStringLiteral("saved"))));
        // Compared without waiting, so the result is delivered during popOf itself.
        QCOMPARE(changed, QStringList{QStringLiteral("saved")});
    }

    void headerPaddingIsScaledOnce()
    {
        const QMargins first = listHeaderPadding();
        // Reapplies the light theme when the test leaves, even after a failed comparison.
        const auto restore = qScopeGuard([] { test::applyUiTheme(test::UiTheme::light); });
        test::applyTextScale(1.4);
        // The header padding is scaled once, so applying a 1.4 text scale afterwards changes
        // neither the function's value nor a new header's padding.
        QCOMPARE(listHeaderPadding(), first);
        QCOMPARE(ListHeader(QStringLiteral("DNS")).padding(), first);
    }

    void generateSectionShapes_data()
    {
        QTest::addColumn<int>("items");
        QTest::addColumn<bool>("withTitle");
        // Each pair of neighbouring rows gets one extra widget between them, plus one header when
        // titled: three rows give 3 + 2 = 5 widgets untitled and 6 titled, and no rows give
        // nothing, title or not.
        QTest::addColumn<int>("expected"); // widgets returned
        QTest::newRow("empty with title") << 0 << true << 0;
        QTest::newRow("one") << 1 << true << 2;
        QTest::newRow("three") << 3 << true << 6;
        QTest::newRow("three untitled") << 3 << false << 5;
    }

    void generateSectionShapes()
    {
        QFETCH(int, items);
        QFETCH(bool, withTitle);
        QFETCH(int, expected);
        QList<QWidget *> rows;
        for (int i = 0; i < items; ++i)
            rows << new QLabel;
        const auto out = generateSection(
            rows, false, withTitle ? std::optional<QString>(QStringLiteral("T")) : std::nullopt);
        QCOMPARE(out.size(), expected);
        if (!out.isEmpty()) {
            QCOMPARE(qobject_cast<ListHeader *>(out.first()) != nullptr, withTitle);
            // The last widget returned is the last row itself.
            QCOMPARE(out.last(), rows.last());
        }
        // The rows are among the returned widgets, so deleting out also deletes them.
        qDeleteAll(out);
    }

    void firstSectionHeaderHasTheSmallTopPadding()
    {
        const auto first = generateSection({new QLabel}, true, QStringLiteral("T"));
        const auto later = generateSection({new QLabel}, false, QStringLiteral("T"));
        // The second argument marks the first section: its header has a top padding of 8, and a
        // later section's header has 24.
        QCOMPARE(qobject_cast<ListHeader *>(first[0])->padding().top(), 8);
        QCOMPARE(qobject_cast<ListHeader *>(later[0])->padding().top(), 24);
        qDeleteAll(first);
        qDeleteAll(later);
    }

    void inputListItemGroupShape_data()
    {
        QTest::addColumn<bool>("decorator");
        QTest::addColumn<bool>("first");
        QTest::addColumn<bool>("last");
        QTest::addColumn<int>("top"); // -1: no outline
        QTest::addColumn<int>("bottom");
        QTest::addColumn<bool>("divider");
        // A single item rounds both ends with radius 24 and has no divider; the first item rounds
        // the top and has a divider; a middle item rounds neither end and has a divider; the last
        // item rounds the bottom without a divider; a decorator has no outline at all.
        QTest::newRow("single") << false << true << true << 24 << 24 << false;
        QTest::newRow("first") << false << true << false << 24 << 0 << true;
        QTest::newRow("middle") << false << false << false << 0 << 0 << true;
        QTest::newRow("last") << false << false << true << 0 << 24 << false;
        QTest::newRow("decorator") << true << true << false << -1 << -1 << false;
    }

    void inputListItemGroupShape()
    {
        QFETCH(bool, decorator);
        QFETCH(bool, first);
        QFETCH(bool, last);
        QFETCH(int, top);
        QFETCH(int, bottom);
        QFETCH(bool, divider);
        CommonInputListItem item({.isDecorator = decorator,
                                  .isFirst = first,
                                  .isLast = last,
                                  .title = listTitle(QStringLiteral("x")),
                                  .trailing = new QWidget});
        // cornerRadii gives the top and bottom radii as a pair, or nothing when the item has no
        // outline.
        const auto radii = item.cornerRadii();
        if (top < 0) {
            QVERIFY(!radii);
        } else {
            QVERIFY(radii);
            QCOMPARE(radii->first, top);
            QCOMPARE(radii->second, bottom);
        }
        QCOMPARE(item.hasDivider(), divider);
    }

    void selectedInputListItemTaps_data()
    {
        QTest::addColumn<bool>("selecting");
        QTest::addColumn<bool>("decorator");
        QTest::addColumn<int>("selects");
        QTest::addColumn<int>("edits");
        // A tap on the card surface at (40, 20) calls onSelect while selecting and onEdit
        // otherwise, and a decorator reacts to neither.
        QTest::newRow("selecting") << true << false << 1 << 0;
        QTest::newRow("editing") << false << false << 0 << 1;
        QTest::newRow("decorator") << false << true << 0 << 0;
    }

    void selectedInputListItemTaps()
    {
        QFETCH(bool, selecting);
        QFETCH(bool, decorator);
        QFETCH(int, selects);
        QFETCH(int, edits);
        int selected = 0, edited = 0;
        CommonSelectedInputListItem item({.selected = false,
                                          .selecting = selecting,
                                          .title = listTitle(QStringLiteral("rule")),
                                          .onSelect = [&] { ++selected; },
                                          .onEdit = [&] { ++edited; },
                                          .isDecorator = decorator});
        item.resize(300, 60);
        item.show();
        QTest::mouseClick(item.card()->surface(), Qt::LeftButton, {}, QPoint(40, 20));
        QCOMPARE(selected, selects);
        QCOMPARE(edited, edits);
    }

    // Every row and dialog draws in every theme.
    void renders_data()
    {
        // Each name becomes a component index in this order; the helper adds the theme and
        // component columns that renders fetches.
        test::addThemeComponentRows({"switch row", "radio row", "header", "selected item",
                                     "input group row", "check box", "input dialog", "add dialog",
                                     "options dialog"});
    }

    void renders()
    {
        QFETCH(int, theme);
        QFETCH(int, component);
        test::applyUiTheme(test::UiTheme(theme));
        // The group is declared before w, so it outlives the radio row that w destroys at the end
        // of the scope.
        RadioGroup group(QVariant(QStringLiteral("rule")));
        std::unique_ptr<QWidget> w;
        // The cases follow the order of the names in renders_data; the default case is the options
        // dialog, index 8.
        switch (component) {
        case 0:
            w.reset(new ListItem({.title = listTitle(QStringLiteral("TUN")),
                                  .subtitle = listSubtitle(QStringLiteral("Virtual adapter"))},
                                 SwitchAction{true, [](bool) {}}));
            break;
        case 1:
            w.reset(new ListItem({.title = listTitle(QStringLiteral("Rule"))},
                                 RadioAction{QStringLiteral("rule"), {}, &group}));
            break;
        case 2:
            w.reset(new ListHeader(QStringLiteral("General")));
            break;
        case 3:
            w.reset(new CommonSelectedListItem(true, listTitle(QStringLiteral("Item")), {}, [] {}));
            break;
        case 4:
            w.reset(new CommonSelectedInputListItem({.selected = true,
                                                     .title = listTitle(QStringLiteral("a")),
                                                     .isFirst = true,
                                                     .isLast = true}));
            break;
        case 5:
            w.reset(new CommonCheckBox(true, {}));
            break;
        case 6:
            w.reset(new InputDialog({.title = QStringLiteral("Port"),
                                     .value = QStringLiteral("7890"),
                                     .resetValue = QStringLiteral("1")}));
            break;
        case 7:
            w.reset(new AddDialog(QStringLiteral("Add"), Field{QStringLiteral("Key"), {}, {}},
                                  Field{QStringLiteral("Value"), QStringLiteral("x"), {}}));
            break;
        default:
            w.reset(new OptionsDialog(QStringLiteral("Mode"), {1, 2, 3}, 2,
                                      [](const QVariant &v) { return v.toString(); }));
        }
        // Sizes the widget to its hint, but never below 320 by 40.
        w->resize(w->sizeHint().expandedTo(QSize(320, 40)));
        OVRA_VERIFY_RENDERS(w.get());
        // Restores the light theme for the next data row.
        test::applyUiTheme(test::UiTheme::light);
    }
};

QTEST_MAIN(TestList)
#include "tst_list.moc"
