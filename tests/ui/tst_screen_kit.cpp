/*
 * Qt Test suite for the smaller pieces of the UI kit: text measuring and its per-theme height
 * cache, snack bars, password and drop-down fields, the kit style's scroll bars and focus rings,
 * the accessible names of buttons, pull to refresh, navigator pops by route name, and Material
 * icons with their fallbacks. Each test builds its widgets locally and checks them through their
 * public accessors, accessibility interfaces or rendered images. The theme is global state, so
 * cleanup puts the light theme back after every test. Tests that change the language or the icon
 * font restore it through scope guards.
 */
#include <QAbstractButton>
#include <QAccessible>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QScrollBar>
#include <QStyleOption>
#include <QSignalSpy>
#include <QStringListModel>
#include <QPainter>
#include <QRawFont>
#include <QTextLayout>
#include <QScopeGuard>
#include <QTest>

#include <qcoro/qcorotimer.h>

#include "common/timing.h"
#include "l10n/app_localizations.h"
#include "support/navigator_window.h"
#include "support/test_support.h"
#include "support/ui_test_support.h"
#include "ui/widgets/dropdown_field.h"
#include "ui/widgets/filled_button.h"
#include "ui/widgets/kit_style.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/measure.h"
#include "ui/widgets/password_field.h"
#include "ui/widgets/pull_to_refresh.h"
#include "ui/widgets/snack_bar.h"
#include "ui/widgets/theme.h"

using namespace ovra;
using namespace ovra::ui;

class TestScreenKit : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { test::applyUiTheme(test::UiTheme::light); }
    // Runs after every test function, so a test that ends on a dark theme or fails midway leaves
    // no theme behind.
    void cleanup() { test::applyUiTheme(test::UiTheme::light); }

    // ---- Measure ----

    void measureTextSizes()
    {
        Measure measure;
        const TextStyle style = theme().bodyMedium();
        // Measures one line, two lines, and a three-line text capped at two lines by the last
        // argument.
        const QSizeF one = measure.computeTextSize(QStringLiteral("Proxy"), style);
        const QSizeF two = measure.computeTextSize(QStringLiteral("Proxy\nProxy"), style);
        const QSizeF capped = measure.computeTextSize(QStringLiteral("a\nb\nc"), style, 2);
        QVERIFY(one.width() > 0);
        // A two-line text is exactly twice as high as one line and as wide as its longest line.
        QCOMPARE(two.height(), 2 * one.height());
        QCOMPARE(two.width(), one.width());
        QCOMPARE(capped.height(), 2 * one.height());
        // Empty text measures zero wide.
        QCOMPARE(measure.computeTextSize(QString(), style).width(), 0.0);
        const QSizeF wider = measure.computeTextSize(QStringLiteral("Proxy Proxy"), style);
        QVERIFY(wider.width() > one.width());
    }

    void measureHeightsAreCachedPerTheme()
    {
        // The shared instance, cleared so that the counts start from zero.
        Measure &measure = Measure::current();
        measure.clear();
        const double small = measure.bodySmallHeight();
        const double title = measure.titleMediumHeight();
        QVERIFY(small > 0 && title > small);
        // Each height getter adds one cache entry, and asking again reuses it.
        QCOMPARE(measure.cachedCount(), 2);
        QCOMPARE(measure.bodySmallHeight(), small);
        QCOMPARE(measure.cachedCount(), 2);
        // A theme build (here a bigger text scale) empties the cache; heights grow.
        test::applyTextScale(1.4);
        QCOMPARE(measure.cachedCount(), 0);
        QVERIFY(measure.bodySmallHeight() > small);
    }

    // ---- Snack bar ----

    void snackBarLeavesAfterItsDuration()
    {
        // Speeds up the display duration and exit slide a hundredfold.
        test::ScopedTimeScale fast(0.01);
        QWidget page;
        page.resize(600, 400);
        page.show();
        // show returns the new bar and makes it the page's current one; the QPointer lets the test
        // see it deleted.
        QPointer<SnackBar> bar = SnackBar::show(&page, QStringLiteral("Copied"));
        QCOMPARE(SnackBar::current(&page), bar.data());
        QCOMPARE(bar->message(), QStringLiteral("Copied"));
        QTRY_VERIFY(!bar); // gone after the (scaled) duration and its exit slide
        QVERIFY(!SnackBar::current(&page));
    }

    void snackBarActionRunsOnceAndANewOneReplaces()
    {
        test::ScopedTimeScale fast(0.01);
        QWidget page;
        page.resize(600, 400);
        page.show();
        int undone = 0;
        // An hour-long duration keeps the bars up until the test ends them.
        QPointer<SnackBar> first =
            SnackBar::show(&page, QStringLiteral("Deleted"),
                           SnackBar::Action{QStringLiteral("Undo"), [&] { ++undone; }},
                           timing::Interval{std::chrono::hours(1)});
        QTest::mouseClick(first->actionButton(), Qt::LeftButton);
        // The second click finds the bar already leaving, so the action runs once.
        QTest::mouseClick(first->actionButton(), Qt::LeftButton);
        QCOMPARE(undone, 1);
        QVERIFY(first->isLeaving());

        // Showing a new bar sends the current one away, and only the newest stays current.
        QPointer<SnackBar> second = SnackBar::show(&page, QStringLiteral("One"), std::nullopt,
                                                   timing::Interval{std::chrono::hours(1)});
        QPointer<SnackBar> third = SnackBar::show(&page, QStringLiteral("Two"), std::nullopt,
                                                  timing::Interval{std::chrono::hours(1)});
        QVERIFY(second->isLeaving());
        QCOMPARE(SnackBar::current(&page), third.data());
        // At the bottom, centred, inside the page.
        QTRY_COMPARE(third->geometry().bottom(), 400 - 16 - 1);
        QVERIFY(std::abs(third->geometry().center().x() - 300) <= 1);
        // Escape on the page dismisses the current bar.
        QTest::keyClick(&page, Qt::Key_Escape);
        QVERIFY(third->isLeaving());
        QTRY_VERIFY(!third);
    }

    // ---- Password field ----

    void passwordToggleShowsAndHides()
    {
        PasswordField field(QStringLiteral("Password"));
        field.setText(QStringLiteral("s3cret"));
        // The field starts hidden, with the icon offering to show the text.
        QCOMPARE(field.editor()->echoMode(), QLineEdit::Password);
        QCOMPARE(field.toggle()->materialIcon(), std::optional(MaterialIcon::visibility));
        // A click flips both the echo mode and the icon; the text itself is untouched.
        QTest::mouseClick(field.toggle(), Qt::LeftButton);
        QVERIFY(field.isTextVisible());
        QCOMPARE(field.editor()->echoMode(), QLineEdit::Normal);
        QCOMPARE(field.toggle()->materialIcon(), std::optional(MaterialIcon::visibilityOff));
        QTest::mouseClick(field.toggle(), Qt::LeftButton);
        QVERIFY(!field.isTextVisible());
        QCOMPARE(field.text(), QStringLiteral("s3cret"));
        // Read out as a "Show" toggle of this field, pressed while the text shows.
        QAccessibleInterface *toggle = QAccessible::queryAccessibleInterface(field.toggle());
        QVERIFY(toggle);
        QCOMPARE(toggle->text(QAccessible::Name), appLocalizations.show());
        QCOMPARE(toggle->text(QAccessible::Description), QStringLiteral("Password"));
        // The name stays "Show" in both states: the checked flag carries whether the text is
        // visible, and the description is the field's label.
        QVERIFY(toggle->state().checkable);
        QVERIFY(!toggle->state().checked);
        // Setting visibility in code updates the accessible state too.
        field.setTextVisible(true);
        QVERIFY(toggle->state().checked);
        QCOMPARE(toggle->text(QAccessible::Name), appLocalizations.show());
        OVRA_VERIFY_RENDERS(&field);
    }

    // ---- Drop-down field ----

    void dropdownChoosesByKeyboardAndMenu()
    {
        // Three items, with the first one selected.
        DropdownField field(QStringLiteral("Mode"), {"Rule", "Global", "Direct"}, 0);
        QSignalSpy activated(&field, &DropdownField::activated);
        field.resize(field.sizeHint());
        field.show();
        field.setFocus();
        // Down moves to the next item and emits activated; at the last item it does nothing, so
        // three presses give two signals.
        QTest::keyClick(&field, Qt::Key_Down);
        QCOMPARE(field.currentText(), QStringLiteral("Global"));
        QTest::keyClick(&field, Qt::Key_Down);
        QTest::keyClick(&field, Qt::Key_Down); // already the last
        QCOMPARE(field.currentIndex(), 2);
        QCOMPARE(activated.size(), 2);
        // openMenu lists every item with the current one checked; triggering an action selects it
        // and emits once more.
        QMenu *menu = field.openMenu();
        QVERIFY(menu);
        QCOMPARE(menu->actions().size(), 3);
        QVERIFY(menu->actions().at(2)->isChecked());
        menu->actions().at(0)->trigger();
        QCOMPARE(field.currentIndex(), 0);
        field.setCurrentIndex(7); // out of range: ignored
        QCOMPARE(field.currentIndex(), 0);
        // Only the menu choice added a signal; the ignored index emitted none.
        QCOMPARE(activated.size(), 3);

        // With no items the index is -1, no menu opens, and Down is harmless.
        DropdownField empty(QStringLiteral("None"), {});
        QCOMPARE(empty.currentIndex(), -1);
        QVERIFY(!empty.openMenu());
        QTest::keyClick(&empty, Qt::Key_Down);
    }

    // The stock menu of a drop-down is drawn in the theme's popup colours, light and dark.
    void dropdownMenuTakesTheKitLook_data() { test::addThemeRows(); }
    void dropdownMenuTakesTheKitLook()
    {
        QFETCH(test::UiTheme, theme);
        test::applyUiTheme(theme);
        DropdownField field(QString(), {"@example.com", "@example.org"}, 0);
        field.resize(field.sizeHint());
        field.show();
        QMenu *menu = field.openMenu();
        QVERIFY(menu);
        // The menu may appear after a delay, so the test waits for it.
        QTRY_VERIFY(menu->isVisible());
        const QImage picture = menu->grab().toImage();
        // A pixel three rows from the top, centred, must be the theme's surfaceContainer colour.
        QCOMPARE(picture.pixelColor(picture.width() / 2, 3), ui::theme().colors().surfaceContainer);
        menu->close();
    }

    // ---- Stock widgets in the kit's look ----

    void stockScrollBarsHaveNoArrowsAndShowOnlyWhatScrolls()
    {
        // A KitStyle set on a bare scroll bar, without any style for the whole application.
        KitStyle style;
        QScrollBar bar(Qt::Vertical);
        bar.setStyle(&style);
        bar.resize(style.pixelMetric(QStyle::PM_ScrollBarExtent), 200);
        // A zero range means nothing to scroll, so nothing is drawn.
        bar.setRange(0, 0);
        QVERIFY(!test::hasContent(test::renderWidget(&bar)));
        bar.setRange(0, 100);
        bar.setPageStep(100);
        bar.setValue(100);
        QVERIFY(test::hasContent(test::renderWidget(&bar)));

        // An option that matches the bar, used to ask the style for sub-control rectangles
        // directly.
        QStyleOptionSlider option;
        option.rect = bar.rect();
        option.orientation = Qt::Vertical;
        option.minimum = 0;
        option.maximum = 100;
        option.pageStep = 100;
        option.sliderPosition = 100;
        option.sliderValue = 100;
        for (auto arrow : {QStyle::SC_ScrollBarAddLine, QStyle::SC_ScrollBarSubLine})
            QVERIFY(style.subControlRect(QStyle::CC_ScrollBar, &option, arrow, &bar).isEmpty());
        // The thumb is half the track (a page of two) and sits at its end.
        const QRect thumb =
            style.subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, &bar);
        // A 200-pixel track with a page of 100 out of a total span of 200 gives a 100-pixel thumb;
        // at the maximum value it ends on row 199.
        QCOMPARE(thumb.height(), 100);
        QCOMPARE(thumb.bottom(), 199);
    }

    // A click that focuses a control shows no focus ring; moving the focus by keyboard does,
    // for the kit's buttons and for the frame the style draws around stock ones.
    void focusRingsShowForKeyboardFocusOnly()
    {
        KitStyle style;
        // Paints the style's stock focus frame into a transparent image with no widget, so whether
        // anything shows depends only on how the focus last moved, as the checks below expect.
        const auto stockFrame = [&style] {
            QImage image(40, 20, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            QPainter painter(&image);
            QStyleOptionFocusRect option;
            option.rect = image.rect();
            style.drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter);
            painter.end();
            return image;
        };
        QWidget window;
        auto *first = new FilledButton(QStringLiteral("One"), FilledButton::Style::filled, &window);
        auto *second =
            new FilledButton(QStringLiteral("Two"), FilledButton::Style::filled, &window);
        second->move(0, 40);
        window.resize(200, 100);
        window.show();
        window.activateWindow();
        // Focus changes need an active window.
        QVERIFY(QTest::qWaitForWindowActive(&window));

        // With focus gained by mouse, the button shows no ring and the stock frame paints nothing.
        QTest::mouseClick(second, Qt::LeftButton);
        QVERIFY(second->hasFocus());
        QVERIFY(!showsFocusRing(second));
        QVERIFY(!test::hasContent(stockFrame()));

        // Backtab moves the focus back to the first button by keyboard, so the ring shows there
        // and the stock frame draws.
        QTest::keyClick(second, Qt::Key_Backtab);
        QVERIFY(first->hasFocus());
        QVERIFY(showsFocusRing(first));
        QVERIFY(!showsFocusRing(second));
        QVERIFY(test::hasContent(stockFrame()));

        // A later mouse click hides the ring again.
        QTest::mouseClick(second, Qt::LeftButton);
        QVERIFY(!showsFocusRing(second));
    }

    // A button is read out by what it shows now: a text set later, by its owner or by a language
    // change, is its name too.
    void buttonIsReadOutByItsCurrentText()
    {
        // The guard switches back to English even if a check fails.
        const auto english = qScopeGuard([] { test::switchLanguageLive("en"); });
        QWidget window;
        auto *plain =
            new FilledButton(QStringLiteral("Apply"), FilledButton::Style::filled, &window);
        // Built from a member-function pointer of AppLocalizations, so its text is looked up again
        // when the language changes.
        auto *local =
            new FilledButton(&AppLocalizations::confirm, FilledButton::Style::filled, &window);
        // Reads the accessible name, or an empty string if the button has no interface.
        const auto name = [](QWidget *button) {
            QAccessibleInterface *face = QAccessible::queryAccessibleInterface(button);
            return face ? face->text(QAccessible::Name) : QString();
        };
        QCOMPARE(name(plain), QStringLiteral("Apply"));
        // A text set later becomes the name at once.
        plain->setText(QStringLiteral("Verifying…"));
        QCOMPARE(name(plain), QStringLiteral("Verifying…"));

        // Changes the language at run time; the localized button's text and its name both follow.
        test::switchLanguageLive("ja");
        QCOMPARE(local->text(), appLocalizations.confirm());
        QCOMPARE(name(local), appLocalizations.confirm());
    }

    // ---- Pull to refresh ----

    void pullPastTheThresholdRefreshesOnce()
    {
        // Animations run 20 times faster.
        test::ScopedTimeScale fast(0.05);
        QStringList rows;
        for (int i = 0; i < 100; ++i)
            rows << QString::number(i);
        QStringListModel model(rows);
        QListView list;
        list.setModel(&model);
        list.resize(300, 300);
        list.show();
        int runs = 0;
        bool release = false;
        // The task counts its runs and keeps running, polling every 5 ms, until the test sets
        // release, so that isRefreshing can be checked while it runs.
        PullToRefresh pull(&list, [&]() -> QCoro::Task<void> {
            ++runs;
            while (!release)
                co_await QCoro::sleepFor(std::chrono::milliseconds(5));
        });
        QWidget *viewport = list.viewport();
        // A short pull springs back.
        QTest::mousePress(viewport, Qt::LeftButton, {}, QPoint(150, 20));
        // A 40-pixel drag from y 20 to 60 gives a pull distance of 20, half the finger's travel
        // and below the threshold.
        QTest::mouseMove(viewport, QPoint(150, 60));
        QCOMPARE(pull.pullDistance(), 20.0);
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, QPoint(150, 60));
        QTRY_COMPARE(pull.pullDistance(), 0.0);
        QCOMPARE(runs, 0);
        // A long one refreshes; more pulls while it runs start nothing.
        QTest::mousePress(viewport, Qt::LeftButton, {}, QPoint(150, 20));
        // A 180-pixel drag pulls past the threshold and starts the task on release.
        QTest::mouseMove(viewport, QPoint(150, 200));
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, QPoint(150, 200));
        QVERIFY(pull.isRefreshing());
        // Neither refresh() nor F5 starts anything while the task runs, so runs stays at 1.
        pull.refresh();
        QTest::keyClick(&list, Qt::Key_F5);
        QCOMPARE(runs, 1);
        // Ends the task; the indicator then springs back to zero.
        release = true;
        QTRY_VERIFY(!pull.isRefreshing());
        QTRY_COMPARE(pull.pullDistance(), 0.0);
        // Not at the top: a drag is the list's own.
        list.verticalScrollBar()->setValue(50);
        QTest::mousePress(viewport, Qt::LeftButton, {}, QPoint(150, 20));
        QTest::mouseMove(viewport, QPoint(150, 200));
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, QPoint(150, 200));
        QCOMPARE(runs, 1);
    }

    // Made the usual way it goes with its list, whose teardown still sends the viewport events
    // it watches: they must not reach the half-destroyed list through its type.
    void pullToRefreshGoesWithItsList()
    {
        auto *list = new QListView;
        list->resize(300, 300);
        list->show();
        QPointer<PullToRefresh> pull =
            new PullToRefresh(list, []() -> QCoro::Task<void> { co_return; });
        // A press leaves a drag under way when the list is torn down.
        QTest::mousePress(list->viewport(), Qt::LeftButton, {}, QPoint(150, 20));
        delete list;
        QVERIFY(!pull);
    }

    // ---- Navigator names ----

    void popToNamedAndFirst()
    {
        test::ScopedTimeScale fast(0.01);
        // The window already holds a home route, so three named pushes make four routes.
        test::NavigatorWindow w(400, 300);
        Navigator &nav = w.nav;
        nav.pushNamed(new PageRoute(new QWidget), QStringLiteral("settings"));
        nav.pushNamed(new PageRoute(new QWidget), QStringLiteral("dns"));
        Route *top = nav.pushNamed(new PageRoute(new QWidget), QStringLiteral("policy"));
        std::optional<RouteResult> topResult;
        // Records what the top route is answered with when it is popped.
        top->onResult([&](const RouteResult &r) { topResult = r; });
        QCOMPARE(nav.routes().size(), 4);
        // An unknown name pops nothing and returns false.
        QVERIFY(!nav.popToNamed(QStringLiteral("nowhere")));
        QCOMPARE(nav.routes().size(), 4);
        // Pops down to the route named settings, which is left on top over home; the routes above
        // it are dismissed, not answered with a value.
        QVERIFY(nav.popToNamed(QStringLiteral("settings")));
        QCOMPARE(nav.routes().size(), 2);
        QCOMPARE(nav.topRoute()->name(), QStringLiteral("settings"));
        QVERIFY(topResult && topResult->isDismissed());
        nav.pushNamed(new PageRoute(new QWidget), QStringLiteral("dns"));
        // Pops down to the home route; with only that route left, a second call does nothing.
        nav.popToFirst();
        QCOMPARE(nav.routes().size(), 1);
        nav.popToFirst(); // nothing above the first
        QCOMPARE(nav.routes().size(), 1);
    }

    // ---- Icons ----

    void iconsComeFromTheFontOrAFallback_data()
    {
        // One row uses the icon font, and the other forces the fallback drawing.
        QTest::addColumn<bool>("fontDisabled");
        QTest::newRow("font") << false;
        QTest::newRow("fallbacks") << true;
    }

    void iconsComeFromTheFontOrAFallback()
    {
        QFETCH(bool, fontDisabled);
        material_icons::setFontDisabled(fontDisabled);
        // The guard turns the font back on even if the test skips or fails.
        auto restore = qScopeGuard([] { material_icons::setFontDisabled(false); });
        // The font row needs the font installed, while the fallback row runs regardless.
        if (!fontDisabled && !material_icons::available())
            QSKIP("the Material icon font is not installed (scripts/setup.sh installs it)");
        // With the font disabled no glyph is reported, even for an icon the font has.
        QCOMPARE(material_icons::hasGlyph(MaterialIcon::delete_), !fontDisabled);
        for (MaterialIcon icon : {MaterialIcon::add, MaterialIcon::delete_, MaterialIcon::check,
                                  MaterialIcon::visibility}) {
            QImage image(24, 24, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            QPainter p(&image);
            // Each icon, drawn by font or by fallback, must paint at least one pixel.
            material_icons::paint(p, icon, QRectF(0, 0, 24, 24), Qt::black);
            p.end();
            QVERIFY2(test::hasContent(image), qPrintable(material_icons::name(icon)));
        }
        // fromName maps an icon's font name to its enum value and gives nullopt for unknown names.
        QCOMPARE(material_icons::fromName(QStringLiteral("arrow_drop_down")),
                 std::optional(MaterialIcon::arrowDropDown));
        QVERIFY(!material_icons::fromName(QStringLiteral("no_such_icon")));
    }

    // Each icon's code point is the glyph the font itself gives for the icon's name (the font
    // turns the name into its icon by ligature): a wrong code point shows another picture.
    void iconCodePointsAreTheNamedGlyphs_data()
    {
        QTest::addColumn<int>("codePoint");
// X-macro: OVRA_MATERIAL_ICONS calls this once per icon, adding a row named by the icon's text
// with its code point as the data.
#define OVRA_TEST_ICON_ROW(member, codepoint, text) QTest::newRow(text) << int(codepoint);
        OVRA_MATERIAL_ICONS(OVRA_TEST_ICON_ROW)
#undef OVRA_TEST_ICON_ROW
    }

    void iconCodePointsAreTheNamedGlyphs()
    {
        QFETCH(int, codePoint);
        if (!material_icons::available())
            QSKIP("the Material icon font is not installed (scripts/setup.sh installs it)");
        // The icon font at 24 pixels, plus its raw form for glyph lookups.
        const QFont font = material_icons::font(24);
        const QRawFont raw = QRawFont::fromFont(font);
        // The glyph the font maps directly to the code point; index 0 would be the missing glyph.
        const QList<quint32> byCodePoint =
            raw.glyphIndexesForString(QString(QChar(char16_t(codePoint))));
        QCOMPARE(byCodePoint.size(), 1);
        QVERIFY2(byCodePoint.first() != 0, "the font has no glyph at this code point");

        // Lays out the row's name, which the font turns into one glyph by ligature; that glyph
        // must be the code point's glyph.
        QTextLayout layout(QString::fromLatin1(QTest::currentDataTag()), font);
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        const QList<QGlyphRun> runs = layout.glyphRuns();
        QCOMPARE(runs.size(), 1);
        QCOMPARE(runs.first().glyphIndexes(), byCodePoint);
    }
};

// QTEST_MAIN creates the application object and runs each private slot of TestScreenKit.
QTEST_MAIN(TestScreenKit)
#include "tst_screen_kit.moc"
