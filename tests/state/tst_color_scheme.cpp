/*
 * Tests the colour code against reference values and properties: CAM16 and HCT conversions of
 * fixed colours, the HCT solver's hue, tone and gamut behaviour, tonal palette tones, and the
 * schemes that schemeFromSeed builds for each variant and brightness. Most scheme tests loop over
 * kSeeds and both brightnesses. They check each role's tone, the contrast of text against its
 * background, the tone gap between accents and containers, and rules of single variants such as
 * monochrome greys and fidelity keeping the seed. The helpers turn colours into hex text and
 * labels, so a failure names its seed, variant, brightness and role.
 */
#include <QtTest>

#include <cmath>
#include <vector>

#include "state/color/color_scheme.h"
#include "state/color/dynamic_scheme.h"
#include "state/color/temperature_cache.h"

using namespace ovra;
using namespace ovra::color;

namespace {

// WCAG contrast of two colours from their relative luminance.
double contrast(Argb a, Argb b)
{
    // Index 1 of XYZ is Y, here on a 0 to 100 scale, hence the +5 in place of the WCAG 0.05: white
    // (Y 100) on black (Y 0) gives 105 / 5 = 21.
    const double ya = xyzFromArgb(a)[1];
    const double yb = xyzFromArgb(b)[1];
    return (std::max(ya, yb) + 5.0) / (std::min(ya, yb) + 5.0);
}

// A channel at 0 or 255 puts the colour on the sRGB boundary, where the solver may have no more
// chroma to give at that hue and tone.
bool onGamutBoundary(Argb c)
{
    for (int channel : {redOf(c), greenOf(c), blueOf(c)}) {
        if (channel == 0 || channel == 255)
            return true;
    }
    return false;
}

QString hex(Argb c)
{
    // Eight upper-case digits including alpha, so 0xFF6750A4 prints as FF6750A4; comparing hex
    // text makes a failure show both colours readably.
    return QStringLiteral("%1").arg(c, 8, 16, QLatin1Char('0')).toUpper();
}

// Labels a failure with its seed, variant and brightness, so the failing loop iteration can be
// found again.
QString describe(Argb seed, SchemeVariant variant, Brightness brightness)
{
    return QStringLiteral("%1 %2 %3")
        .arg(hex(seed), QString::fromStdString(enumName(variant)),
             QString::fromStdString(enumName(brightness)));
}

// Saturated, pale, dark, light, dull and achromatic seeds, the default theme colours among them.
const std::vector<Argb> kSeeds{0xFF6750A4, 0xFF0000FF, 0xFFFF0000, 0xFF00FF00, 0xFFFFFF00,
                               0xFF795548, 0xFF03A9F4, 0xFFD8C0C3, 0xFFABD397, 0xFF9E7B00,
                               0xFF000000, 0xFFFFFFFF, 0xFF808080};

const std::vector<Brightness> kBrightnesses{Brightness::light, Brightness::dark};

} // namespace

class TestColorScheme : public QObject
{
    Q_OBJECT

private slots:
    void cam16OfReferenceColours_data();
    void cam16OfReferenceColours();
    void hctRoundTripsEverySampledColour();
    void solverKeepsHueAndToneAndLimitsChromaToTheGamut();
    void solverGivesGreysAtTheEnds();
    void tonalPaletteTones_data();
    void tonalPaletteTones();
    void tonalSpotOfTheMaterialBaselineSeed();
    void rolesSitOnTheirTones_data();
    void rolesSitOnTheirTones();
    void textKeepsItsContrastInEveryScheme();
    void fidelityKeepsTheSeedAsPrimaryContainer_data();
    void fidelityKeepsTheSeedAsPrimaryContainer();
    void containersLeaveTheMiddleTones();
    void containersStayTenTonesFromTheirAccents();
    void foregroundTone_data();
    void foregroundTone();
    void monochromeHasNoChroma();
    void seedAlphaIsIgnored();
    void temperatureComplementAndAnalogues();
    void pureBlack();
};

// Each row gives the reference J, chroma, hue, M, s and Q, plus the HCT tone; black is zero in
// every column, hue included.
void TestColorScheme::cam16OfReferenceColours_data()
{
    QTest::addColumn<uint>("argb");
    QTest::addColumn<double>("j");
    QTest::addColumn<double>("chroma");
    QTest::addColumn<double>("hue");
    QTest::addColumn<double>("m");
    QTest::addColumn<double>("s");
    QTest::addColumn<double>("q");
    QTest::addColumn<double>("tone");
    QTest::newRow("red") << 0xFFFF0000u << 46.445 << 113.357 << 27.408 << 89.494 << 91.889
                         << 105.988 << 53.233;
    QTest::newRow("green") << 0xFF00FF00u << 79.331 << 108.410 << 142.139 << 85.587 << 78.604
                           << 138.520 << 87.737;
    QTest::newRow("blue") << 0xFF0000FFu << 25.465 << 87.230 << 282.788 << 68.867 << 93.674
                          << 78.481 << 32.303;
    QTest::newRow("white") << 0xFFFFFFFFu << 100.0 << 2.869 << 209.492 << 2.265 << 12.068 << 155.521
                           << 100.0;
    QTest::newRow("black") << 0xFF000000u << 0.0 << 0.0 << 0.0 << 0.0 << 0.0 << 0.0 << 0.0;
}

void TestColorScheme::cam16OfReferenceColours()
{
    QFETCH(uint, argb);
    QFETCH(double, j);
    QFETCH(double, chroma);
    QFETCH(double, hue);
    QFETCH(double, m);
    QFETCH(double, s);
    QFETCH(double, q);
    QFETCH(double, tone);

    const Cam16 cam = Cam16::fromArgb(argb);
    const Hct hct(argb);
    // HCT hue and chroma are checked against the same columns as CAM16's, so Hct must agree with
    // Cam16 here, each value within 0.002.
    const std::vector<std::pair<double, double>> pairs{
        {cam.j, j}, {cam.chroma, chroma}, {cam.hue, hue},         {cam.m, m},        {cam.s, s},
        {cam.q, q}, {hct.hue(), hue},     {hct.chroma(), chroma}, {hct.tone(), tone}};
    for (const auto &[actual, expected] : pairs)
        QVERIFY2(std::abs(actual - expected) < 0.002,
                 qPrintable(QStringLiteral("%1 expected %2").arg(actual).arg(expected)));
}

void TestColorScheme::hctRoundTripsEverySampledColour()
{
    // Steps of 15 from 0 reach 255 exactly (17 × 15), so each channel takes 18 values, both ends
    // included, and all 18³ = 5832 colours must come back unchanged.
    for (int r = 0; r < 256; r += 15) {
        for (int g = 0; g < 256; g += 15) {
            for (int b = 0; b < 256; b += 15) {
                const Argb colour = argb(255, r, g, b);
                const Hct hct(colour);
                // Rebuilding from the three HCT numbers must give the very same 8-bit colour, not
                // just a near one.
                const Argb back = Hct::from(hct.hue(), hct.chroma(), hct.tone()).toArgb();
                QVERIFY2(back == colour, qPrintable(hex(colour) + " -> " + hex(back)));
            }
        }
    }
}

void TestColorScheme::solverKeepsHueAndToneAndLimitsChromaToTheGamut()
{
    // Twelve hues from 15 to 345, chroma from 0 to 150 in steps of 10 and tone from 5 to 95; the
    // high chroma requests exercise the gamut limit checked below.
    for (double hue = 15; hue < 360; hue += 30) {
        for (double chroma = 0; chroma <= 150; chroma += 10) {
            for (double tone = 5; tone <= 95; tone += 10) {
                const Hct hct = Hct::from(hue, chroma, tone);
                const QString what = QStringLiteral("h %1 c %2 t %3 -> %4 (h %5 c %6 t %7)")
                                         .arg(hue)
                                         .arg(chroma)
                                         .arg(tone)
                                         .arg(hex(hct.toArgb()))
                                         .arg(hct.hue())
                                         .arg(hct.chroma())
                                         .arg(hct.tone());
                // The requested tone is kept within half a unit, whatever chroma was asked for.
                QVERIFY2(std::abs(hct.tone() - tone) <= 0.5, qPrintable(what));
                // Never more than asked, but CAM16 sees a little chroma (up to 2.9) in greys.
                QVERIFY2(hct.chroma() <= chroma + 3.0, qPrintable(what));
                // Below the request only when the gamut holds no more.
                if (hct.chroma() < chroma - 2.5)
                    QVERIFY2(onGamutBoundary(hct.toArgb()), qPrintable(what));
                // In near greys and the darkest tones one 8-bit step turns the hue by degrees.
                if (hct.chroma() >= 10 && tone > 10)
                    QVERIFY2(differenceDegrees(hct.hue(), hue) <= 4.0, qPrintable(what));
            }
        }
    }
}

void TestColorScheme::solverGivesGreysAtTheEnds()
{
    // At tone 0 or 100 only black or white exists, so hue 120 and chroma 80 have no effect there.
    QCOMPARE(hex(solveHct(120, 80, 0)), hex(0xFF000000));
    QCOMPARE(hex(solveHct(120, 80, 100)), hex(0xFFFFFFFF));
    // Chroma 0 gives a grey: equal channels and an L* within 0.5 of the requested tone.
    const Argb grey = solveHct(120, 0, 50);
    QCOMPARE(redOf(grey), greenOf(grey));
    QCOMPARE(greenOf(grey), blueOf(grey));
    QVERIFY(std::abs(lstarFromArgb(grey) - 50) <= 0.5);
    // Hues outside 0 to 360 wrap round.
    QCOMPARE(hex(solveHct(-90, 40, 50)), hex(solveHct(270, 40, 50)));
    // 400 wraps to 40, just as -90 wraps to 270 in the line above.
    QCOMPARE(hex(solveHct(400, 40, 50)), hex(solveHct(40, 40, 50)));
}

void TestColorScheme::tonalPaletteTones_data()
{
    QTest::addColumn<double>("hue");
    QTest::addColumn<double>("chroma");
    QTest::addColumn<double>("tone");
    QTest::addColumn<uint>("expected");

    // The palette of pure blue at its own hue and chroma.
    const Hct blue(0xFF0000FF);
    // Tones 100 and 0 give white and black whatever the palette; the values in between are
    // references for the palette of pure blue.
    const std::vector<std::pair<int, Argb>> blueTones{
        {100, 0xFFFFFFFF}, {95, 0xFFF1EFFF}, {90, 0xFFE0E0FF}, {80, 0xFFBEC2FF},
        {70, 0xFF9DA3FF},  {60, 0xFF7C84FF}, {50, 0xFF5A64FF}, {40, 0xFF343DFF},
        {30, 0xFF0000EF},  {20, 0xFF0001AC}, {10, 0xFF00006E}, {0, 0xFF000000}};
    for (const auto &[tone, expected] : blueTones)
        QTest::addRow("blue %d", tone) << blue.hue() << blue.chroma() << double(tone) << expected;

    // The error palette every scheme shares.
    const std::vector<std::pair<int, Argb>> errorTones{{10, 0xFF410002}, {20, 0xFF690005},
                                                       {30, 0xFF93000A}, {40, 0xFFBA1A1A},
                                                       {80, 0xFFFFB4AB}, {90, 0xFFFFDAD6}};
    // Every row here uses hue 25 and chroma 84; tone 40 of this palette is FFBA1A1A, the light
    // scheme's error colour checked later.
    for (const auto &[tone, expected] : errorTones)
        QTest::addRow("error %d", tone) << 25.0 << 84.0 << double(tone) << expected;

    // The Material baseline seed is tone 40 of its own palette.
    const Hct baseline(0xFF6750A4);
    // Tone 40 at the seed's own hue and chroma must give the seed back exactly.
    QTest::newRow("baseline 40") << baseline.hue() << baseline.chroma() << 40.0 << 0xFF6750A4u;
}

void TestColorScheme::tonalPaletteTones()
{
    QFETCH(double, hue);
    QFETCH(double, chroma);
    QFETCH(double, tone);
    QFETCH(uint, expected);
    // The palette is built from hue and chroma alone, and each tone is requested from it
    // separately.
    QCOMPARE(hex(TonalPalette(hue, chroma).tone(tone)), hex(expected));
}

void TestColorScheme::tonalSpotOfTheMaterialBaselineSeed()
{
    // Tonal spot lowers the primary chroma to 36, so the baseline purple gives a softer primary.
    const ColorScheme light =
        schemeFromSeed(0xFF6750A4, SchemeVariant::tonalSpot, Brightness::light);
    // The primary is tone 40 of a palette with less chroma than the seed, so it differs from
    // FF6750A4 even though the seed is also tone 40.
    QCOMPARE(hex(light.primary), hex(0xFF65558F));
    QCOMPARE(hex(light.onPrimary), hex(0xFFFFFFFF));
    // The error roles ignore the seed and match the error palette's tones 40 and 90 from
    // tonalPaletteTones.
    QCOMPARE(hex(light.error), hex(0xFFBA1A1A));
    QCOMPARE(hex(light.errorContainer), hex(0xFFFFDAD6));
    QCOMPARE(light.brightness, Brightness::light);

    const ColorScheme dark = schemeFromSeed(0xFF6750A4, SchemeVariant::tonalSpot, Brightness::dark);
    QCOMPARE(hex(dark.error), hex(0xFFFFB4AB));
    QCOMPARE(hex(dark.onError), hex(0xFF690005));
    QCOMPARE(hex(dark.errorContainer), hex(0xFF93000A));
    // Each brightness's inversePrimary is the other brightness's primary: tone 80 in light, 40 in
    // dark.
    QCOMPARE(hex(dark.inversePrimary), hex(light.primary));
    QCOMPARE(hex(light.inversePrimary), hex(dark.primary));
    QCOMPARE(dark.brightness, Brightness::dark);
}

void TestColorScheme::rolesSitOnTheirTones_data()
{
    // Monochrome is left out because its primary is black or white (see monochromeHasNoChroma);
    // fidelity and content are left out because they take the container tone from the seed.
    QTest::addColumn<SchemeVariant>("variant");
    // These variants keep the standard tones: no role needs moving for contrast.
    for (SchemeVariant v :
         {SchemeVariant::tonalSpot, SchemeVariant::neutral, SchemeVariant::vibrant,
          SchemeVariant::expressive, SchemeVariant::rainbow, SchemeVariant::fruitSalad})
        QTest::newRow(enumName(v).c_str()) << v;
}

void TestColorScheme::rolesSitOnTheirTones()
{
    QFETCH(SchemeVariant, variant);
    // One role: a pointer to the ColorScheme member, plus its expected L* in the light scheme and
    // in the dark one.
    struct Expected
    {
        const char *name;
        Argb ColorScheme::*role;
        double light;
        double dark;
    };
    const std::vector<Expected> roles{
        {"primary", &ColorScheme::primary, 40, 80},
        {"onPrimary", &ColorScheme::onPrimary, 100, 20},
        {"primaryContainer", &ColorScheme::primaryContainer, 90, 30},
        {"onPrimaryContainer", &ColorScheme::onPrimaryContainer, 10, 90},
        {"secondary", &ColorScheme::secondary, 40, 80},
        {"onSecondary", &ColorScheme::onSecondary, 100, 20},
        {"secondaryContainer", &ColorScheme::secondaryContainer, 90, 30},
        {"onSecondaryContainer", &ColorScheme::onSecondaryContainer, 10, 90},
        {"tertiary", &ColorScheme::tertiary, 40, 80},
        {"onTertiary", &ColorScheme::onTertiary, 100, 20},
        {"tertiaryContainer", &ColorScheme::tertiaryContainer, 90, 30},
        {"onTertiaryContainer", &ColorScheme::onTertiaryContainer, 10, 90},
        {"error", &ColorScheme::error, 40, 80},
        {"onError", &ColorScheme::onError, 100, 20},
        {"errorContainer", &ColorScheme::errorContainer, 90, 30},
        {"onErrorContainer", &ColorScheme::onErrorContainer, 10, 90},
        {"surface", &ColorScheme::surface, 98, 6},
        {"onSurface", &ColorScheme::onSurface, 10, 90},
        {"surfaceDim", &ColorScheme::surfaceDim, 87, 6},
        {"surfaceBright", &ColorScheme::surfaceBright, 98, 24},
        {"surfaceContainerLowest", &ColorScheme::surfaceContainerLowest, 100, 4},
        {"surfaceContainerLow", &ColorScheme::surfaceContainerLow, 96, 10},
        {"surfaceContainer", &ColorScheme::surfaceContainer, 94, 12},
        {"surfaceContainerHigh", &ColorScheme::surfaceContainerHigh, 92, 17},
        {"surfaceContainerHighest", &ColorScheme::surfaceContainerHighest, 90, 22},
        {"surfaceVariant", &ColorScheme::surfaceVariant, 90, 30},
        {"onSurfaceVariant", &ColorScheme::onSurfaceVariant, 30, 80},
        {"outline", &ColorScheme::outline, 50, 60},
        {"outlineVariant", &ColorScheme::outlineVariant, 80, 30},
        {"shadow", &ColorScheme::shadow, 0, 0},
        {"scrim", &ColorScheme::scrim, 0, 0},
        {"inverseSurface", &ColorScheme::inverseSurface, 20, 90},
        {"inverseOnSurface", &ColorScheme::inverseOnSurface, 95, 20},
        {"inversePrimary", &ColorScheme::inversePrimary, 80, 40},
        {"surfaceTint", &ColorScheme::surfaceTint, 40, 80},
    };
    // Each of the 13 seeds, in both brightnesses, must put every role on the same tone, so the
    // tones cannot depend on the seed.
    for (Argb seed : kSeeds) {
        for (Brightness brightness : kBrightnesses) {
            const ColorScheme scheme = schemeFromSeed(seed, variant, brightness);
            for (const Expected &e : roles) {
                const double want = brightness == Brightness::dark ? e.dark : e.light;
                const Argb colour = scheme.*e.role;
                // Roles must be opaque; a role with alpha below 255 fails before its tone is read.
                QVERIFY2(alphaOf(colour) == 255, e.name);
                const double tone = lstarFromArgb(colour);
                // Tone here is the final colour's L*, which must be within 0.5 of the table's
                // value.
                QVERIFY2(std::abs(tone - want) <= 0.5,
                         qPrintable(describe(seed, variant, brightness) + " " + e.name + " " +
                                    hex(colour) + " tone " + QString::number(tone)));
            }
        }
    }
}

// Unlike the tone test, this runs over every variant, including fidelity, content and monochrome.
void TestColorScheme::textKeepsItsContrastInEveryScheme()
{
    // Text and icons reach 4.5:1 on the colour they are drawn on, whatever the seed; accents
    // reach 3:1 against the surface.
    for (Argb seed : kSeeds) {
        for (SchemeVariant variant : enumValues<SchemeVariant>()) {
            for (Brightness brightness : kBrightnesses) {
                const ColorScheme s = schemeFromSeed(seed, variant, brightness);
                // Each entry gives the foreground first, then the colour it is drawn on, then the
                // ratio it must reach.
                const std::vector<std::tuple<const char *, Argb, Argb, double>> pairs{
                    {"onPrimary", s.onPrimary, s.primary, 4.5},
                    {"onPrimaryContainer", s.onPrimaryContainer, s.primaryContainer, 4.5},
                    {"onSecondary", s.onSecondary, s.secondary, 4.5},
                    {"onSecondaryContainer", s.onSecondaryContainer, s.secondaryContainer, 4.5},
                    {"onTertiary", s.onTertiary, s.tertiary, 4.5},
                    {"onTertiaryContainer", s.onTertiaryContainer, s.tertiaryContainer, 4.5},
                    {"onError", s.onError, s.error, 4.5},
                    {"onErrorContainer", s.onErrorContainer, s.errorContainer, 4.5},
                    {"onSurface", s.onSurface, s.surface, 4.5},
                    {"onSurface high", s.onSurface, s.surfaceContainerHighest, 4.5},
                    {"onSurfaceVariant", s.onSurfaceVariant, s.surfaceContainerHighest, 4.5},
                    {"inverseOnSurface", s.inverseOnSurface, s.inverseSurface, 4.5},
                    {"primary", s.primary, s.surface, 3.0},
                    {"outline", s.outline, s.surface, 3.0},
                };
                for (const auto &[name, fore, back, minimum] : pairs) {
                    // contrast is symmetric in its arguments, so their order matters only for the
                    // label.
                    const double ratio = contrast(fore, back);
                    QVERIFY2(ratio >= minimum,
                             qPrintable(describe(seed, variant, brightness) + " " + name + " " +
                                        QString::number(ratio)));
                }
            }
        }
    }
}

void TestColorScheme::fidelityKeepsTheSeedAsPrimaryContainer_data()
{
    QTest::addColumn<SchemeVariant>("variant");
    QTest::newRow("fidelity") << SchemeVariant::fidelity;
    QTest::newRow("content") << SchemeVariant::content;
}

void TestColorScheme::fidelityKeepsTheSeedAsPrimaryContainer()
{
    QFETCH(SchemeVariant, variant);
    for (Argb seed : {0xFF6750A4u, 0xFF0000FFu, 0xFF00FF00u, 0xFF795548u, 0xFFD8C0C3u, 0xFFABD397u,
                      0xFF03A9F4u}) {
        const Hct source(seed);
        for (Brightness brightness : kBrightnesses) {
            const ColorScheme s = schemeFromSeed(seed, variant, brightness);
            const QString what = describe(seed, variant, brightness);
            // Exact equality: the seed itself, alpha included, becomes the primary container.
            QVERIFY2(s.primaryContainer == seed, qPrintable(what + " " + hex(s.primaryContainer)));
            const Hct primary(s.primary);
            // The primary keeps the seed's hue within 3 degrees, while its tone may move.
            QVERIFY2(differenceDegrees(primary.hue(), source.hue()) <= 3.0,
                     qPrintable(what + " hue " + QString::number(primary.hue())));
        }
    }
}

void TestColorScheme::containersLeaveTheMiddleTones()
{
    // Pure red is tone 53: as a container it would contrast poorly with both black and white
    // text, so it moves to 49 in the light scheme and 60 in the dark one.
    const ColorScheme light = schemeFromSeed(0xFFFF0000, SchemeVariant::content, Brightness::light);
    QVERIFY(std::abs(lstarFromArgb(light.primaryContainer) - 49) <= 0.5);
    const ColorScheme dark = schemeFromSeed(0xFFFF0000, SchemeVariant::content, Brightness::dark);
    QVERIFY(std::abs(lstarFromArgb(dark.primaryContainer) - 60) <= 0.5);
    // Moving the container's tone keeps red's hue within 3 degrees.
    QVERIFY(differenceDegrees(Hct(light.primaryContainer).hue(), Hct(0xFFFF0000).hue()) <= 3.0);
}

void TestColorScheme::containersStayTenTonesFromTheirAccents()
{
    // Where the container's tone comes from the seed (fidelity, content), the accent moves
    // away from it rather than the two blurring together.
    for (Argb seed : kSeeds) {
        for (SchemeVariant variant : enumValues<SchemeVariant>()) {
            for (Brightness brightness : kBrightnesses) {
                const ColorScheme s = schemeFromSeed(seed, variant, brightness);
                const std::vector<std::tuple<const char *, Argb, Argb>> pairs{
                    {"primary", s.primary, s.primaryContainer},
                    {"secondary", s.secondary, s.secondaryContainer},
                    {"tertiary", s.tertiary, s.tertiaryContainer},
                    {"error", s.error, s.errorContainer},
                };
                for (const auto &[name, accent, container] : pairs) {
                    const double apart = std::abs(lstarFromArgb(accent) - lstarFromArgb(container));
                    // At least 9 tones apart for every seed, variant and brightness, the error
                    // pair included.
                    QVERIFY2(apart >= 9.0, qPrintable(describe(seed, variant, brightness) + " " +
                                                      name + " " + QString::number(apart)));
                }
            }
        }
    }
    // The baseline purple is tone 40, the light primary's own tone: the primary steps down.
    const ColorScheme content =
        schemeFromSeed(0xFF6750A4, SchemeVariant::content, Brightness::light);
    // The seed, at tone 40, becomes the container, and the light primary would also be tone 40, so
    // the primary steps down ten tones to 30.
    QVERIFY(std::abs(lstarFromArgb(content.primary) - 30) <= 0.5);
}

void TestColorScheme::foregroundTone_data()
{
    QTest::addColumn<double>("background");
    QTest::addColumn<double>("ratio");
    QTest::addColumn<bool>("light");
    QTest::addColumn<double>("minimum"); // the contrast reached

    // Tone 20 with ratio 4.5: light text, above the background, reaching at least 4.5.
    QTest::newRow("dark background") << 20.0 << 4.5 << true << 4.5;
    QTest::newRow("light background") << 70.0 << 4.5 << false << 4.5;
    // Below 60 light text is preferred while it reaches the ratio...
    QTest::newRow("mid tone, light reaches") << 55.0 << 3.0 << true << 3.0;
    // ...and dark text is taken when only dark reaches it.
    QTest::newRow("mid tone, only dark reaches") << 55.0 << 4.5 << false << 4.5;
    // Neither reaches 7 on tone 50: the better one, black.
    QTest::newRow("neither reaches") << 50.0 << 7.0 << false << 4.6;
}

void TestColorScheme::foregroundTone()
{
    QFETCH(double, background);
    QFETCH(double, ratio);
    QFETCH(bool, light);
    QFETCH(double, minimum);
    const double tone = color::foregroundTone(background, ratio);
    // Light means the returned tone lies above the background's tone.
    QCOMPARE(tone > background, light);
    QVERIFY2(contrastRatioOfTones(tone, background) >= minimum, qPrintable(QString::number(tone)));
}

void TestColorScheme::monochromeHasNoChroma()
{
    for (Argb seed : kSeeds) {
        for (Brightness brightness : kBrightnesses) {
            const ColorScheme s = schemeFromSeed(seed, SchemeVariant::monochrome, brightness);
            for (Argb c : {s.primary, s.onPrimary, s.primaryContainer, s.secondary,
                           s.secondaryContainer, s.tertiary, s.tertiaryContainer, s.surface,
                           s.onSurface, s.surfaceVariant, s.outline, s.inverseSurface}) {
                // Equal red, green and blue make a pure grey with no hue.
                QVERIFY2(redOf(c) == greenOf(c) && greenOf(c) == blueOf(c),
                         qPrintable(describe(seed, SchemeVariant::monochrome, brightness) + " " +
                                    hex(c)));
            }
            // The monochrome primary sits at a tone extreme, white in dark and black in light,
            // whatever the seed.
            QCOMPARE(hex(s.primary), hex(brightness == Brightness::dark ? 0xFFFFFFFF : 0xFF000000));
            // Errors keep their red.
            QVERIFY(Hct(s.error).chroma() > 20);
        }
    }
}

void TestColorScheme::seedAlphaIsIgnored()
{
    for (SchemeVariant variant : enumValues<SchemeVariant>()) {
        // Alpha 0x33 instead of 0xFF gives the same scheme for every variant, so only the colour
        // channels drive it.
        QVERIFY(schemeFromSeed(0x336750A4, variant, Brightness::dark) ==
                schemeFromSeed(0xFF6750A4, variant, Brightness::dark));
    }
}

void TestColorScheme::temperatureComplementAndAnalogues()
{
    // Blue is among the coolest hues: its complement is warm, with the same chroma and tone
    // as far as the gamut allows.
    const Hct blue(0xFF0000FF);
    const TemperatureCache cache(blue);
    const Hct complement = cache.complement();
    // Relative temperature runs from cold to warm: blue scores below 0.2 and its complement above
    // 0.8.
    QVERIFY(cache.relativeTemperature(blue) < 0.2);
    QVERIFY(cache.relativeTemperature(complement) > 0.8);
    QVERIFY(std::abs(complement.tone() - blue.tone()) <= 0.5);
    // rawTemperature is a static function of a single colour; FFFF8000 must rate warmer than
    // FF0080FF.
    QVERIFY(TemperatureCache::rawTemperature(Hct(0xFFFF8000)) >
            TemperatureCache::rawTemperature(Hct(0xFF0080FF)));

    // Asked for 3 colours, it returns exactly 3, with the input in the middle and different
    // colours on either side.
    const std::vector<Hct> analogues = cache.analogousColors(3, 6);
    QCOMPARE(analogues.size(), std::size_t(3));
    QVERIFY(analogues[1] == blue);
    QVERIFY(!(analogues[0] == analogues[2]));

    // Black is black at every hue: no temperature range, and nothing divides by it.
    const TemperatureCache black{Hct(0xFF000000)};
    // A zero temperature range puts black at the midpoint 0.5.
    QCOMPARE(black.relativeTemperature(Hct(0xFF000000)), 0.5);
    // Asking for 5 analogues still gives 5, and the complement stays black.
    QCOMPARE(black.analogousColors(5, 12).size(), std::size_t(5));
    QCOMPARE(hex(black.complement().toArgb()), hex(0xFF000000));
}

void TestColorScheme::pureBlack()
{
    const ColorScheme dark = schemeFromSeed(0xFFD8C0C3, SchemeVariant::content, Brightness::dark);
    // With false, the scheme comes back equal to its input.
    QVERIFY(ColorSchemeExtension::toPureBlack(dark, false) == dark);

    const ColorScheme black = ColorSchemeExtension::toPureBlack(dark, true);
    QCOMPARE(hex(black.surface), hex(0xFF000000));
    // surfaceContainer becomes the darkened original, and the next line checks that it is darker
    // in L*.
    QCOMPARE(hex(black.surfaceContainer), hex(ColorExtension::darken(dark.surfaceContainer)));
    QVERIFY(lstarFromArgb(black.surfaceContainer) < lstarFromArgb(dark.surfaceContainer));
    // Nothing else changes.
    ColorScheme rest = black;
    // Putting the two changed roles back must give the original scheme exactly.
    rest.surface = dark.surface;
    rest.surfaceContainer = dark.surfaceContainer;
    QVERIFY(rest == dark);
}

QTEST_GUILESS_MAIN(TestColorScheme)
#include "tst_color_scheme.moc"
