/*
 * Checks the custom switch, radio and check box widgets for keyboard use, for what they report to
 * accessibility and for mouse clicks. Each test builds a Toggles window in which a toggle changes
 * only when its owner's callback sets the new value. The switch's callback also records each value
 * it is asked for in switchAsked, and the tests compare that list.
 */
#include <QAccessible>
#include <QApplication>
#include <QHBoxLayout>
#include <QTest>

#include "ui/widgets/common_check_box.h"
#include "ui/widgets/common_radio.h"
#include "ui/widgets/common_switch.h"
#include "ui/widgets/radio_group.h"

using namespace ovra;
using namespace ovra::ui;

namespace {

// A window with a switch, two radios of one group and a check box, each answered by its owner
// the way the settings rows answer them.
struct Toggles
{
    QWidget window;
    CommonSwitch *toggle;
    RadioGroup *group;
    CommonRadio *first;
    CommonRadio *second;
    CommonCheckBox *check;
    // One entry per request from the switch, in order, holding the value it asked for.
    QList<bool> switchAsked;

    Toggles()
    {
        auto *row = new QHBoxLayout(&window);
        // The switch flips only because this callback sets the value; a switch without one keeps
        // its value, as clickAsksTheOwner shows with lone.
        toggle = new CommonSwitch(false, [this](bool next) {
            switchAsked << next;
            toggle->setValue(next);
        });
        // The group starts at value 1, so the first radio begins checked.
        group = new RadioGroup(QVariant(1), {}, &window);
        first = new CommonRadio(QVariant(1), group);
        second = new CommonRadio(QVariant(2), group);
        // The check box starts with no value, nullopt.
        check = new CommonCheckBox(std::nullopt, [this](bool next) { check->setValue(next); });
        for (QWidget *w : std::initializer_list<QWidget *>{toggle, first, second, check})
            row->addWidget(w);
        window.show();
        // Making the window active lets key clicks and Tab reach its widgets.
        QApplication::setActiveWindow(&window);
    }
};

QAccessible::State stateOf(QWidget *widget)
{
    // Relies on Qt returning an interface for the widget.
    return QAccessible::queryAccessibleInterface(widget)->state();
}

} // namespace

class TestToggles : public QObject
{
    Q_OBJECT

private slots:
    void tabFocusesAndSpaceFlips();
    void accessibleRoleAndState();
    void clickAsksTheOwner();
};

void TestToggles::tabFocusesAndSpaceFlips()
{
    Toggles t;
    QVERIFY(QTest::qWaitForWindowActive(&t.window));
    t.toggle->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(t.toggle->hasFocus());

    // Space asks the owner for the next value, true.
    QTest::keyClick(t.toggle, Qt::Key_Space);
    QCOMPARE(t.switchAsked, QList<bool>{true});
    QVERIFY(t.toggle->value());
    QTest::keyClick(t.toggle, Qt::Key_Space);
    QVERIFY(!t.toggle->value());

    // Keys go to whichever widget has focus, so Tab walks from the switch to the radios and then
    // to the check box.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTRY_VERIFY(t.first->hasFocus());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTRY_VERIFY(t.second->hasFocus());
    QTest::keyClick(t.second, Qt::Key_Space);
    // Space on the second radio sets the group to 2 and unchecks the first.
    QCOMPARE(t.group->value(), std::optional<QVariant>(QVariant(2)));
    QVERIFY(t.second->isChecked());
    QVERIFY(!t.first->isChecked());
    // The chosen radio toggles off.
    QTest::keyClick(t.second, Qt::Key_Space);
    QCOMPARE(t.group->value(), std::nullopt);
    QVERIFY(!t.second->isChecked());

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTRY_VERIFY(t.check->hasFocus());
    QTest::keyClick(t.check, Qt::Key_Space);
    // From no value, Space gives true.
    QCOMPARE(t.check->value(), std::optional<bool>(true));
    QVERIFY(t.check->isChecked());
}

void TestToggles::accessibleRoleAndState()
{
    Toggles t;
    QAccessibleInterface *sw = QAccessible::queryAccessibleInterface(t.toggle);
    QVERIFY(sw);
    // The switch reports itself as a check box.
    QCOMPARE(sw->role(), QAccessible::CheckBox);
    QAccessibleInterface *radio = QAccessible::queryAccessibleInterface(t.first);
    QCOMPARE(radio->role(), QAccessible::RadioButton);
    QCOMPARE(QAccessible::queryAccessibleInterface(t.check)->role(), QAccessible::CheckBox);

    QVERIFY(stateOf(t.toggle).checkable);
    QVERIFY(stateOf(t.toggle).focusable);
    QVERIFY(!stateOf(t.toggle).checked);
    // The initial checked states come from the group's value 1.
    QVERIFY(stateOf(t.first).checked);
    QVERIFY(!stateOf(t.second).checked);
    QVERIFY(!stateOf(t.check).checked);

    t.toggle->toggle();
    QVERIFY(stateOf(t.toggle).checked);
    // activate() moves the group's choice to the second radio.
    t.second->activate();
    QVERIFY(!stateOf(t.first).checked);
    QVERIFY(stateOf(t.second).checked);
    // The assistive press acts as a click.
    QVERIFY(sw->actionInterface());
    // The accessible toggle action flips the switch back off.
    sw->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    QVERIFY(!stateOf(t.toggle).checked);
}

void TestToggles::clickAsksTheOwner()
{
    Toggles t;
    QVERIFY(QTest::qWaitForWindowExposed(&t.window));
    // A switch without an owner's answer keeps its value.
    CommonSwitch lone(true);
    lone.click();
    QVERIFY(lone.value());
    QTest::mouseClick(t.toggle, Qt::LeftButton);
    QCOMPARE(t.switchAsked, QList<bool>{true});
    QVERIFY(t.toggle->value());
    // Only the left button toggles.
    QTest::mouseClick(t.toggle, Qt::RightButton);
    // The right click added nothing, so switchAsked still holds one entry.
    QCOMPARE(t.switchAsked.size(), 1);
}

QTEST_MAIN(TestToggles)
#include "tst_toggles.moc"
