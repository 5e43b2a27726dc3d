/*
 * Tests colour scheme derivation: how colorSchemeSeed picks its seed, what systemPrimaryColor
 * makes of a system palette, that genColorScheme matches schemeFromSeed for the stored seed under
 * each variant, and fixed role colours and tones for one seed. themeHex turns colours into 8-digit
 * upper-case hex so a failed comparison prints readable values. kPalette and kNoPalette differ
 * only in whether a palette colour is present; both share the accent used as the last fallback.
 */
#include <QtTest>

#include "state/color/color_math.h"
#include "state/color/hct.h"
#include "state/derived_theme.h"

using namespace ovra;

namespace {

// Pads to 8 hex digits with leading zeros and upper-cases the result, so equal colours always give
// equal strings.
QString themeHex(Argb c)
{
    return QStringLiteral("%1").arg(c, 8, 16, QLatin1Char('0')).toUpper();
}

// No palette colour here; the second field is the accent, which the "accent" rows below expect as
// the seed.
const SystemColors kNoPalette{std::nullopt, 0xFF00897Bu};
const SystemColors kPalette{0xFF0000FFu, 0xFF00897Bu};

} // namespace

class TestDerivedTheme : public QObject
{
    Q_OBJECT

private slots:
    void seedPrecedence_data();
    void seedPrecedence();
    void systemPaletteGivesToneFortyAndEighty();
    void schemeUsesTheStoredVariant();
    void tonalSpotReferenceValues_data();
    void tonalSpotReferenceValues();
    void monochromeReferenceTones_data();
    void monochromeReferenceTones();
};

void TestDerivedTheme::seedPrecedence_data()
{
    QTest::addColumn<bool>("givenColor");
    QTest::addColumn<bool>("ignoreConfig");
    QTest::addColumn<bool>("stored");
    QTest::addColumn<bool>("palette");
    QTest::addColumn<QString>("expected"); // "given", "stored", "palette", "accent"
    // The rows fix the order: a given colour first, then the stored colour unless ignoreConfig is
    // set, then the palette, then the accent.
    QTest::newRow("given beats stored") << true << false << true << true << "given";
    QTest::newRow("given, config ignored") << true << true << true << true << "given";
    QTest::newRow("stored") << false << false << true << true << "stored";
    QTest::newRow("stored ignored, palette") << false << true << true << true << "palette";
    QTest::newRow("stored ignored, accent") << false << true << true << false << "accent";
    QTest::newRow("nothing stored, palette") << false << false << false << true << "palette";
    QTest::newRow("nothing stored, accent") << false << false << false << false << "accent";
}

void TestDerivedTheme::seedPrecedence()
{
    QFETCH(bool, givenColor);
    QFETCH(bool, ignoreConfig);
    QFETCH(bool, stored);
    QFETCH(bool, palette);
    QFETCH(QString, expected);
    const std::optional<Argb> given = givenColor ? std::optional<Argb>(0xFF123456u) : std::nullopt;
    const std::optional<std::int64_t> storedColor =
        stored ? std::optional<std::int64_t>(0xFFD8C0C3) : std::nullopt;
    const SystemColors &system = palette ? kPalette : kNoPalette;
    // Given, stored and accent seeds do not depend on brightness; the palette seed does, so both
    // brightnesses are checked.
    for (Brightness brightness : {Brightness::light, Brightness::dark}) {
        const Argb seed = colorSchemeSeed(brightness, given, ignoreConfig, storedColor, system);
        Argb want = 0;
        if (expected == u"given")
            want = 0xFF123456u;
        else if (expected == u"stored")
            want = 0xFFD8C0C3u;
        else if (expected == u"palette")
            want = systemPrimaryColor(kPalette, brightness);
        else
            want = 0xFF00897Bu;
        QCOMPARE(themeHex(seed), themeHex(want));
    }
}

void TestDerivedTheme::systemPaletteGivesToneFortyAndEighty()
{
    // The palette of pure blue keeps its hue and chroma: its tones 40 and 80.
    QCOMPARE(themeHex(systemPrimaryColor(kPalette, Brightness::light)), themeHex(0xFF343DFFu));
    QCOMPARE(themeHex(systemPrimaryColor(kPalette, Brightness::dark)), themeHex(0xFFBEC2FFu));
    // A dull source is lifted to chroma 48 (a reddish hue has room for it at tone 40).
    const SystemColors dull{0xFF806464u, 0};
    // Chroma below 20 confirms the source really is dull before the lift is checked.
    QVERIFY(color::Hct(0xFF806464u).chroma() < 20);
    const color::Hct primary(systemPrimaryColor(dull, Brightness::light));
    // Allows up to 1.0 chroma and 0.5 tone of rounding, since the result goes back through an
    // 8-bit colour.
    QVERIFY2(std::abs(primary.chroma() - 48) < 1.0, qPrintable(QString::number(primary.chroma())));
    QVERIFY(std::abs(primary.tone() - 40) < 0.5);
}

void TestDerivedTheme::schemeUsesTheStoredVariant()
{
    // The stored colour comes as a 64-bit integer, as the configuration holds it.
    const std::optional<std::int64_t> stored = 0xFF6750A4;
    // With no given colour and ignoreConfig off, every variant must build exactly the scheme of
    // the stored seed.
    for (SchemeVariant variant : enumValues<SchemeVariant>()) {
        const ColorScheme scheme =
            genColorScheme(Brightness::dark, std::nullopt, false, stored, variant, kNoPalette);
        QVERIFY(scheme == schemeFromSeed(0xFF6750A4u, variant, Brightness::dark));
    }
    // The preview box passes its own colour and ignores the stored one.
    QVERIFY(genColorScheme(Brightness::light, 0xFF00FF00u, true, stored, SchemeVariant::content,
                           kNoPalette) ==
            schemeFromSeed(0xFF00FF00u, SchemeVariant::content, Brightness::light));
}

// Published reference values of the tonal-spot scheme for the seed 0xFF0000FF (2023 roles).
void TestDerivedTheme::tonalSpotReferenceValues_data()
{
    QTest::addColumn<Brightness>("brightness");
    QTest::addColumn<QString>("role");
    QTest::addColumn<uint>("expected");
    QTest::newRow("light primary") << Brightness::light << "primary" << 0xFF555992u;
    QTest::newRow("light primaryContainer")
        << Brightness::light << "primaryContainer" << 0xFFE0E0FFu;
    QTest::newRow("light onPrimaryContainer")
        << Brightness::light << "onPrimaryContainer" << 0xFF11144Bu;
    QTest::newRow("light surface") << Brightness::light << "surface" << 0xFFFBF8FFu;
    QTest::newRow("dark primary") << Brightness::dark << "primary" << 0xFFBEC2FFu;
    QTest::newRow("dark primaryContainer") << Brightness::dark << "primaryContainer" << 0xFF3E4278u;
    QTest::newRow("dark onPrimaryContainer")
        << Brightness::dark << "onPrimaryContainer" << 0xFFE0E0FFu;
}

void TestDerivedTheme::tonalSpotReferenceValues()
{
    QFETCH(Brightness, brightness);
    QFETCH(QString, role);
    QFETCH(uint, expected);
    // The seed is passed in directly with ignoreConfig off and nothing stored, so it becomes the
    // seed by the first rule.
    const ColorScheme s = genColorScheme(brightness, 0xFF0000FFu, false, std::nullopt,
                                         SchemeVariant::tonalSpot, kNoPalette);
    const QHash<QString, Argb> roles{{"primary", s.primary},
                                     {"primaryContainer", s.primaryContainer},
                                     {"onPrimaryContainer", s.onPrimaryContainer},
                                     {"surface", s.surface}};
    // Each row looks up one role by name and compares it as hex.
    QCOMPARE(themeHex(roles.value(role)), themeHex(expected));
}

// Tones of the monochrome scheme's accent roles (2023 roles), for the seed 0xFF0000FF.
void TestDerivedTheme::monochromeReferenceTones_data()
{
    QTest::addColumn<QString>("role");
    QTest::addColumn<double>("light");
    QTest::addColumn<double>("dark");
    QTest::newRow("primary") << "primary" << 0.0 << 100.0;
    QTest::newRow("onPrimary") << "onPrimary" << 90.0 << 10.0;
    QTest::newRow("primaryContainer") << "primaryContainer" << 25.0 << 85.0;
    QTest::newRow("onPrimaryContainer") << "onPrimaryContainer" << 100.0 << 0.0;
    QTest::newRow("tertiary") << "tertiary" << 25.0 << 90.0;
    QTest::newRow("onTertiary") << "onTertiary" << 90.0 << 10.0;
    QTest::newRow("tertiaryContainer") << "tertiaryContainer" << 49.0 << 60.0;
    QTest::newRow("onTertiaryContainer") << "onTertiaryContainer" << 100.0 << 0.0;
}

void TestDerivedTheme::monochromeReferenceTones()
{
    QFETCH(QString, role);
    QFETCH(double, light);
    QFETCH(double, dark);
    for (Brightness brightness : {Brightness::light, Brightness::dark}) {
        // Built straight from the seed with the monochrome variant, no seed selection involved.
        const ColorScheme s = schemeFromSeed(0xFF0000FFu, SchemeVariant::monochrome, brightness);
        const QHash<QString, Argb> roles{{"primary", s.primary},
                                         {"onPrimary", s.onPrimary},
                                         {"primaryContainer", s.primaryContainer},
                                         {"onPrimaryContainer", s.onPrimaryContainer},
                                         {"tertiary", s.tertiary},
                                         {"onTertiary", s.onTertiary},
                                         {"tertiaryContainer", s.tertiaryContainer},
                                         {"onTertiaryContainer", s.onTertiaryContainer}};
        const double want = brightness == Brightness::dark ? dark : light;
        // Tones are read back as L* and accepted within 1.0 of the table value, since the colours
        // are rounded to 8 bits per channel.
        const double tone = color::lstarFromArgb(roles.value(role));
        QVERIFY2(std::abs(tone - want) <= 1.0,
                 qPrintable(QStringLiteral("%1 %2: tone %3, expected %4")
                                .arg(role, QString::fromStdString(enumName(brightness)))
                                .arg(tone)
                                .arg(want)));
    }
}

QTEST_GUILESS_MAIN(TestDerivedTheme)
#include "tst_derived_theme.moc"
