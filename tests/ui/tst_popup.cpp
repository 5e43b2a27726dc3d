/*
 * Tests anchored popups: the clamping done by OverflowAwareLayout::position, and a CommonPopupBox
 * opening a CommonPopupRoute over a test navigator. It checks that the popup follows its anchor
 * through moves and window resizes and closes on a tap outside. CommonPopupMenu rows are checked
 * with disabled items, nested sub-menus and a back button, along with row height against the text
 * scale and rendering in every theme. Tests that open popups scale time down to 0.01 and wait with
 * QTRY for the open animation to complete before measuring geometry.
 */
#include <QHBoxLayout>
#include <QScopeGuard>
#include <QTest>

#include "support/navigator_window.h"
#include "support/test_support.h"
#include "support/ui_test_support.h"
#include "ui/widgets/popup.h"
#include "ui/widgets/scaffold.h"
#include "ui/widgets/scaffold_navigator.h"
#include "ui/widgets/theme.h"

using namespace ovra;
using namespace ovra::ui;

namespace {

struct Window : test::NavigatorWindow
{
    // A navigator window defaulting to 1000 by 600.
    explicit Window(int width = 1000, int height = 600)
        : NavigatorWindow(width, height)
    {}
};

// A popup box with a 48-wide icon button as its anchor.
CommonPopupBox *menuBox(QWidget *parent, std::function<QWidget *()> popup)
{
    return new CommonPopupBox(
        [](CommonPopupBox::Open open) {
            // Clicking the button opens the popup with an extra 20 added to its vertical position.
            auto *button = new IconButton(IconGlyph::moreVert);
            QObject::connect(button, &QAbstractButton::clicked, button,
                             [open] { open(QPointF(0, 20)); });
            return button;
        },
        std::move(popup), parent);
}

QWidget *fixedPopup(QSize size)
{
    auto *w = new QWidget;
    w->setFixedSize(size);
    return w;
}

} // namespace

class TestPopup : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { test::applyUiTheme(test::UiTheme::light); }

    void placement_data()
    {
        QTest::addColumn<QSizeF>("area");
        QTest::addColumn<QSizeF>("popup");
        QTest::addColumn<QPointF>("offset");
        QTest::addColumn<QPointF>("expected");
        // A button at the far right: the menu keeps 16 from the edge.
        QTest::newRow("right edge")
            << QSizeF(1000, 600) << QSizeF(220, 200) << QPointF(1000, 20) << QPointF(764, 20);
        // Worked cases in a 1000 by 600 area with a 220 by 200 popup: the popup's right edge goes
        // to the offset's x, so 500 gives 280, but x is held between 0 and 1000 - 220 - 16 = 764.
        // Likewise y is held between 0 and 600 - 200 - 16 = 384, and an area too small on an axis
        // pins that axis to 0.
        QTest::newRow("fits") << QSizeF(1000, 600) << QSizeF(220, 200) << QPointF(500, 40)
                              << QPointF(280, 40);
        QTest::newRow("left edge")
            << QSizeF(1000, 600) << QSizeF(220, 200) << QPointF(100, 40) << QPointF(0, 40);
        QTest::newRow("wider than window")
            << QSizeF(200, 600) << QSizeF(220, 200) << QPointF(150, 40) << QPointF(0, 40);
        QTest::newRow("bottom edge")
            << QSizeF(1000, 600) << QSizeF(220, 200) << QPointF(500, 500) << QPointF(280, 384);
        QTest::newRow("taller than window")
            << QSizeF(1000, 150) << QSizeF(220, 200) << QPointF(500, 40) << QPointF(280, 0);
        QTest::newRow("above the top")
            << QSizeF(1000, 600) << QSizeF(220, 200) << QPointF(500, -8) << QPointF(280, 0);
    }

    void placement()
    {
        QFETCH(QSizeF, area);
        QFETCH(QSizeF, popup);
        QFETCH(QPointF, offset);
        QFETCH(QPointF, expected);
        QCOMPARE(OverflowAwareLayout::position(area, popup, offset), expected);
    }

    void menuAtTheWindowEdge()
    {
        test::ScopedTimeScale fast(0.01);
        Window w(1000);
        auto *bar = new QWidget(w.home);
        bar->setGeometry(0, 0, 1000, 56);
        auto *row = new QHBoxLayout(bar);
        row->setContentsMargins(0, 4, 0, 4);
        row->addStretch(1);
        CommonPopupBox *box = menuBox(nullptr, [] { return fixedPopup({220, 200}); });
        row->addWidget(box);
        bar->show();
        QCoreApplication::processEvents();
        // The stretch pushes the box to the bar's right end, so its right edge is the window's
        // last pixel.
        QCOMPARE(box->geometry().right(), 999);
        static_cast<QAbstractButton *>(box->target())->click();
        QVERIFY(box->isOpen());
        CommonPopupRoute *route = box->route();
        QTRY_COMPARE(route->animation()->status(), AnimationStatus::completed);
        // The popup's right edge would meet the anchor's at 1000, but is held 16 inside the
        // window.
        QCOMPARE(route->popup()->geometry().right() + 1, 984);
        // The anchor's top plus the extra 20, less 8.
        QCOMPARE(route->popup()->y(), box->mapTo(&w.nav, QPoint(0, 0)).y() + 20 - 8);
        // A tap outside closes it with no result.
        std::optional<RouteResult> got;
        route->onResult([&](const RouteResult &r) { got = r; });
        // The tap at (5, 500) lands on the route's widget, away from the popup.
        QTest::mouseClick(route->widget(), Qt::LeftButton, {}, QPoint(5, 500));
        QVERIFY(got && got->isDismissed());
        QVERIFY(!box->isOpen());
    }

    void menuFollowsItsAnchor()
    {
        test::ScopedTimeScale fast(0.01);
        Window w(1000);
        CommonPopupBox *box = menuBox(w.home, [] { return fixedPopup({220, 100}); });
        box->setGeometry(700, 100, 48, 48);
        box->show();
        box->open();
        CommonPopupRoute *route = box->route();
        QTRY_COMPARE(route->animation()->status(), AnimationStatus::completed);
        // Opened with open() rather than the button, the popup's right edge meets the anchor's at
        // 700 + 48 = 748.
        QCOMPARE(route->popup()->geometry().right() + 1, 748);
        // The page is laid out again (a window resize): after that turn the menu follows.
        box->move(400, 100);
        QTRY_COMPARE(route->popup()->geometry().right() + 1, 448);
        // Its top sits 8 above the anchor's top of 100, with no extra 20 since the button was not
        // clicked.
        QCOMPARE(route->popup()->y(), 92);
    }

    void menuFollowsAWindowResize()
    {
        test::ScopedTimeScale fast(0.01);
        Window w(1000);
        auto *row = new QHBoxLayout(w.home);
        // The right margin of 100 puts the anchor's right edge at 900, and at 600 once the
        // navigator shrinks to 700.
        row->setContentsMargins(0, 0, 100, 0);
        row->addStretch(1);
        CommonPopupBox *box = menuBox(nullptr, [] { return fixedPopup({150, 100}); });
        row->addWidget(box, 0, Qt::AlignTop);
        QCoreApplication::processEvents();
        box->open();
        CommonPopupRoute *route = box->route();
        QTRY_COMPARE(route->animation()->status(), AnimationStatus::completed);
        QCOMPARE(route->popup()->geometry().right() + 1, 900);
        w.nav.resize(700, 600);
        QTRY_COMPARE(route->popup()->geometry().right() + 1, 600);
    }

    void rowsCloseThenAct()
    {
        test::ScopedTimeScale fast(0.01);
        Window w;
        QStringList events;
        QList<PopupMenuItemData> items;
        items.append({QStringLiteral("Edit"), [&] { events << "edit"; }, {}, {}});
        // A row with no action is shown disabled.
        items.append({QStringLiteral("Disabled"), {}, {}, {}});
        CommonPopupBox *box = menuBox(w.home, [&] { return new CommonPopupMenu(items); });
        box->setGeometry(500, 0, 48, 48);
        box->show();
        box->open();
        CommonPopupRoute *route = box->route();
        route->onResult([&](const RouteResult &) { events << "closed"; });
        auto *menu = qobject_cast<CommonPopupMenu *>(route->popup());
        QVERIFY(menu);
        QTRY_COMPARE(route->animation()->status(), AnimationStatus::completed);
        const QList<QWidget *> rows = menu->visibleRows();
        QCOMPARE(rows.size(), 2);
        // Rows are at least 200 wide even with short labels.
        QVERIFY(rows[0]->width() >= 200);
        // A disabled row ignores presses.
        QVERIFY(!rows[1]->isEnabled());
        static_cast<QAbstractButton *>(rows[1])->click();
        QVERIFY(route->isActive());
        static_cast<QAbstractButton *>(rows[0])->click();
        // The route reports its result before the row's action runs.
        QCOMPARE(events, (QStringList{"closed", "edit"}));
    }

    void subMenuSlidesInAndBack()
    {
        test::ScopedTimeScale fast(0.01);
        Window w;
        bool picked = false;
        PopupMenuItemData leaf{QStringLiteral("Leaf"), [&] { picked = true; }, {}, {}};
        PopupMenuItemData inner{QStringLiteral("Inner"), {}, {}, {leaf}};
        // The fourth field holds sub-items: More leads to Inner and Leaf, and Inner leads to Leaf
        // alone.
        PopupMenuItemData more{QStringLiteral("More"), {}, {}, {inner, leaf}};
        CommonPopupBox *box = menuBox(w.home, [&] {
            return new CommonPopupMenu({more, {QStringLiteral("Plain"), [] {}, {}, {}}});
        });
        box->setGeometry(500, 0, 48, 48);
        box->show();
        box->open();
        CommonPopupRoute *route = box->route();
        auto *menu = qobject_cast<CommonPopupMenu *>(route->popup());
        QList<QWidget *> rows = menu->visibleRows();
        // A row with sub-items is never disabled, and opens its level in place.
        QVERIFY(rows[0]->isEnabled());
        static_cast<QAbstractButton *>(rows[0])->click();
        QVERIFY(route->isActive());
        QVERIFY(menu->isShowingSubMenu());
        rows = menu->visibleRows();
        QCOMPARE(rows.size(), 2);
        // A further level opens the same way.
        static_cast<QAbstractButton *>(rows[0])->click();
        // Inner's level holds Leaf only.
        QCOMPARE(menu->visibleRows().size(), 1);
        QVERIFY(route->isActive());
        // Back returns one level without closing.
        QTRY_VERIFY(menu->subMenuBackButton() && menu->subMenuBackButton()->isVisible());
        static_cast<QAbstractButton *>(menu->subMenuBackButton())->click();
        QCOMPARE(menu->visibleRows().size(), 2);
        QVERIFY(route->isActive());
        // Back at More's level the second row is Leaf; its action runs and the route closes.
        static_cast<QAbstractButton *>(menu->visibleRows()[1])->click();
        QVERIFY(picked);
        QVERIFY(!route->isActive());
    }

    void rowLabelsFollowTheTextScale_data()
    {
        QTest::addColumn<double>("scale");
        QTest::addColumn<int>("pixels");
        // The label's pixel size is 15 times the text scale.
        QTest::newRow("1") << 1.0 << 15;
        QTest::newRow("1.2") << 1.2 << 18;
        QTest::newRow("1.4") << 1.4 << 21;
    }

    void rowLabelsFollowTheTextScale()
    {
        QFETCH(double, scale);
        QFETCH(int, pixels);
        // The guard restores the light theme even when a comparison fails and returns early.
        const auto restore = qScopeGuard([] { test::applyUiTheme(test::UiTheme::light); });
        test::applyTextScale(scale);
        CommonPopupMenu menu({{QStringLiteral("Edit"), [] {}, {}, {}}});
        const QList<QWidget *> rows = menu.visibleRows();
        QCOMPARE(rows.size(), 1);
        QFont font = theme().bodyMedium().font;
        font.setPixelSize(pixels);
        // Padding 16 above and below one line of the label.
        QCOMPARE(rows[0]->sizeHint().height(), 32 + QFontMetrics(font).height());
    }

    void rendersInEveryTheme_data() { test::addThemeRows(); }

    void rendersInEveryTheme()
    {
        QFETCH(test::UiTheme, theme);
        // Each row applies one theme; the closed anchor, the open popup and the whole navigator
        // must each render.
        test::applyUiTheme(theme);
        test::ScopedTimeScale fast(0.01);
        Window w;
        CommonPopupBox *box = menuBox(w.home, [] {
            return new CommonPopupMenu(
                {{QStringLiteral("Edit"), [] {}, {}, {}}, {QStringLiteral("Off"), {}, {}, {}}});
        });
        box->setGeometry(500, 0, 48, 48);
        box->show();
        OVRA_VERIFY_RENDERS(box);
        box->open();
        QTRY_COMPARE(box->route()->animation()->status(), AnimationStatus::completed);
        OVRA_VERIFY_RENDERS(box->route()->popup());
        OVRA_VERIFY_RENDERS(&w.nav);
        // The light theme is put back for the tests that follow.
        test::applyUiTheme(test::UiTheme::light);
    }
};

QTEST_MAIN(TestPopup)
#include "tst_popup.moc"
