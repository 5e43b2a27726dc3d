/*
 * Tests for the Theme singleton. Each test drives Theme::instance() through apply() with a
 * ThemeSettings value or through setSystemBrightness(), then checks the resolved brightness, the
 * colour scheme, the application palette and font, text styles, and the changed signal. Free
 * helpers such as lerpColor and the curves are tested too. All tests share one global instance and
 * the application-wide palette and font, so init() resets to default settings first. Language
 * tests switch texts through showLanguage() and use facesOf() to see which font faces actually
 * draw a string.
 */
#include <QApplication>
#include <QFontDatabase>
#include <QGlyphRun>
#include <QLabel>
#include <QRawFont>
#include <QSignalSpy>
#include <QTest>
#include <QTextLayout>

#include "common/num_ext.h"
#include "l10n/app_localizations.h"
#include "l10n/locale_names.h"
#include "support/test_support.h"
#include "support/ui_test_support.h"
#include "ui/widgets/theme.h"

using namespace ovra;
using namespace ovra::ui;

namespace {

// Loads the program's texts in a language and tells the views, as the settings do.
void showLanguage(const QString &language)
{
    AppLocalizations::load(l10n::Locale{language, std::nullopt, std::nullopt});
    // Posting to the application object and flushing at once makes the LanguageChange arrive
    // synchronously, so the theme has already reacted when the caller inspects fonts.
    QCoreApplication::postEvent(QCoreApplication::instance(), new QEvent(QEvent::LanguageChange));
    QCoreApplication::sendPostedEvents();
}

// The faces that draw a text in the font, in order.
QStringList facesOf(const QString &text, const QFont &font)
{
    // Lays out a single line so that every glyph lands in a glyph run. Each run carries the raw
    // font that really drew it, so fallback faces appear as separate entries.
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    QStringList faces;
    for (const QGlyphRun &run : layout.glyphRuns())
        faces << run.rawFont().familyName();
    return faces;
}

} // namespace

class TestTheme : public QObject
{
    Q_OBJECT

private slots:
    // Every test starts from default settings, because the previous test left the shared singleton
    // and the application palette changed.
    void init() { Theme::instance().apply({}); }

    // Explicit light and dark modes ignore the platform brightness, while system mode follows it.
    // The first two rows pass the opposite system value to prove it is ignored.
    void modeDecidesBrightness_data()
    {
        QTest::addColumn<ThemeMode>("mode");
        QTest::addColumn<Brightness>("system");
        QTest::addColumn<Brightness>("expected");
        QTest::newRow("light") << ThemeMode::light << Brightness::dark << Brightness::light;
        QTest::newRow("dark") << ThemeMode::dark << Brightness::light << Brightness::dark;
        QTest::newRow("system light")
            << ThemeMode::system << Brightness::light << Brightness::light;
        QTest::newRow("system dark") << ThemeMode::system << Brightness::dark << Brightness::dark;
    }

    void modeDecidesBrightness()
    {
        QFETCH(ThemeMode, mode);
        QFETCH(Brightness, system);
        QFETCH(Brightness, expected);
        Theme &t = Theme::instance();
        t.setSystemBrightness(system);
        ThemeSettings s;
        s.mode = mode;
        t.apply(s);
        QCOMPARE(t.brightness(), expected);
        // The expected scheme is built independently from the same seed and variant, so the theme
        // must derive its scheme and its QColor set from the resolved brightness.
        const ColorScheme want = schemeFromSeed(s.seedColor, s.variant, expected);
        QCOMPARE(t.scheme().surface, want.surface);
        QCOMPARE(t.colors().primary, QColor::fromRgba(want.primary));
        // init() resets only the settings and not the platform brightness, so it is put back to
        // light for later tests.
        t.setSystemBrightness(Brightness::light);
    }

    void paletteFollowsTheScheme()
    {
        ThemeSettings s;
        s.mode = ThemeMode::light;
        Theme::instance().apply(s);
        const SchemeColors &c = Theme::instance().colors();
        const QPalette app = QApplication::palette();
        QCOMPARE(app.color(QPalette::Window), c.surface);
        QCOMPARE(app.color(QPalette::WindowText), c.onSurface);
        QCOMPARE(app.color(QPalette::Highlight), c.primary);
        QCOMPARE(app.color(QPalette::HighlightedText), c.onPrimary);
        // The disabled text colour is checked through its alpha only, which must be 97.
        QCOMPARE(app.color(QPalette::Disabled, QPalette::Text).alpha(), 97);
        QLabel label;
        // A widget created after apply() inherits the application palette, so it gets the scheme's
        // surface without further work.
        QCOMPARE(label.palette().color(QPalette::Window), c.surface);
    }

    void pureBlackOnlyInTheDark()
    {
        ThemeSettings s;
        s.pureBlack = true;
        s.mode = ThemeMode::dark;
        Theme::instance().apply(s);
        // With pureBlack in dark mode the surface becomes black, and surfaceContainer is the
        // darkened dark-scheme container.
        QCOMPARE(Theme::instance().colors().surface, QColor(Qt::black));
        const ColorScheme dark = schemeFromSeed(s.seedColor, s.variant, Brightness::dark);
        QCOMPARE(Theme::instance().scheme().surfaceContainer,
                 ColorExtension::darken(dark.surfaceContainer));

        s.mode = ThemeMode::light;
        Theme::instance().apply(s);
        // The same pureBlack flag has no effect in light mode.
        QVERIFY(Theme::instance().colors().surface != QColor(Qt::black));
    }

    void changedOnlyWhenSomethingDiffers()
    {
        Theme &t = Theme::instance();
        QSignalSpy spy(&t, &Theme::changed);
        // Re-applying the current settings unchanged must not emit changed.
        ThemeSettings s = t.settings();
        t.apply(s);
        QCOMPARE(spy.count(), 0);
        s.seedColor = 0xFF2196F3u;
        t.apply(s);
        QCOMPARE(spy.count(), 1);
        // System brightness matters only in the system mode.
        t.setSystemBrightness(Brightness::dark);
        QCOMPARE(spy.count(), 1);
        // System mode with a dark platform gives the very same theme.
        s.mode = ThemeMode::system;
        // System mode on a dark platform resolves to the same theme as the explicit dark mode, so
        // nothing is emitted. The comparison is on the resolved theme, not on the settings.
        t.apply(s);
        QCOMPARE(spy.count(), 1);
        QVERIFY(t.isDark());
        t.setSystemBrightness(Brightness::light);
        // Now in system mode, the platform turning light changes the theme and emits once.
        QCOMPARE(spy.count(), 2);
        QVERIFY(!t.isDark());
    }

    void animatedChangeBlendsTheColours()
    {
        // The time scale stretches the animation so a mid-blend frame can be caught reliably.
        test::ScopedTimeScale slow(5); // one second: the middle is easy to catch
        Theme &t = Theme::instance();
        ThemeSettings s = t.settings();
        s.mode = ThemeMode::light;
        t.apply(s);
        const QColor lightSurface = t.colors().surface;
        QSignalSpy spy(&t, &Theme::changed);

        s.mode = ThemeMode::dark;
        t.apply(s, ThemeChange::animated);
        // Brightness and scheme switch at once; the colours on screen follow.
        QVERIFY(t.isDark());
        QVERIFY(t.isAnimating());
        const QColor darkSurface = toQColor(t.scheme().surface);
        // Waits for the first animation frame to move the on-screen colour away from light.
        QTRY_VERIFY(t.colors().surface != lightSurface);
        QVERIFY(t.isAnimating());
        const QColor mid = t.colors().surface;
        QVERIFY(mid != darkSurface);
        // The mid value must lie strictly between the two surfaces in lightness, not just differ
        // from them.
        QVERIFY(mid.lightness() < lightSurface.lightness());
        QVERIFY(mid.lightness() > darkSurface.lightness());
        // Both the theme palette and the application palette track the blended colour on every
        // frame, not just the target.
        QCOMPARE(t.palette().color(QPalette::Window), mid);
        QCOMPARE(QApplication::palette().color(QPalette::Window), mid);

        // A change half way starts from what is on screen and still ends exactly on the target.
        s.mode = ThemeMode::light;
        t.apply(s, ThemeChange::animated);
        QTRY_VERIFY_WITH_TIMEOUT(!t.isAnimating(), 3000);
        QCOMPARE(t.colors().surface, lightSurface);
        // More emissions than the two apply() calls, so animation frames also emit changed.
        QVERIFY(spy.count() > 2);

        // Immediate changes stop a running blend and jump.
        s.mode = ThemeMode::dark;
        t.apply(s, ThemeChange::animated);
        s.mode = ThemeMode::light;
        s.seedColor = 0xFF2196F3u;
        // An apply() without the animated flag during a blend stops it, and the colours equal the
        // new scheme at once.
        t.apply(s);
        QVERIFY(!t.isAnimating());
        QCOMPARE(t.colors().surface, toQColor(t.scheme().surface));
    }

    void colourBlend_data()
    {
        QTest::addColumn<QColor>("a");
        QTest::addColumn<QColor>("b");
        QTest::addColumn<double>("t");
        QTest::addColumn<QColor>("expected");
        QTest::newRow("start") << QColor(0, 0, 0) << QColor(255, 255, 255) << 0.0
                               << QColor(0, 0, 0);
        QTest::newRow("end") << QColor(0, 0, 0) << QColor(255, 255, 255) << 1.0
                             << QColor(255, 255, 255);
        // Each channel, alpha included, is mixed halfway. For example, blue 0 and 255 give 127.5,
        // rounded to 128.
        QTest::newRow("middle, alpha too")
            << QColor(10, 200, 0, 0) << QColor(30, 100, 255, 255) << 0.5
            << QColor(20, 150, 128, 128);
        // t above 1 is clamped to 1, so the result is b and not an extrapolation.
        QTest::newRow("past the end clamps") << QColor(0, 0, 0) << QColor(100, 0, 0) << 1.5
                                             << QColor(100, 0, 0);
    }

    void colourBlend()
    {
        QFETCH(QColor, a);
        QFETCH(QColor, b);
        QFETCH(double, t);
        QFETCH(QColor, expected);
        QCOMPARE(lerpColor(a, b, t), expected);
    }

    void textScaleIsClampedAndShared_data()
    {
        QTest::addColumn<double>("scale");
        QTest::addColumn<double>("effective");
        QTest::newRow("1") << 1.0 << 1.0;
        QTest::newRow("1.2") << 1.2 << 1.2;
        // The text scale is clamped to the range 0.8 to 1.4.
        QTest::newRow("too small") << 0.5 << 0.8;
        QTest::newRow("too large") << 2.0 << 1.4;
    }

    void textScaleIsClampedAndShared()
    {
        QFETCH(double, scale);
        QFETCH(double, effective);
        ThemeSettings s;
        s.textScale = scale;
        Theme &t = Theme::instance();
        t.apply(s);
        QCOMPARE(t.textScale(), effective);
        QCOMPARE(currentTextScaleFactor(), effective);
        // The base sizes are 14 for body and 22 for titleLarge. At a scale of 1.2, body gives
        // 16.8, which rounds to 17.
        QCOMPARE(t.bodyMedium().font.pixelSize(), qRound(14 * effective));
        QCOMPARE(t.titleLarge().font.pixelSize(), qRound(22 * effective));
        QCOMPARE(QApplication::font().pixelSize(), qRound(14 * effective));
        // ap() scales by half the text scale's deviation. At 1.2: 16 × (1 + 0.2 × 0.5) = 17.6,
        // unrounded.
        QCOMPARE(t.ap(16), 16 * (1 + (effective - 1) * 0.5));
    }

    // A widget given a derived style (bold here) keeps it through later changes: the role's
    // colour of the new scheme, the new text scale, still bold. A hidden widget catches up when
    // it is shown.
    void appliedStyleFollowsThemeAndScale()
    {
        Theme &t = Theme::instance();
        ThemeSettings s;
        s.mode = ThemeMode::light;
        t.apply(s);
        QLabel shown(QStringLiteral("a@b.test"));
        QLabel hidden(QStringLiteral("a@b.test"));
        t.titleMedium().toBold().applyTo(&shown);
        // The same derived style is applied to a label that stays hidden until after the change,
        // to show that hidden widgets catch up on show().
        t.titleMedium().toBold().applyTo(&hidden);
        shown.show();
        s.mode = ThemeMode::dark;
        s.textScale = 1.2;
        t.apply(s);
        hidden.show();
        for (QLabel *label : {&shown, &hidden}) {
            QCOMPARE(label->palette().color(QPalette::WindowText), t.colors().onSurface);
            QCOMPARE(label->font().pixelSize(), t.titleMedium().font.pixelSize());
            QCOMPARE(label->font().weight(), QFont::Bold);
        }
    }

    // Han characters take the forms of the language shown: the Japanese ones under Japanese,
    // the Chinese ones under every other language. The theme's styles, a styled label and the
    // application font follow a change of language that changes the face; Latin letters stay
    // in the UI font.
    void hanFaceFollowsTheLanguage_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("face");
        // Each row starts from a language with a different Han face than the target, so the switch
        // must restyle.
        QTest::newRow("ja") << "en" << "ja" << "Noto Sans CJK JP";
        QTest::newRow("zh_CN") << "ja" << "zh_CN" << "Noto Sans CJK SC";
        QTest::newRow("en") << "ja" << "en" << "Noto Sans CJK SC";
        QTest::newRow("ru") << "ja" << "ru" << "Noto Sans CJK SC";
    }
    void hanFaceFollowsTheLanguage()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, face);
        // Fails with a hint instead of a misleading face mismatch when the CJK fonts are absent.
        QVERIFY2(QFontDatabase::hasFamily(face), "scripts/setup.sh installs fonts-noto-cjk");
        Theme &t = Theme::instance();
        // The Latin face is captured before any language switch, so the later check proves the Han
        // change left Latin text alone.
        const QString latin = facesOf(QStringLiteral("Ovra"), t.bodyMedium().font).value(0);
        showLanguage(from);
        QLabel shown(QStringLiteral("設定"));
        QLabel hidden(QStringLiteral("設定"));
        t.titleMedium().toBold().applyTo(&shown);
        t.titleMedium().toBold().applyTo(&hidden);
        shown.show();
        QSignalSpy changed(&t, &Theme::changed);
        showLanguage(to);
        hidden.show();
        // One language switch that changes the face gives exactly one changed signal.
        QCOMPARE(changed.size(), 1);
        const QString han = QStringLiteral("設定言語启动失败");
        // The mixed Han string must be drawn entirely by the one expected face, with no fallback
        // runs.
        QCOMPARE(facesOf(han, t.bodyMedium().font), QStringList{face});
        QCOMPARE(facesOf(han, QApplication::font()), QStringList{face});
        for (QLabel *label : {&shown, &hidden}) {
            QCOMPARE(facesOf(han, label->font()), QStringList{face});
            QCOMPARE(label->font().weight(), QFont::Bold);
        }
        QCOMPARE(facesOf(QStringLiteral("Ovra"), t.bodyMedium().font), QStringList{latin});
        showLanguage(to); // the same faces again: nothing to restyle
        // Re-selecting the same language changes no face and must emit nothing.
        QCOMPARE(changed.size(), 1);
        // Restores English so later tests do not inherit the Japanese or Chinese face.
        showLanguage("en");
    }

    void textStyleShades()
    {
        const TextStyle body = Theme::instance().bodyMedium();
        QCOMPARE(body.color, Theme::instance().colors().onSurface);
        // Light and lighter lower only the alpha, to 204 and 153, which are 80 % and 60 % of 255.
        QCOMPARE(body.toLight().color.alpha(), 204);
        QCOMPARE(body.toLighter().color.alpha(), 153);
        QCOMPARE(body.toBold().font.weight(), QFont::Bold);
        QCOMPARE(body.adjustSize(2).font.pixelSize(), body.font.pixelSize() + 2);
        TextStyle plain;
        // A default TextStyle has no colour, and deriving a shade keeps it invalid instead of
        // inventing one.
        QVERIFY(!plain.toLight().color.isValid());
    }

    void derivedContainersMoveAwayFromTheBackground()
    {
        ThemeSettings s;
        s.mode = ThemeMode::dark;
        Theme::instance().apply(s);
        const QColor base = Theme::instance().colors().primaryContainer;
        // In dark mode the darken helper moves the container lighter, away from the dark
        // background.
        QVERIFY(Theme::instance().darken3PrimaryContainer().lightness() > base.lightness());
        s.mode = ThemeMode::light;
        Theme::instance().apply(s);
        const QColor lightBase = Theme::instance().colors().secondaryContainer;
        // In light mode the same kind of helper makes the container darker.
        QVERIFY(Theme::instance().darken2SecondaryContainer().lightness() < lightBase.lightness());
    }
    void curvesMatchTheirControlPoints()
    {
        // 150 ms into a 300 ms side-sheet opening the sheet is about 89 % out.
        QVERIFY(qAbs(curves::standardDecelerate().valueForProgress(0.5) - 0.89) < 0.01);
        QCOMPARE(curves::linear().valueForProgress(0.3), 0.3);
        double peak = 0;
        // Samples 101 points to find the overshoot of easeOutBack.
        for (int i = 0; i <= 100; ++i)
            peak = std::max(peak, curves::easeOutBack().valueForProgress(i / 100.0));
        // easeOutBack overshoots past 1 before settling exactly on 1 at the end.
        QVERIFY(peak > 1.0);
        QVERIFY(qAbs(curves::easeOutBack().valueForProgress(1.0) - 1.0) < 1e-6);
        const QEasingCurve standard = curves::fastOutSlowIn();
        // flipped(c, t) equals 1 − c(1 − t). At t = 0.3 that is 1 − c(0.7).
        QVERIFY(qAbs(curves::flipped(standard, 0.3) - (1 - standard.valueForProgress(0.7))) < 1e-9);
        // At the midpoint the flipped fast-out curve lies below the original.
        QVERIFY(curves::flipped(standard, 0.5) < standard.valueForProgress(0.5));
    }
};

// The tests create QLabel widgets, so QTEST_MAIN must run them under a QApplication.
QTEST_MAIN(TestTheme)
#include "tst_theme.moc"
