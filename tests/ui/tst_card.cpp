/*
 * Exercises the card widgets under Qt Test: CommonCard colours per type and state, hover and click
 * handling, the selection overlay, icon sizing inside content, InfoHeader padding and action box
 * height, reactions to theme and text-scale changes, ColorSchemeBox schemes, the hex and SVG
 * recolouring helpers, empty-state illustrations, and per-theme render checks. initTestCase
 * installs the light theme and the asset root first. Tests that switch theme, text scale or system
 * colours put the light theme back before they finish, so later slots start from the same state.
 * Colour expectations are read from the live theme through colors() rather than written out.
 */
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QScopeGuard>
#include <QTest>

#include "support/test_support.h"
#include "support/ui_test_support.h"
#include "ui/widgets/card.h"
#include "ui/widgets/color_scheme_box.h"
#include "ui/widgets/fade_box.h"
#include "ui/widgets/icon.h"
#include "ui/widgets/null_status.h"
#include "ui/widgets/setting.h"
#include "ui/widgets/theme.h"

using namespace ovra;
using namespace ovra::ui;

namespace {

// Expectations call this at the moment of each check, so they follow whatever theme is applied
// then.
const SchemeColors &colors()
{
    return theme().colors();
}

// Points at the assets folder two levels above the test data path; absoluteFilePath makes the
// result absolute whatever the current directory is.
QString assetsDir()
{
    return QDir(test::dataPath(QString())).absoluteFilePath(QStringLiteral("../../assets"));
}

} // namespace

// Qt Test runs the private slots in declaration order, and each one assumes the light theme that
// initTestCase sets.
class TestCard : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        test::applyUiTheme(test::UiTheme::light);
        // Cards, icons and illustrations load their drawings from this root, so it must be set
        // before any of them is built; illustrationsLoadTheirDrawings depends on it.
        ThemeAwareSvg::setAssetRoot(assetsDir());
    }

    // Each row gives a card type, a selection flag, whether one interaction state is on, and the
    // expected background, foreground and border. An invalid QColor in the border column means
    // getBorderSide must return no value, as in both filled rows.
    void colours_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("selected");
        QTest::addColumn<bool>("active");
        QTest::addColumn<QColor>("background");
        QTest::addColumn<QColor>("foreground");
        QTest::addColumn<QColor>("border"); // invalid: none
        const SchemeColors &c = colors();
        // Types travel as int because the column is declared int; colours() casts them back to
        // CommonCardType.
        const auto plain = int(CommonCardType::plain);
        const auto filled = int(CommonCardType::filled);
        QTest::newRow("plain idle") << plain << false << false << c.surfaceContainerLow
                                    << c.onSurfaceVariant << c.surfaceContainerHighest;
        // On a plain card the active state changes only the border: primary at alpha 153 when
        // unselected and 204 when selected. Background and foreground keep their idle or selected
        // values.
        QTest::newRow("plain hovered") << plain << false << true << c.surfaceContainerLow
                                       << c.onSurfaceVariant << withAlpha(c.primary, 153);
        QTest::newRow("plain selected") << plain << true << false << c.secondaryContainer
                                        << c.onSecondaryContainer << c.primary;
        QTest::newRow("plain selected hovered")
            << plain << true << true << c.secondaryContainer << c.onSecondaryContainer
            << withAlpha(c.primary, 204);
        // Filled rows are checked only with an active state. Selection turns the background into
        // secondaryContainer at alpha 204, and neither row has a border.
        QTest::newRow("filled") << filled << false << true << c.surfaceContainerHigh
                                << c.onSurfaceVariant << QColor();
        QTest::newRow("filled selected")
            << filled << true << true << withAlpha(c.secondaryContainer, 204)
            << c.onSecondaryContainer << QColor();
    }

    void colours()
    {
        QFETCH(int, type);
        QFETCH(bool, selected);
        QFETCH(bool, active);
        QFETCH(QColor, background);
        QFETCH(QColor, foreground);
        QFETCH(QColor, border);
        CommonCard card(new QLabel(QStringLiteral("x")),
                        {.type = CommonCardType(type), .selected = selected, .onPressed = [] {}});
        // The same expectation is checked with the active flag in each of the three CardStates
        // fields in turn, so all three states must give the same colours. When active is false,
        // all three are the idle state.
        for (const CardStates states :
             {CardStates{active, false, false}, CardStates{false, active, false},
              CardStates{false, false, active}}) {
            QCOMPARE(card.getBackgroundColor(states), background);
            QCOMPARE(card.getForegroundColor(states), foreground);
            const auto side = card.getBorderSide(states);
            // has_value must match the border's validity first, so that an unexpected border, or a
            // missing one, fails before the values are compared.
            QCOMPARE(side.has_value(), border.isValid());
            if (side)
                QCOMPARE(*side, border);
        }
    }

    void hoverChangesTheBorderOnlyWithAPressHandler()
    {
        // Without onPressed the card ignores hover enter: its states stay unhovered and its border
        // keeps the idle surfaceContainerHighest. With a handler, the border turns to primary at
        // alpha 153.
        CommonCard idle(new QLabel(QStringLiteral("x")), {});
        CommonCard live(new QLabel(QStringLiteral("x")), {.onPressed = [] {}});
        for (CommonCard *card : {&idle, &live}) {
            card->resize(200, 80);
            card->show();
            QHoverEvent hover(QEvent::HoverEnter, QPointF(10, 10), QPointF(10, 10),
                              QPointF(-1, -1));
            // The event is sent to surface(), the widget whose states the asserts below read, not
            // to the card itself.
            QCoreApplication::sendEvent(card->surface(), &hover);
        }
        QVERIFY(!idle.states().hovered);
        QCOMPARE(*idle.getBorderSide(idle.states()), colors().surfaceContainerHighest);
        QVERIFY(live.states().hovered);
        QCOMPARE(*live.getBorderSide(live.states()), withAlpha(colors().primary, 153));
    }

    void clickAnywhereCallsThePressHandler()
    {
        int presses = 0;
        auto *label = new QLabel(QStringLiteral("content"));
        // The label lets mouse events pass through, so clicks over the content still reach the
        // surface.
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        CommonCard card(
            label, {.onPressed = [&] { ++presses; }, .info = Info{QStringLiteral("Header"), {}}});
        card.resize(200, 120);
        card.show();
        // The first click is near the far corner of the 200x120 card and the second near its
        // top-left corner. Both must reach the handler, so presses ends at 2.
        QTest::mouseClick(card.surface(), Qt::LeftButton, {}, QPoint(190, 110));
        QTest::mouseClick(card.surface(), Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(presses, 2);
        // A card built without onPressed must take a click without failing and must report
        // isPressable false.
        CommonCard disabled(new QLabel, {});
        disabled.resize(100, 50);
        disabled.show();
        QTest::mouseClick(disabled.surface(), Qt::LeftButton);
        QVERIFY(!disabled.isPressable());
    }

    void iconsInTheContentTakeTheCardsSize()
    {
        auto *content = new QWidget;
        auto *row = new QHBoxLayout(content);
        // inherits has no size of its own and follows its surroundings; own is fixed at 32.
        auto *inherits = new IconView(Glyph::check);
        auto *own = new IconView(Glyph::check, 32);
        row->addWidget(inherits);
        row->addWidget(own);
        // Outside any card the default icon size is 24, and the size hint follows it.
        QCOMPARE(inherits->iconSize(), 24.0);
        QCOMPARE(inherits->sizeHint(), QSize(24, 24));
        // Laid out before it came into the card.
        content->adjustSize();
        CommonCard card(content, {.onPressed = [] {}});
        card.resize(200, 80);
        card.show();
        // Waiting until the window is exposed lets the card's icon size reach the content before
        // the checks run.
        QVERIFY(QTest::qWaitForWindowExposed(&card));
        // Inside the card, the inheriting icon takes 20 and is resized to 20x20 even though it was
        // first laid out at 24. The icon with its own size keeps 32.
        QCOMPARE(inherits->iconSize(), 20.0);
        QCOMPARE(inherits->size(), QSize(20, 20));
        QCOMPARE(own->iconSize(), 32.0);
        // The card's colour too.
        QCOMPARE(inheritedIconColor(inherits), colors().primary);
    }

    void selectionOverlayOnlyWhileSelectedAndCoversTheCard()
    {
        auto *overlay = new QWidget;
        CommonCard card(new QLabel(QStringLiteral("x")),
                        {.selected = false, .onPressed = [] {}, .selectWidget = overlay});
        card.resize(150, 90);
        card.show();
        QVERIFY(!overlay->isVisible());
        card.setSelected(true);
        QVERIFY(overlay->isVisible());
        QCOMPARE(overlay->geometry(), card.surface()->rect());
        card.setSelected(false);
        QVERIFY(!overlay->isVisible());
    }

    void contentTakesTheForegroundColour()
    {
        auto *label = new QLabel(QStringLiteral("x"));
        CommonCard card(label, {.selected = true, .onPressed = [] {}});
        // The foreground reaches the content's WindowText at construction, before show. A selected
        // card gives onSecondaryContainer.
        QCOMPARE(label->palette().color(QPalette::WindowText), colors().onSecondaryContainer);
    }

    void infoHeaderPadding()
    {
        InfoHeader plain(Info{QStringLiteral("Traffic"), {}});
        InfoHeader withActions(Info{QStringLiteral("Traffic"), {}},
                               {new QLabel(QStringLiteral("a"))});
        // Without actions the padding is 16 on every side. With an action, top and bottom shrink
        // to 8 and the sides stay 16.
        QCOMPARE(plain.effectivePadding(), QMargins(16, 16, 16, 16));
        QCOMPARE(withActions.effectivePadding(), QMargins(16, 8, 16, 8));
    }

    void actionBoxIsOneTitleLineTall_data()
    {
        QTest::addColumn<double>("scale");
        QTest::addColumn<int>("height");
        // The small title line is 20 high; 16 is scaled by half the text scale beyond 1.
        QTest::newRow("1") << 1.0 << 36;
        QTest::newRow("1.4") << 1.4 << 28 + 20;
    }

    void actionBoxIsOneTitleLineTall()
    {
        QFETCH(double, scale);
        QFETCH(int, height);
        // The guard restores the light theme even when a QCOMPARE leaves the function early, so
        // the text scale never carries over into later slots.
        const auto restore = qScopeGuard([] { test::applyUiTheme(test::UiTheme::light); });
        test::applyTextScale(scale);
        InfoHeader header(Info{QStringLiteral("Traffic"), {}}, {new QLabel(QStringLiteral("a"))});
        // Verified first so that the height read below never goes through a null action box.
        QVERIFY(header.actionBox());
        QCOMPARE(header.actionBox()->height(), height);
    }

    void headersAndSettingCardsFollowTheTheme()
    {
        InfoHeader header(Info{QStringLiteral("Traffic"), {}});
        SettingInfoCard card(Info{QStringLiteral("Delay"), {}}, false, [] {});
        auto *cardLabel = card.content()->findChild<QLabel *>();
        QVERIFY(cardLabel);
        auto *headerLabel = header.findChild<QLabel *>();
        QVERIFY(headerLabel);
        // Baselines under the light theme at scale 1: header padding, both labels' line heights,
        // and the header's text colour.
        const QMargins before = header.effectivePadding();
        const auto lineHeight = [](const QWidget *w) { return QFontMetricsF(w->font()).height(); };
        const double cardFont = lineHeight(cardLabel);
        const double headerFont = lineHeight(headerLabel);
        const QColor lightText = headerLabel->palette().color(QPalette::WindowText);

        ThemeSettings bigDark;
        bigDark.mode = ThemeMode::dark;
        bigDark.textScale = 1.4;
        // Dark mode and text scale 1.4 are applied in one call.
        theme().apply(bigDark);
        // The base padding was scaled once, at its first read; the texts follow the scale.
        QCOMPARE(header.effectivePadding(), before);
        QCOMPARE(InfoHeader(Info{QStringLiteral("Later"), {}}).effectivePadding(), before);
        // Labels that already exist get taller fonts, and the header text takes the dark
        // onSurfaceVariant, which differs from the light colour recorded earlier.
        QVERIFY(lineHeight(cardLabel) > cardFont);
        QVERIFY(lineHeight(headerLabel) > headerFont);
        QCOMPARE(headerLabel->palette().color(QPalette::WindowText), colors().onSurfaceVariant);
        QVERIFY(headerLabel->palette().color(QPalette::WindowText) != lightText);

        test::applyUiTheme(test::UiTheme::light);
        // Going back to light must still leave the padding at its first-read value.
        QCOMPARE(header.effectivePadding(), before);
    }

    void systemColourTileIgnoresTheChosenColour()
    {
        // The system colours belong to PrimaryColorBox as a whole, so they are saved here and
        // restored at the end.
        const SystemColors saved = PrimaryColorBox::systemColors();
        ColorSchemeBox system(std::nullopt, false, [] {});
        const QColor systemPrimary = system.colorBox()->colors().primary;
        // The user picks a red primary colour: the application's seed changes, the system
        // tile does not.
        ThemeSettings chosen = theme().settings();
        chosen.seedColor = argb(255, 220, 30, 30);
        theme().apply(chosen);
        // Both the existing box and a box built after the seed change keep the system primary.
        QCOMPARE(system.colorBox()->colors().primary, systemPrimary);
        ColorSchemeBox later(std::nullopt, false, [] {});
        QCOMPARE(later.colorBox()->colors().primary, systemPrimary);
        // Another accent colour installed by the shell does change it.
        PrimaryColorBox::setSystemColors(SystemColors{std::nullopt, argb(255, 30, 160, 40)});
        ColorSchemeBox green(std::nullopt, false, [] {});
        QVERIFY(green.colorBox()->colors().primary != systemPrimary);
        PrimaryColorBox::setSystemColors(saved);
        test::applyUiTheme(test::UiTheme::light);
    }

    void enterAnimationWrapsTheCard()
    {
        test::ScopedTimeScale fast(0.01);
        // enterBox exists only when enterAnimation is set; the card without it has none.
        CommonCard card(new QLabel(QStringLiteral("x")), {.enterAnimation = true});
        QVERIFY(card.enterBox());
        CommonCard still(new QLabel(QStringLiteral("x")), {});
        QVERIFY(!still.enterBox());
    }

    void colorToHex_data()
    {
        QTest::addColumn<QColor>("color");
        QTest::addColumn<QString>("hex");
        // The helper writes six lower-case hex digits with no '#' and no alpha. Each channel keeps
        // two digits, so 0x0a stays 0a.
        QTest::newRow("opaque") << QColor(0x67, 0x50, 0xA4) << "6750a4";
        QTest::newRow("leading zeros kept") << QColor(0x00, 0x0a, 0x01) << "000a01";
        QTest::newRow("black") << QColor(Qt::black) << "000000";
    }

    void colorToHex()
    {
        QFETCH(QColor, color);
        QFETCH(QString, hex);
        QCOMPARE(ui::colorToHex(color), hex);
    }

    void recolourReplacesEachPlaceholderOnce()
    {
        // Only the four fields used for replacement are set; the rest stay at their defaults.
        SchemeColors c;
        c.secondaryContainer = QColor(0x6750A4); // the next placeholder's own value
        c.primary = QColor(0x112233);
        c.surface = QColor(0x445566);
        c.outlineVariant = QColor(0x778899);
        // Four upper-case placeholders, followed by the first one again in lower case.
        const QString svg = QStringLiteral("#E8DEF8 #6750A4 #FDF7FF #C4C7C5 #e8def8");
        // A replaced colour is lower case, so "#6750a4" is not taken for the primary again.
        QCOMPARE(recolorSvg(svg, c), QStringLiteral("#6750a4 #112233 #445566 #778899 #e8def8"));
    }

    void illustrationsLoadTheirDrawings()
    {
        for (EmptyIllustration *ill : {proxyEmptyIllustration(), dataEmptyIllustration(),
                                       scriptEmptyIllustration(), ruleEmptyIllustration()}) {
            // The factory functions return raw pointers. The unique_ptr owns each one for a single
            // iteration, so each is deleted.
            std::unique_ptr<EmptyIllustration> owner(ill);
            QVERIFY(!ill->drawing()->failed());
            // Every loaded drawing gives a 200x200 size hint.
            QCOMPARE(ill->sizeHint(), QSize(200, 200));
        }
        // A missing drawing shows the error icon in its place; the badge is as large as it.
        EmptyIllustration missing(QStringLiteral("assets/images/empty/none.svg"), {});
        QVERIFY(missing.drawing()->failed());
        // A failed load reports the 24x24 hint of the error icon in place of the drawing's size.
        QCOMPARE(missing.sizeHint(), QSize(24, 24));
        QCOMPARE(missing.sizeHint(), missing.drawing()->sizeHint());
    }

    void colorSchemeBoxUsesItsOwnScheme()
    {
        ColorSchemeBox red(argb(255, 220, 30, 30), false, [] {});
        ColorSchemeBox system(std::nullopt, true, [] {});
        // The bool argument turns on both the picker badge and the selection, as the system box
        // shows below; the red box has neither.
        QVERIFY(!red.hasPickerBadge());
        QVERIFY(system.hasPickerBadge());
        QVERIFY(red.colorBox()->colors().primary != system.colorBox()->colors().primary);
        // Widgets inside paint with the box's scheme, not the application's.
        QCOMPARE(schemeColorsOf(red.card()->surface()).primary, red.colorBox()->colors().primary);
        QVERIFY(system.card()->isSelected());
        QVERIFY(system.card()->selectWidget()->isVisibleTo(system.card()));
    }

    void renders_data()
    {
        // The helper builds the theme and component columns. component is the index that the
        // switch in renders() uses, in the same order as these names.
        test::addThemeComponentRows({"card", "filled card", "info card", "text card", "scheme box",
                                     "null status", "info header"});
    }

    void renders()
    {
        QFETCH(int, theme);
        QFETCH(int, component);
        test::applyUiTheme(test::UiTheme(theme));
        // The unique_ptr deletes each widget, including the illustrations that the factory
        // functions return.
        std::unique_ptr<QWidget> w;
        switch (component) {
        case 0:
            w.reset(
                new CommonCard(new QLabel(QStringLiteral("Content")),
                               {.onPressed = [] {}, .info = Info{QStringLiteral("Title"), {}}}));
            break;
        case 1:
            w.reset(new CommonCard(new QLabel(QStringLiteral("Content")),
                                   {.type = CommonCardType::filled, .selected = true}));
            break;
        case 2:
            w.reset(new SettingInfoCard(Info{QStringLiteral("Loose"), {}}, true, [] {}));
            break;
        case 3:
            w.reset(new SettingTextCard(QStringLiteral("Delay"), false, [] {}));
            break;
        case 4:
            w.reset(new ColorSchemeBox(std::nullopt, true, [] {}));
            break;
        case 5:
            w.reset(new NullStatus(QStringLiteral("No data"), dataEmptyIllustration()));
            break;
        case 6:
            w.reset(new InfoHeader(Info{QStringLiteral("Network speed"), {}}));
            break;
        case 7:
            w.reset(proxyEmptyIllustration());
            break;
        case 8:
            w.reset(scriptEmptyIllustration());
            break;
        default:
            w.reset(ruleEmptyIllustration());
        }
        // The size is at least 120x60, so widgets with a small hint still give a non-trivial
        // image.
        w->resize(w->sizeHint().expandedTo(QSize(120, 60)));
        OVRA_VERIFY_RENDERS(w.get());
        test::applyUiTheme(test::UiTheme::light);
    }
};

// QTEST_MAIN creates the application object the widgets need. The moc include supplies the
// Q_OBJECT code for a class defined in a .cpp file.
QTEST_MAIN(TestCard)
#include "tst_card.moc"
