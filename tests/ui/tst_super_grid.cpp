/*
 * Checks the card grid's packing maths, its drag-to-reorder, delete, add and keyboard handling,
 * and its drawing. The tests drive a live SuperGrid with synthetic mouse and key events. They read
 * its state back through order(), currentItems(), items() and the rect and flag queries. Animated
 * cases shrink time with ScopedTimeScale and then wait with QTRY_* or awaitTask for animations and
 * hover timers to settle. The Fixture builds the same four-card grid for most tests and counts how
 * often the grid reports an items change.
 */
#include <QLabel>
#include <QPointer>
#include <QTest>

#include "common/timing.h"
#include "support/await_task.h"
#include "support/test_support.h"
#include "support/ui_test_support.h"
#include "ui/widgets/grid_repack.h"
#include "ui/widgets/super_grid.h"
#include "ui/widgets/theme.h"

using namespace ovra;
using namespace ovra::ui;

namespace {

// Each card is a label whose object name equals its text, so names() and findChild can find it
// again; the filled background gives each card an opaque area to draw.
QWidget *card(const QString &name)
{
    auto *label = new QLabel(name);
    label->setObjectName(name);
    label->setAlignment(Qt::AlignCenter);
    label->setAutoFillBackground(true);
    return label;
}

// An item without a child shows as "?", so a lost widget makes a name-list comparison fail instead
// of crashing.
QStringList names(const QList<GridItem> &items)
{
    QStringList out;
    for (const GridItem &item : items)
        out << (item.child ? item.child->objectName() : QStringLiteral("?"));
    return out;
}

// Four equal 1-by-1 cards in a 4-column grid 456 wide (448 for the cells, 8 for the badges).
struct Fixture
{
    // Incremented by the grid's onItemsChanged callback; the tests use it to tell committed
    // changes from changes still in flight.
    int changes = 0;
    std::unique_ptr<SuperGrid> grid;

    explicit Fixture(int count = 4)
    {
        SuperGrid::Options o;
        for (int i = 0; i < count; ++i)
            o.children.push_back({1, 1, card(QString::number(i))});
        o.mainAxisSpacing = 16;
        o.crossAxisSpacing = 16;
        o.crossAxisCount = 4;
        // The callback captures this, so a Fixture must stay where it was built; tests that
        // destroy the grid early hold it through a unique_ptr.
        o.onItemsChanged = [this] { ++changes; };
        grid = std::make_unique<SuperGrid>(o);
        // Sizing the height from heightForWidth gives the grid exactly the rows its cards need at
        // this width.
        grid->resize(456, grid->heightForWidth(456));
        grid->show();
    }

    // A cell's centre is the point the mouse tests press, hover and release on.
    QPoint centre(int index) const { return grid->cellRect(index).center().toPoint(); }
};

} // namespace

class TestSuperGrid : public QObject
{
    Q_OBJECT

private slots:
    // Every test runs under the light theme, so rendered snapshots compare against one look.
    void initTestCase() { test::applyUiTheme(test::UiTheme::light); }

    void repack_data()
    {
        QTest::addColumn<QList<QSizeF>>("sizes");
        QTest::addColumn<QList<QPointF>>("places");
        // With a 448 width, 16 spacing and 100-wide cells, four fit in a row at x 0, 116, 232 and
        // 348 (100 + 16 per step).
        const QSizeF one(100, 100);
        QTest::newRow("a row of four")
            << QList<QSizeF>{one, one, one, one}
            << QList<QPointF>{{0, 0}, {116, 0}, {232, 0}, {348, 0}};
        // A card 216 wide spans two columns (100 + 16 + 100), so after two 1-by-1 cards the last
        // wide card needs a new row at y 116.
        QTest::newRow("wide first")
            << QList<QSizeF>{{216, 100}, one, one, {216, 100}}
            << QList<QPointF>{{0, 0}, {232, 0}, {348, 0}, {0, 116}};
        // At x 0 the wide card would sit below the 216-tall card, but over columns 232 and 348 the
        // tallest card ends at 100, so it goes to 232,116.
        QTest::newRow("tall then wide")
            << QList<QSizeF>{one, {100, 216}, one, {216, 100}}
            << QList<QPointF>{{0, 0}, {116, 0}, {232, 0}, {232, 116}};
    }

    void repack()
    {
        QFETCH(QList<QSizeF>, sizes);
        QFETCH(QList<QPointF>, places);
        // The region is 448 by 216, with 16 spacing on both axes.
        QCOMPARE(repackGrid(sizes, QSizeF(448, 216), 16, 16), places);
    }

    void zeroWidthStepChangesNothing()
    {
        QList<SkylineStep> steps{{0, 100}, {116, 0}, {448, 0}};
        // Going by the test's name, the first step has no width, so its 100 must not lift a
        // 100-wide card placed at the left edge.
        QCOMPARE(skylineNextOffset(steps, 100, 448), QPointF(0, 0));
    }

    void createdWithItsChildren()
    {
        Fixture f;
        // Building the grid reports its initial items once.
        QCOMPARE(f.changes, 1);
        QCOMPARE(names(f.grid->currentItems()), (QStringList{"0", "1", "2", "3"}));
        // Cell 2 starts at 2 × (100 + 16) = 232; the 8 at the top is the badge margin.
        QCOMPARE(f.grid->cellRect(2), QRectF(232, 8, 100, 100));
        OVRA_VERIFY_RENDERS(f.grid.get());
    }

    void dragOntoTheThirdCell()
    {
        // Animations and hover delays run at a twentieth of their length.
        test::ScopedTimeScale fast(0.05);
        Fixture f;
        QWidget *w = f.grid.get();
        QTest::mousePress(w, Qt::LeftButton, {}, f.centre(0));
        // A small move after the press starts the drag; a press alone does not.
        QTest::mouseMove(w, f.centre(0) + QPoint(20, 0));
        QCOMPARE(f.grid->dragIndex(), 0);
        QTest::mouseMove(w, f.centre(2));
        // The reorder happens only after the hover delay, hence the retrying compare.
        QTRY_COMPARE(f.grid->order(), (QList<int>{1, 2, 0, 3}));
        QTRY_VERIFY(!f.grid->isTransforming());
        // Cells 1 and 2 slid left; the placeholder slid to the third place.
        QCOMPARE(f.grid->shownRect(1).topLeft(), QPointF(0, 8));
        QCOMPARE(f.grid->shownRect(2).topLeft(), QPointF(116, 8));
        QCOMPARE(f.grid->shownRect(0).topLeft(), QPointF(232, 8));
        // During the drag only the shown order changes; nothing is committed yet.
        QCOMPARE(f.changes, 1);
        QTest::mouseRelease(w, Qt::LeftButton, {}, f.centre(2));
        QVERIFY(f.grid->isDropAnimating());
        // currentItems() already has the new order while the drop animates, before items() is
        // updated.
        QCOMPARE(names(f.grid->currentItems()), (QStringList{"1", "2", "0", "3"}));
        // Awaiting the completer during a drop resolves true once the drop settles.
        QCOMPARE(test::awaitTask(f.grid->isTransformCompleter()), true);
        QTRY_VERIFY(!f.grid->isDropAnimating());
        // The drop commits exactly one further change, after which the drag index resets to -1.
        QCOMPARE(f.changes, 2);
        QCOMPARE(names(f.grid->items()), (QStringList{"1", "2", "0", "3"}));
        QCOMPARE(f.grid->dragIndex(), -1);
    }

    void hoverRestartsOnEveryEntry()
    {
        test::ScopedTimeScale fast(0.05);
        Fixture f;
        QWidget *w = f.grid.get();
        QTest::mousePress(w, Qt::LeftButton, {}, f.centre(0));
        QTest::mouseMove(w, f.centre(0) + QPoint(20, 0));
        QTest::mouseMove(w, f.centre(1));
        QTest::mouseMove(w, f.centre(3)); // within the hover time: only this one counts
        // The card dragged from place 0 ends last, the place of the final hover.
        QTRY_COMPARE(f.grid->order(), (QList<int>{1, 2, 3, 0}));
        QTest::mouseRelease(w, Qt::LeftButton, {}, f.centre(3));
        QTRY_VERIFY(!f.grid->isDropAnimating());
        QCOMPARE(names(f.grid->items()), (QStringList{"1", "2", "3", "0"}));
    }

    void releaseOutsideCommitsTheLastRepackAndLateHoverDoesNothing()
    {
        test::ScopedTimeScale fast(0.05);
        Fixture f;
        QWidget *w = f.grid.get();
        QTest::mousePress(w, Qt::LeftButton, {}, f.centre(3));
        QTest::mouseMove(w, f.centre(3) + QPoint(-20, 0));
        QTest::mouseMove(w, f.centre(1));
        QTRY_COMPARE(f.grid->order(), (QList<int>{0, 3, 1, 2}));
        QTest::mouseMove(w, f.centre(0)); // a hover that fires only after the drop
        // The release point lies outside the cards, so the drop keeps the order of the last
        // repack.
        QTest::mouseRelease(w, Qt::LeftButton, {}, QPoint(440, 300));
        QTRY_VERIFY(!f.grid->isDropAnimating());
        // The wait spans several debounce periods, so the late hover has had every chance to fire.
        QTest::qWait(timing::kHandleWillDebounce.ms() * 3);
        QCOMPARE(names(f.grid->items()), (QStringList{"0", "3", "1", "2"}));
        // After the commit the shown order is relative to the new items again, hence the identity
        // order.
        QCOMPARE(f.grid->order(), (QList<int>{0, 1, 2, 3}));
    }

    // Two quick deletes remove exactly the two cards tapped.
    void twoQuickDeletes()
    {
        test::ScopedTimeScale fast(0.05);
        Fixture f;
        QWidget *w = f.grid.get();
        QTest::mouseClick(w, Qt::LeftButton, {}, f.grid->badgeRect(1).center().toPoint());
        QTest::mouseClick(w, Qt::LeftButton, {}, f.grid->badgeRect(1).center().toPoint()); // again
        QTest::mouseClick(w, Qt::LeftButton, {}, f.grid->badgeRect(3).center().toPoint());
        // The repeated tap on badge 1 still leaves exactly two cards marked, 1 and 3.
        QVERIFY(f.grid->isDeleting(1));
        QVERIFY(f.grid->isDeleting(3));
        // No drag starts while deletes are on their way.
        QTest::mousePress(w, Qt::LeftButton, {}, f.centre(0));
        QTest::mouseMove(w, f.centre(0) + QPoint(30, 0));
        QCOMPARE(f.grid->dragIndex(), -1);
        QTest::mouseRelease(w, Qt::LeftButton, {}, f.centre(0) + QPoint(30, 0));
        // Only cards 1 and 3 go, once their delete animations end.
        QTRY_COMPARE(names(f.grid->items()), (QStringList{"0", "2"}));
        QTRY_VERIFY(!f.grid->isTransforming());
        QCOMPARE(names(f.grid->currentItems()), (QStringList{"0", "2"}));
    }

    void deletingTheOnlyCardLeavesAnEmptyGrid()
    {
        test::ScopedTimeScale fast(0.05);
        Fixture f(1);
        QTest::mouseClick(f.grid.get(), Qt::LeftButton, {},
                          f.grid->badgeRect(0).center().toPoint());
        QTRY_VERIFY(f.grid->items().isEmpty());
        QVERIFY(f.grid->currentItems().isEmpty());
        // One change at construction and one for the delete.
        QCOMPARE(f.changes, 2);
    }

    void addPlacesWithoutAnimation()
    {
        Fixture f(3);
        f.grid->handleAdd({2, 1, card(QStringLiteral("new"))});
        QCOMPARE(f.changes, 2);
        QCOMPARE(names(f.grid->currentItems()), (QStringList{"0", "1", "2", "new"}));
        QVERIFY(!f.grid->isTransforming());
        // Only one column is left in the first row, too few for the 2-wide card, so it starts the
        // next row at y 116, plus the 8 badge margin.
        QCOMPARE(f.grid->cellRect(3).topLeft(), QPointF(0, 116 + 8));
    }

    void completerWithoutADropIsDone()
    {
        Fixture f;
        // With no drop in flight the completer resolves true at once.
        QCOMPARE(test::awaitTask(f.grid->isTransformCompleter()), true);
    }

    void destroyedMidDropReleasesWaiters()
    {
        test::ScopedTimeScale fast(0.05);
        auto f = std::make_unique<Fixture>();
        QWidget *w = f->grid.get();
        QTest::mousePress(w, Qt::LeftButton, {}, f->centre(0));
        QTest::mouseMove(w, f->centre(0) + QPoint(20, 0));
        QTest::mouseMove(w, f->centre(2));
        QTest::mouseRelease(w, Qt::LeftButton, {}, f->centre(2));
        QVERIFY(f->grid->isDropAnimating());
        std::optional<bool> settled;
        auto waiter = [&]() -> QCoro::Task<void> {
            // The waiter runs until it suspends on the completer.
            settled = co_await f->grid->isTransformCompleter();
        };
        auto task = waiter();
        // Mid-hover and mid-drop at once: nothing may fire on the destroyed grid.
        f->grid.reset();
        // Resetting the grid resumes the waiter with false before reset() returns.
        QVERIFY(settled.has_value());
        QCOMPARE(*settled, false);
        // Pending hover timers and animations get time to fire; the test passes if none touches
        // the freed grid.
        QTest::qWait(timing::kHandleWillDebounce.ms() * 3);
    }

    void destroyedMidDeleteDoesNotCrash()
    {
        test::ScopedTimeScale fast(0.05);
        auto f = std::make_unique<Fixture>();
        QTest::mouseClick(f->grid.get(), Qt::LeftButton, {},
                          f->grid->badgeRect(0).center().toPoint());
        f->grid.reset();
        // Gives the started delete animation time to tick after the grid is gone.
        QTest::qWait(50);
    }

    void wobbleStaysWithinItsAmplitude()
    {
        Fixture f;
        for (int i = 0; i < 4; ++i)
            QVERIFY(std::abs(f.grid->wobbleAngle(i)) <= 0.012 + 1e-12);
    }

    // The cards are pictured again while shown: a card whose content changes is drawn changed.
    void cardsStayLive()
    {
        Fixture f;
        const QImage before = f.grid->snapshot(0).toImage();
        QVERIFY(!before.isNull());
        f.grid->findChild<QLabel *>(QStringLiteral("0"))->setText(QStringLiteral("changed"));
        // The repaint is asynchronous, so the compare retries until the changed label shows in the
        // snapshot.
        QTRY_VERIFY(f.grid->snapshot(0).toImage() != before);
    }

    void keyboardDeletesAndMoves()
    {
        test::ScopedTimeScale fast(0.05);
        Fixture f;
        f.grid->setFocus();
        // The expected order shows that the first Right focuses card 0 and that Ctrl+Right moves
        // that card one place right.
        QTest::keyClick(f.grid.get(), Qt::Key_Right);
        QTest::keyClick(f.grid.get(), Qt::Key_Right, Qt::ControlModifier);
        // The move commits at once, without animation, so no retry is needed.
        QCOMPARE(names(f.grid->items()), (QStringList{"1", "0", "2", "3"}));
        QTest::keyClick(f.grid.get(), Qt::Key_Delete);
        // Delete removes the focused card, card 0, which moved with its focus; the removal
        // animates.
        QTRY_COMPARE(names(f.grid->items()), (QStringList{"1", "2", "3"}));
    }
};

QTEST_MAIN(TestSuperGrid)
#include "tst_super_grid.moc"
