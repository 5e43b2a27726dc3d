/*
 * Qt Test cases for CommonTabBar, a segmented selector whose choice is reported through a callback
 * and whose highlight moves only when the caller passes a value back through setSelectedValue.
 * Most tests build a Fixture, which creates a 300-pixel-wide bar with three segments, shows it and
 * collects every reported value in `reported`. The tests then drive the bar with mouse, keyboard
 * or accessibility actions and check the results: geometry, the thumb's scale and position,
 * segment opacity, reported values and the events assistive technology receives. Animated tests
 * first shrink time with ScopedTimeScale, then wait for the animation with settle or QTRY macros.
 */
#include <QAccessible>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include "common/timing.h"
#include "support/accessibility_recorder.h"
#include "support/test_support.h"
#include "support/ui_test_support.h"
#include "ui/widgets/common_tab_bar.h"
#include "ui/widgets/theme.h"

using namespace ovra;
using namespace ovra::ui;

namespace {

// Used both as segment values and as the strings the callback records, through QVariant::toString.
const QString kRule = QStringLiteral("rule");
const QString kGlobal = QStringLiteral("global");
const QString kDirect = QStringLiteral("direct");

// Three modes in a 300-pixel bar, as the dashboard shows them.
struct Fixture
{
    // By default Rule is selected, no segment is disabled and the layout runs left to right.
    explicit Fixture(std::optional<QVariant> selected = QVariant(kRule),
                     QVariantList disabled = {}, Qt::LayoutDirection direction = Qt::LeftToRight)
    {
        CommonTabBar::Options o;
        o.children = {{kRule, QStringLiteral("Rule")},
                      {kGlobal, QStringLiteral("Global")},
                      {kDirect, QStringLiteral("Direct")}};
        o.disabledValues = disabled;
        o.selectedValue = selected;
        // The callback appends to this Fixture's own list, so the Fixture must stay where it was
        // built for as long as the bar can report.
        o.onSelected = [this](const QVariant &v) { reported.push_back(v.toString()); };
        o.thumbColor = Qt::white;
        bar = std::make_unique<CommonTabBar>(o);
        bar->setLayoutDirection(direction);
        // The bar keeps its natural height and gets a width of 300. geometry() derives its
        // expected numbers from that width.
        bar->resize(300, bar->sizeHint().height());
        bar->show();
    }

    // The centre of the segment at a visual position.
    QPoint centre(int visual) const { return bar->segmentRect(visual).center().toPoint(); }

    std::unique_ptr<CommonTabBar> bar;
    QStringList reported;
};

void settle(CommonTabBar &bar)
{
    // QTRY_VERIFY polls until the thumb animation stops, and fails the calling test if it has not
    // stopped by the default timeout.
    QTRY_VERIFY(!bar.isThumbAnimating());
}

// What assistive technology was told about a bar: "selection 1", "selected 0" (the selected
// state of segment 0 changed), "focus 1", "focus -1" (the bar itself).
QStringList announcements(const test::AccessibilityRecorder &told, const CommonTabBar *bar)
{
    QStringList out;
    for (const test::AccessibilityRecorder::Event &event : told.events()) {
        // Events for other objects are dropped. So are state changes that do not touch the
        // selected flag, and any event type other than the three mapped below.
        if (event.object != bar)
            continue;
        QString kind;
        if (event.type == QAccessible::Selection)
            kind = QStringLiteral("selection");
        else if (event.type == QAccessible::Focus)
            kind = QStringLiteral("focus");
        else if (event.type == QAccessible::StateChanged && event.changedStates.selected)
            kind = QStringLiteral("selected");
        if (!kind.isEmpty())
            out.push_back(kind + QLatin1Char(' ') + QString::number(event.child));
    }
    return out;
}

} // namespace

class TestCommonTabBar : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before all tests, so rendering and sizes use the light theme throughout.
    void initTestCase() { test::applyUiTheme(test::UiTheme::light); }

    void geometry()
    {
        test::ScopedTimeScale fast(0.05);
        Fixture f;
        // The two separators are one pixel each, leaving 298 pixels for three segments: w = 99.33,
        // with separators at x = 99.33 and x = 2w + 1 = 199.67.
        const double w = 298.0 / 3;
        QCOMPARE(f.bar->segmentWidth(), w);
        QCOMPARE(f.bar->separatorRect(0).x(), w);
        QCOMPARE(f.bar->separatorRect(1).x(), 2 * w + 1);
        QVERIFY(f.bar->segmentHeight() >= 28);
        QCOMPARE(f.bar->height(), int(f.bar->segmentHeight()));

        f.bar->setSelectedValue(kGlobal);
        settle(*f.bar);
        const auto thumb = f.bar->thumbRect();
        QVERIFY(thumb);
        // The thumb overhangs its segment by one pixel on each side. The middle segment spans w+1
        // to 2w+1, so the thumb spans w to 2w+2.
        QCOMPARE(thumb->left(), w);
        QCOMPARE(thumb->right(), 2 * w + 2);
    }

    void closestSegment_data()
    {
        QTest::addColumn<double>("x");
        QTest::addColumn<int>("index");
        // Positions outside the bar clamp to the nearest end segment.
        QTest::newRow("left of the first") << -20.0 << 0;
        QTest::newRow("first") << 50.0 << 0;
        // The first separator covers x = 99.33 to 100.33. A point on it, such as 99.8, maps to the
        // second segment.
        QTest::newRow("on the first separator") << 99.8 << 1;
        QTest::newRow("last") << 250.0 << 2;
        QTest::newRow("right of the last") << 400.0 << 2;
    }

    void closestSegment()
    {
        QFETCH(double, x);
        QFETCH(int, index);
        Fixture f;
        QCOMPARE(f.bar->getClosestSegmentIndex(x), index);
    }

    void tapSelectedReportsNothingAndThumbSpringsBack()
    {
        test::ScopedTimeScale fast(0.05);
        Fixture f;
        QTest::mousePress(f.bar.get(), Qt::LeftButton, {}, f.centre(0));
        // A press on the already selected segment only shrinks the thumb. The release restores it
        // and reports nothing, because the value has not changed.
        QCOMPARE(f.bar->thumbScaleTarget(), 0.95);
        QTest::mouseRelease(f.bar.get(), Qt::LeftButton, {}, f.centre(0));
        QCOMPARE(f.bar->thumbScaleTarget(), 1.0);
        QTRY_COMPARE(f.bar->thumbScale(), 1.0);
        QVERIFY(f.reported.isEmpty());
    }

    void tapOtherDimsItAndWaitsForTheCaller()
    {
        test::ScopedTimeScale fast(0.05);
        Fixture f;
        QTest::mousePress(f.bar.get(), Qt::LeftButton, {}, f.centre(2));
        // A press on another segment dims only that segment, to 0.2. The thumb keeps its full
        // size.
        QCOMPARE(f.bar->segmentOpacityTarget(kDirect), 0.2);
        QCOMPARE(f.bar->segmentOpacityTarget(kGlobal), 1.0);
        QCOMPARE(f.bar->thumbScaleTarget(), 1.0);
        QTest::mouseRelease(f.bar.get(), Qt::LeftButton, {}, f.centre(2));
        QCOMPARE(f.reported, QStringList{kDirect});
        QCOMPARE(f.bar->segmentOpacityTarget(kDirect), 1.0);
        // The thumb stays until the caller passes the value back.
        QCOMPARE(f.bar->highlightedValue(), std::optional<QVariant>(kRule));
        f.bar->setSelectedValue(kDirect);
        QCOMPARE(f.bar->highlightedValue(), std::optional<QVariant>(kDirect));
        settle(*f.bar);
        // 301 is the bar's right edge at 300 plus the thumb's one-pixel overhang.
        QCOMPARE(f.bar->thumbRect()->right(), 301.0);
    }

    void dragThumbAcrossSegments()
    {
        test::ScopedTimeScale fast(0.05);
        Fixture f;
        QTest::mousePress(f.bar.get(), Qt::LeftButton, {}, f.centre(0));
        // A press on the selected segment followed by a move drags the thumb. The highlight
        // follows the pointer, but nothing is reported until the release.
        QTest::mouseMove(f.bar.get(), f.centre(1));
        QCOMPARE(f.bar->highlightedValue(), std::optional<QVariant>(kGlobal));
        QVERIFY(f.bar->isThumbDragged());
        QTest::mouseMove(f.bar.get(), f.centre(2));
        QCOMPARE(f.bar->highlightedValue(), std::optional<QVariant>(kDirect));
        QVERIFY(f.reported.isEmpty());
        QTest::mouseRelease(f.bar.get(), Qt::LeftButton, {}, f.centre(2));
        QCOMPARE(f.reported, QStringList{kDirect});
        QVERIFY(!f.bar->isThumbDragged());
        QTRY_COMPARE(f.bar->thumbScale(), 1.0);
    }

    void dragTooFarClearsThePress_data()
    {
        QTest::addColumn<QPoint>("end");
        QTest::addColumn<QStringList>("reported");
        // The release points lie 49 and 51 pixels below y = 28, and 60 pixels past the bar's right
        // end. The distance at which a press is cleared falls between 49 and 51 below.
        QTest::newRow("49 below stays pressed") << QPoint(150, 28 + 49) << QStringList{kGlobal};
        QTest::newRow("51 below clears") << QPoint(150, 28 + 51) << QStringList{};
        QTest::newRow("far right clears") << QPoint(300 + 60, 10) << QStringList{};
    }

    void dragTooFarClearsThePress()
    {
        QFETCH(QPoint, end);
        QFETCH(QStringList, reported);
        Fixture f;
        QTest::mousePress(f.bar.get(), Qt::LeftButton, {}, f.centre(1));
        QTest::mouseMove(f.bar.get(), f.centre(1) + QPoint(0, 20));
        QTest::mouseMove(f.bar.get(), end);
        QTest::mouseRelease(f.bar.get(), Qt::LeftButton, {}, end);
        QCOMPARE(f.reported, reported);
    }

    void longPressContinuesAsDrag()
    {
        test::ScopedTimeScale fast(0.05);
        Fixture f;
        QTest::mousePress(f.bar.get(), Qt::LeftButton, {}, f.centre(1));
        // Holding well past the long-press interval turns the press into a drag. So the release
        // both reports the value and moves the highlight, unlike the tap in
        // tapOtherDimsItAndWaitsForTheCaller.
        QTest::qWait(timing::kLongPress.ms() * 4);
        QTest::mouseRelease(f.bar.get(), Qt::LeftButton, {}, f.centre(1));
        // A drag's end moves the highlight itself.
        QCOMPARE(f.reported, QStringList{kGlobal});
        QCOMPARE(f.bar->highlightedValue(), std::optional<QVariant>(kGlobal));
    }

    void disabledSegmentsCannotBeChosen()
    {
        // Global is disabled. A click on it reports nothing, a drag over it leaves the highlight
        // on Rule, and only the release over Direct is reported.
        Fixture f(QVariant(kRule), {kGlobal});
        QTest::mouseClick(f.bar.get(), Qt::LeftButton, {}, f.centre(1));
        QTest::mousePress(f.bar.get(), Qt::LeftButton, {}, f.centre(0));
        QTest::mouseMove(f.bar.get(), f.centre(1));
        QCOMPARE(f.bar->highlightedValue(), std::optional<QVariant>(kRule));
        QTest::mouseMove(f.bar.get(), f.centre(2));
        QTest::mouseRelease(f.bar.get(), Qt::LeftButton, {}, f.centre(2));
        QCOMPARE(f.reported, QStringList{kDirect});
    }

    void rightToLeft()
    {
        Fixture f(QVariant(kRule), {}, Qt::RightToLeft);
        // In right-to-left layout the visual order is reversed: x = 5 lands on the last entry and
        // x = 295 on the first.
        QCOMPARE(f.bar->segmentForXPosition(5), std::optional<QVariant>(kDirect));
        QCOMPARE(f.bar->segmentForXPosition(295), std::optional<QVariant>(kRule));
        // The first entry's thumb sits at the right end.
        QCOMPARE(f.bar->thumbRect()->right(), 301.0);
        QTest::mouseClick(f.bar.get(), Qt::LeftButton, {}, QPoint(5, 10));
        QCOMPARE(f.reported, QStringList{kDirect});
    }

    void shrunkThumbKeepsItsOuterEdge_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("visual");
        QTest::addColumn<QString>("anchor");
        // A shrunk thumb pulls in toward the inside of the bar. The end segments keep their outer
        // edge, and the middle one shrinks about its centre.
        QTest::newRow("first keeps left") << kRule << 0 << "left";
        QTest::newRow("middle keeps centre") << kGlobal << 1 << "centre";
        QTest::newRow("last keeps right") << kDirect << 2 << "right";
    }

    void shrunkThumbKeepsItsOuterEdge()
    {
        QFETCH(QString, value);
        QFETCH(int, visual);
        QFETCH(QString, anchor);
        test::ScopedTimeScale fast(0.05);
        Fixture f{QVariant(value)};
        const QRectF full = *f.bar->thumbRect();
        QTest::mousePress(f.bar.get(), Qt::LeftButton, {}, f.centre(visual));
        // The press is on the selected segment, so the thumb animates toward 0.95, which is then
        // checked against the full rectangle.
        QTRY_COMPARE(f.bar->thumbScale(), 0.95);
        const QRectF shrunk = *f.bar->thumbRect();
        QCOMPARE(shrunk.width(), full.width() * 0.95);
        if (anchor == "left")
            QCOMPARE(shrunk.left(), full.left());
        else if (anchor == "right")
            QCOMPARE(shrunk.right(), full.right());
        else
            QCOMPARE(shrunk.center(), full.center());
        // The selected segment's content shrinks by the same factor as the thumb.
        QCOMPARE(f.bar->segmentScale(value), 0.95);
        QTest::mouseRelease(f.bar.get(), Qt::LeftButton, {}, f.centre(visual));
    }

    void keyboardMovesTheChoice()
    {
        Fixture f;
        f.bar->setFocus();
        // Right reports the next value. No setSelectedValue follows, so the selection stays on
        // Rule, and the Left key then has no earlier segment to report.
        QTest::keyClick(f.bar.get(), Qt::Key_Right);
        QCOMPARE(f.reported, QStringList{kGlobal});
        QTest::keyClick(f.bar.get(), Qt::Key_Left);
        QCOMPARE(f.reported, QStringList{kGlobal}); // already the first
    }

    // Assistive technology sees a named tab list with one tab per segment, each with its name,
    // its selected and disabled state; a tab's press reports its value unless it is disabled.
    void segmentsAreExposedToAssistiveTechnology()
    {
        // Direct is disabled here, which the loop checks on the third tab.
        Fixture f(QVariant(kRule), {kDirect});
        f.bar->setAccessibleName(QStringLiteral("Outbound mode"));
        QAccessibleInterface *bar = QAccessible::queryAccessibleInterface(f.bar.get());
        QVERIFY(bar);
        QCOMPARE(bar->role(), QAccessible::PageTabList);
        QCOMPARE(bar->text(QAccessible::Name), QStringLiteral("Outbound mode"));
        QCOMPARE(bar->childCount(), 3);
        const QStringList names{QStringLiteral("Rule"), QStringLiteral("Global"),
                                QStringLiteral("Direct")};
        for (int i = 0; i < 3; ++i) {
            QAccessibleInterface *tab = bar->child(i);
            QVERIFY(tab);
            QCOMPARE(tab->role(), QAccessible::PageTab);
            QCOMPARE(tab->text(QAccessible::Name), names[i]);
            QVERIFY(tab->state().selectable);
            QCOMPARE(bool(tab->state().selected), i == 0);
            QCOMPARE(bool(tab->state().disabled), i == 2);
            QCOMPARE(tab->parent(), bar);
            QCOMPARE(bar->indexOfChild(tab), i);
            // Hit-testing the centre of a tab's rectangle returns that same tab, so the accessible
            // geometry matches the segments.
            QCOMPARE(bar->childAt(tab->rect().center().x(), tab->rect().center().y()), tab);
        }
        f.bar->setSelectedValue(kGlobal);
        QVERIFY(bar->child(1)->state().selected && !bar->child(0)->state().selected);

        // Global is selected by now, yet pressing it is still reported, unlike a mouse tap on the
        // selected segment. The disabled Direct press reports nothing.
        for (int i : {1, 2, 0})
            bar->child(i)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(f.reported, QStringList({kGlobal, kRule}));
    }

    // A change of the choice is told for the segment that lost it and the one that gained it.
    void choiceChangesAreAnnounced()
    {
        Fixture f;
        test::AccessibilityRecorder told;
        // Events arrive in this order: the old segment loses its selected state, the new one gains
        // it, then a selection event names the new one.
        f.bar->setSelectedValue(kDirect);
        QCOMPARE(announcements(told, f.bar.get()),
                 QStringList({"selected 0", "selected 2", "selection 2"}));
        told.clear();
        // Setting the value that is already selected announces nothing.
        f.bar->setSelectedValue(kDirect);
        QVERIFY(announcements(told, f.bar.get()).isEmpty());
        // Clearing the selection only tells of segment 2 losing it. No selection event follows.
        f.bar->setSelectedValue(std::nullopt);
        QCOMPARE(announcements(told, f.bar.get()), QStringList{"selected 2"});
        told.clear();
        f.bar->setSelectedValue(kRule);
        // The bar has no focus: nothing is said of it.
        QCOMPARE(announcements(told, f.bar.get()), QStringList({"selected 0", "selection 0"}));
    }

    // The keyboard focus lands on the chosen segment, after the bar's own focus event, and
    // follows the choice the arrow keys make.
    void focusIsAnnouncedOnTheChosenSegment()
    {
        Fixture f{QVariant(kGlobal)};
        CommonTabBar *bar = f.bar.get();
        QAccessibleInterface *tabs = QAccessible::queryAccessibleInterface(bar);
        QVERIFY(tabs);
        QVERIFY(!tabs->focusChild());
        test::AccessibilityRecorder told;
        // Keeps only focus announcements. The bar's own focus ("focus -1") precedes the segment's,
        // so the last entry is the one checked.
        const auto focusTold = [&] { return announcements(told, bar).filter("focus"); };
        bar->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(bar));
        bar->setFocus(Qt::TabFocusReason);
        // value() returns an empty string while the list is still empty, so polling is safe before
        // any event arrives.
        QTRY_COMPARE(focusTold().value(focusTold().size() - 1), QStringLiteral("focus 1"));
        QCOMPARE(tabs->focusChild(), tabs->child(1));
        QVERIFY(tabs->child(1)->state().focused && !tabs->child(0)->state().focused);

        told.clear();
        QTest::keyClick(bar, Qt::Key_Right);
        QCOMPARE(f.reported, QStringList{kDirect});
        bar->setSelectedValue(kDirect); // the caller passes the choice back
        QCOMPARE(announcements(told, bar),
                 QStringList({"selected 1", "selected 2", "selection 2", "focus 2"}));
        QCOMPARE(tabs->focusChild(), tabs->child(2));
    }

    void tabKeyReachesTheBar()
    {
        QWidget window;
        // The layout reparents the field and the bar to the window, which deletes them when the
        // test ends.
        auto *column = new QVBoxLayout(&window);
        auto *field = new QLineEdit;
        column->addWidget(field);
        CommonTabBar::Options o;
        o.children = {{kRule, QStringLiteral("Rule")}, {kGlobal, QStringLiteral("Global")}};
        o.selectedValue = QVariant(kRule);
        auto *bar = new CommonTabBar(o);
        column->addWidget(bar);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        field->setFocus();
        // Tab from the line edit must land on the bar, so the bar takes focus from the Tab key.
        QTest::keyClick(field, Qt::Key_Tab);
        QTRY_VERIFY(bar->hasFocus());
    }

    void emptyBarHasNoWidthAndIgnoresInput()
    {
        QStringList reported;
        CommonTabBar::Options o;
        o.selectedValue = QVariant(kRule);
        o.onSelected = [&](const QVariant &v) { reported.push_back(v.toString()); };
        CommonTabBar bar(o);
        // With no segments the bar asks for no space at all.
        QCOMPARE(bar.sizeHint(), QSize(0, 0));
        bar.resize(100, 30);
        bar.show();
        QVERIFY(!bar.thumbRect());
        // With no segments there is no thumb, index -1 and no value at any x. The input that
        // follows must report nothing.
        QCOMPARE(bar.getClosestSegmentIndex(10), -1);
        QVERIFY(!bar.segmentForXPosition(10));
        QTest::mouseClick(&bar, Qt::LeftButton, {}, QPoint(10, 10));
        QTest::mousePress(&bar, Qt::LeftButton, {}, QPoint(10, 10));
        QTest::mouseMove(&bar, QPoint(60, 10));
        QTest::mouseRelease(&bar, Qt::LeftButton, {}, QPoint(60, 10));
        QTest::keyClick(&bar, Qt::Key_Right);
        bar.setSelectedValue(kGlobal);
        (void)test::renderWidget(&bar);
        QVERIFY(reported.isEmpty());
    }

    void renders()
    {
        Fixture f;
        OVRA_VERIFY_RENDERS(f.bar.get());
    }
};

QTEST_MAIN(TestCommonTabBar)
#include "tst_common_tab_bar.moc"
