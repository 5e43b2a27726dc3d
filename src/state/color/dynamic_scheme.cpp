/*
 * Derives a full set of colour roles from one source colour. The constructor builds six tonal
 * palettes whose hues and chromas depend on the variant; each role then gets a palette and a
 * contrast requirement from specOf and a starting tone from baseTone. DynamicScheme::tone resolves
 * the background first, raises contrast through foregroundTone where needed, solves container and
 * accent pairs together, and caches the result per role; argb looks that tone up in the role's
 * palette. The free contrast helpers work on L* tones through their Y luminances.
 */
#include "state/color/dynamic_scheme.h"

#include <algorithm>
#include <cmath>

#include "state/color/temperature_cache.h"

namespace ovra::color {

namespace {

// Dark yellow-greens read as bile; such a colour is lifted to a light tone.
bool isDisliked(const Hct &hct)
{
    // Each value is rounded before the test, so hue 89.6 counts as 90; hue 100, chroma 30, tone 40
    // is disliked, while the same colour at tone 65 is not.
    const double hue = std::round(hct.hue());
    return hue >= 90.0 && hue <= 111.0 && std::round(hct.chroma()) > 16.0 &&
           std::round(hct.tone()) < 65.0;
}

Hct fixIfDisliked(const Hct &hct)
{
    // Only the requested tone changes, to 70; hue and chroma are asked for again as they were.
    return isDisliked(hct) ? Hct::from(hct.hue(), hct.chroma(), 70.0) : hct;
}

// The hue rotated by the amount given for the hue range the source falls in.
double rotatedHue(double sourceHue, const std::array<double, 9> &hues,
                  const std::array<double, 9> &rotations)
{
    // Bounds are strict, so a hue lying exactly on a listed hue (such as 41), or at 0, is returned
    // unrotated. Example: hue 50 with the vibrant secondary table lies between 41 and 61 and
    // becomes 65.
    for (std::size_t i = 0; i + 1 < hues.size(); ++i) {
        if (hues[i] < sourceHue && sourceHue < hues[i + 1])
            return sanitizeDegrees(sourceHue + rotations[i]);
    }
    return sourceHue;
}

// From the tone, moves one step at a time towards darker (or lighter) tones until the
// palette's chroma is reached or stops growing.
double toneWithChroma(const TonalPalette &palette, double tone, bool byDecreasingTone)
{
    const double chroma = palette.chroma();
    double answer = tone;
    Hct closest = Hct::from(palette.hue(), chroma, tone);
    // Already at full chroma, so the starting tone is kept.
    if (closest.chroma() >= chroma)
        return answer;
    double peak = closest.chroma();
    while (closest.chroma() < chroma) {
        answer += byDecreasingTone ? -1.0 : 1.0;
        const Hct candidate = Hct::from(palette.hue(), chroma, answer);
        // Chroma fell below the best seen so far, so the peak lies behind.
        if (peak > candidate.chroma())
            break;
        // Within 0.4 of the palette's chroma is close enough.
        if (std::abs(candidate.chroma() - chroma) < 0.4)
            break;
        // closest only tracks the nearest chroma for the loop condition; the function returns the
        // last tone stepped to, not closest's tone.
        if (std::abs(candidate.chroma() - chroma) < std::abs(closest.chroma() - chroma))
            closest = candidate;
        peak = std::max(peak, candidate.chroma());
    }
    return answer;
}

bool prefersLightForeground(double tone)
{
    // Rounded, so 59.6 counts as 60 and prefers dark text.
    return std::round(tone) < 60.0;
}

bool isFidelity(const DynamicScheme &s)
{
    return s.variant() == SchemeVariant::fidelity || s.variant() == SchemeVariant::content;
}

bool isMonochrome(const DynamicScheme &s)
{
    return s.variant() == SchemeVariant::monochrome;
}

// Which of the scheme's six palettes a role takes its colour from; DynamicScheme::argb switches on
// it.
enum class Palette
{
    primary,
    secondary,
    tertiary,
    neutral,
    neutralVariant,
    error
};

// A container and the role drawn on the same surface beside it (primary and primary
// container): the container stays nearer to the surface's tone and the two stay this far
// apart.
struct TonePair
{
    Role nearer;
    Role farther;
    // Minimum tone gap, enforced in DynamicScheme::tone along the dark or light direction.
    double delta = 10.0;
};

struct RoleSpec
{
    Palette palette;
    bool isBackground = false;
    // The role this one is drawn on, and the contrast it keeps against it (WCAG ratio).
    std::optional<Role> background;
    // 1.0 asks for nothing, since contrastRatioOfTones never returns less than 1.
    double minContrast = 1.0;
    std::optional<TonePair> pair;
};

// The surface giving foregrounds the least contrast; measured against it, contrast holds on
// every surface.
Role highestSurface(const DynamicScheme &s)
{
    // In dark schemes surfaceBright (tone 24) is the lightest surface, and in light ones
    // surfaceDim (87) is the darkest, so each gives foregrounds the least contrast.
    return s.isDark() ? Role::surfaceBright : Role::surfaceDim;
}

RoleSpec specOf(Role role, const DynamicScheme &s)
{
    const Role top = highestSurface(s);
    // Accents and containers both measure against the highest surface and share one pair whose
    // nearer role is the container; accents need 4.5, containers nothing.
    const auto accent = [&](Palette p, Role container, Role main) {
        return RoleSpec{p, true, top, 4.5, TonePair{container, main}};
    };
    const auto container = [&](Palette p, Role container, Role main) {
        return RoleSpec{p, true, top, 1.0, TonePair{container, main}};
    };
    const auto on = [](Palette p, Role background) {
        return RoleSpec{p, false, background, 7.0, std::nullopt};
    };
    // Surfaces have no background, so their tones are base tones and end the recursion in
    // DynamicScheme::tone.
    const auto surface = [](Palette p) {
        return RoleSpec{p, true, std::nullopt, 1.0, std::nullopt};
    };

    switch (role) {
    case Role::primary:
        return accent(Palette::primary, Role::primaryContainer, Role::primary);
    case Role::onPrimary:
        return on(Palette::primary, Role::primary);
    case Role::primaryContainer:
        return container(Palette::primary, Role::primaryContainer, Role::primary);
    case Role::onPrimaryContainer:
        return on(Palette::primary, Role::primaryContainer);
    case Role::inversePrimary:
        // Measured against inverseSurface, which itself has no background and so stays at its base
        // tone.
        return {Palette::primary, false, Role::inverseSurface, 4.5, std::nullopt};
    case Role::secondary:
        return accent(Palette::secondary, Role::secondaryContainer, Role::secondary);
    case Role::onSecondary:
        return on(Palette::secondary, Role::secondary);
    case Role::secondaryContainer:
        return container(Palette::secondary, Role::secondaryContainer, Role::secondary);
    case Role::onSecondaryContainer:
        return on(Palette::secondary, Role::secondaryContainer);
    case Role::tertiary:
        return accent(Palette::tertiary, Role::tertiaryContainer, Role::tertiary);
    case Role::onTertiary:
        return on(Palette::tertiary, Role::tertiary);
    case Role::tertiaryContainer:
        return container(Palette::tertiary, Role::tertiaryContainer, Role::tertiary);
    case Role::onTertiaryContainer:
        return on(Palette::tertiary, Role::tertiaryContainer);
    case Role::error:
        return accent(Palette::error, Role::errorContainer, Role::error);
    case Role::onError:
        return on(Palette::error, Role::error);
    case Role::errorContainer:
        return container(Palette::error, Role::errorContainer, Role::error);
    case Role::onErrorContainer:
        return on(Palette::error, Role::errorContainer);
    case Role::surface:
    case Role::surfaceDim:
    case Role::surfaceBright:
    case Role::surfaceContainerLowest:
    case Role::surfaceContainerLow:
    case Role::surfaceContainer:
    case Role::surfaceContainerHigh:
    case Role::surfaceContainerHighest:
        return surface(Palette::neutral);
    case Role::onSurface:
        return on(Palette::neutral, top);
    case Role::surfaceVariant:
        return surface(Palette::neutralVariant);
    case Role::onSurfaceVariant:
        return {Palette::neutralVariant, false, top, 4.5, std::nullopt};
    case Role::inverseSurface:
        return {Palette::neutral, false, std::nullopt, 1.0, std::nullopt};
    case Role::inverseOnSurface:
        return on(Palette::neutral, Role::inverseSurface);
    case Role::outline:
        return {Palette::neutralVariant, false, top, 3.0, std::nullopt};
    case Role::outlineVariant:
        return {Palette::neutralVariant, false, top, 1.0, std::nullopt};
    case Role::shadow:
    case Role::scrim:
        return {Palette::neutral, false, std::nullopt, 1.0, std::nullopt};
    case Role::surfaceTint:
        // Uses the primary palette at primary's base tones, but with no contrast requirement or
        // pair.
        return surface(Palette::primary);
    }
    // Reached only for a value outside the listed roles.
    return surface(Palette::neutral);
}

// The tone a role asks for before any contrast adjustment.
double baseTone(Role role, const DynamicScheme &s)
{
    const bool dark = s.isDark();
    const bool mono = isMonochrome(s);
    const bool fidelity = isFidelity(s);
    // The first argument is for dark schemes, the second for light ones.
    const auto pick = [dark](double darkTone, double lightTone) {
        return dark ? darkTone : lightTone;
    };

    switch (role) {
    case Role::primary:
        return mono ? pick(100, 0) : pick(80, 40);
    case Role::onPrimary:
        return mono ? pick(10, 90) : pick(20, 100);
    case Role::primaryContainer:
        // Fidelity keeps the source colour itself as the container.
        if (fidelity)
            return s.source().tone();
        return mono ? pick(85, 25) : pick(30, 90);
    case Role::onPrimaryContainer:
        if (fidelity)
            return foregroundTone(baseTone(Role::primaryContainer, s), 4.5);
        return mono ? pick(0, 100) : pick(90, 10);
    case Role::inversePrimary:
        return pick(40, 80);
    case Role::secondary:
        return pick(80, 40);
    case Role::onSecondary:
        return mono ? pick(10, 100) : pick(20, 100);
    case Role::secondaryContainer:
        if (mono)
            return pick(30, 85);
        if (!fidelity)
            return pick(30, 90);
        // Light schemes walk down from 90 and dark ones up from 30, both towards the middle tones.
        return toneWithChroma(s.secondaryPalette(), pick(30, 90), !dark);
    case Role::onSecondaryContainer:
        if (mono || !fidelity)
            return pick(90, 10);
        return foregroundTone(baseTone(Role::secondaryContainer, s), 4.5);
    case Role::tertiary:
        return mono ? pick(90, 25) : pick(80, 40);
    case Role::onTertiary:
        return mono ? pick(10, 90) : pick(20, 100);
    case Role::tertiaryContainer:
        if (mono)
            return pick(60, 49);
        if (!fidelity)
            return pick(30, 90);
        // The tertiary palette at the source's tone, lifted to 70 if that colour is disliked.
        return fixIfDisliked(s.tertiaryPalette().hct(s.source().tone())).tone();
    case Role::onTertiaryContainer:
        if (mono)
            return pick(0, 100);
        if (!fidelity)
            return pick(90, 10);
        return foregroundTone(baseTone(Role::tertiaryContainer, s), 4.5);
    case Role::error:
        return pick(80, 40);
    case Role::onError:
        return pick(20, 100);
    case Role::errorContainer:
        return pick(30, 90);
    case Role::onErrorContainer:
        return pick(90, 10);
    case Role::surface:
        return pick(6, 98);
    case Role::surfaceDim:
        return pick(6, 87);
    case Role::surfaceBright:
        return pick(24, 98);
    case Role::surfaceContainerLowest:
        return pick(4, 100);
    case Role::surfaceContainerLow:
        return pick(10, 96);
    case Role::surfaceContainer:
        return pick(12, 94);
    case Role::surfaceContainerHigh:
        return pick(17, 92);
    case Role::surfaceContainerHighest:
        return pick(22, 90);
    case Role::onSurface:
        return pick(90, 10);
    case Role::surfaceVariant:
        return pick(30, 90);
    case Role::onSurfaceVariant:
        return pick(80, 30);
    case Role::inverseSurface:
        return pick(90, 20);
    case Role::inverseOnSurface:
        return pick(20, 95);
    case Role::outline:
        return pick(60, 50);
    case Role::outlineVariant:
        return pick(30, 80);
    case Role::shadow:
    case Role::scrim:
        return 0;
    case Role::surfaceTint:
        return pick(80, 40);
    }
    return 0;
}

} // namespace

double contrastRatioOfTones(double a, double b)
{
    // Tones are clamped first, so values outside 0 to 100 count as black or white.
    const double ya = yFromLstar(std::clamp(a, 0.0, 100.0));
    const double yb = yFromLstar(std::clamp(b, 0.0, 100.0));
    // The offset 5 on this 0 to 100 scale is WCAG's 0.05, and the order of the arguments does not
    // matter. Example: tones 100 and 0 give (100 + 5) / (0 + 5) = 21.
    return (std::max(ya, yb) + 5.0) / (std::min(ya, yb) + 5.0);
}

namespace {

// The ratio of the luminances found may miss the wanted one by this much through rounding.
constexpr double kRatioEpsilon = 0.04;
// Moving the tone this much further keeps the ratio after the colour is rounded to 8 bits.
constexpr double kToneMargin = 0.4;

} // namespace

double lighterTone(double tone, double ratio)
{
    // -1 means no tone qualifies; foregroundTone turns it into white.
    if (tone < 0.0 || tone > 100.0)
        return -1.0;
    const double darkY = yFromLstar(tone);
    // Solves (lightY + 5) / (darkY + 5) = ratio for lightY. Example: tone 50 has Y ≈ 18.42, and
    // ratio 4.5 needs lightY ≈ 100.4, above white, so this returns -1.
    const double lightY = ratio * (darkY + 5.0) - 5.0;
    if (lightY < 0.0 || lightY > 100.0)
        return -1.0;
    const double real = (lightY + 5.0) / (darkY + 5.0);
    // Recomputes the ratio to reject a result that floating-point error left short by more than
    // kRatioEpsilon.
    if (real < ratio && std::abs(real - ratio) > kRatioEpsilon)
        return -1.0;
    // The margin moves the tone a little further from the background; it can push 99.8 past 100,
    // which also gives -1.
    const double answer = lstarFromY(lightY) + kToneMargin;
    return (answer < 0.0 || answer > 100.0) ? -1.0 : answer;
}

double darkerTone(double tone, double ratio)
{
    if (tone < 0.0 || tone > 100.0)
        return -1.0;
    const double lightY = yFromLstar(tone);
    // Example: tone 50 (Y ≈ 18.42) at ratio 4.5 gives darkY ≈ 0.204 and L* ≈ 1.84, so the answer
    // is about 1.44.
    const double darkY = (lightY + 5.0) / ratio - 5.0;
    if (darkY < 0.0 || darkY > 100.0)
        return -1.0;
    const double real = (lightY + 5.0) / (darkY + 5.0);
    if (real < ratio && std::abs(real - ratio) > kRatioEpsilon)
        return -1.0;
    const double answer = lstarFromY(darkY) - kToneMargin;
    return (answer < 0.0 || answer > 100.0) ? -1.0 : answer;
}

double foregroundTone(double backgroundTone, double ratio)
{
    // An unreachable side falls back to pure white or black, the best contrast that side can
    // offer.
    const double lighter = [&] {
        const double t = lighterTone(backgroundTone, ratio);
        return t < 0 ? 100.0 : t;
    }();
    const double darker = [&] {
        const double t = darkerTone(backgroundTone, ratio);
        return t < 0 ? 0.0 : t;
    }();
    const double lighterRatio = contrastRatioOfTones(lighter, backgroundTone);
    const double darkerRatio = contrastRatioOfTones(darker, backgroundTone);
    // Below tone 60 light text is favoured: it wins if it meets the ratio, beats dark text, or
    // both miss by less than 0.1. Example: background 50 at 4.5 gives white about 4.48 and tone
    // 1.44 about 4.54, so the darker tone is chosen.
    if (prefersLightForeground(backgroundTone)) {
        const bool negligible = std::abs(lighterRatio - darkerRatio) < 0.1 &&
                                lighterRatio < ratio && darkerRatio < ratio;
        return (lighterRatio >= ratio || lighterRatio >= darkerRatio || negligible) ? lighter
                                                                                    : darker;
    }
    // Otherwise dark text wins unless it both misses the ratio and loses to light text.
    return (darkerRatio >= ratio || darkerRatio >= lighterRatio) ? darker : lighter;
}

DynamicScheme::DynamicScheme(Argb source, SchemeVariant variant, bool isDark)
    : m_source(source)
    , m_variant(variant)
    , m_isDark(isDark)
    , m_error(25.0, 84.0)
{
    const double hue = m_source.hue();
    const double chroma = m_source.chroma();
    // Hues are wrapped, so offsets such as +240 or -50 stay within 0 to 360.
    const auto at = [](double h, double c) { return TonalPalette(sanitizeDegrees(h), c); };

    switch (variant) {
    case SchemeVariant::tonalSpot:
        m_primary = at(hue, 36.0);
        m_secondary = at(hue, 16.0);
        m_tertiary = at(hue + 60.0, 24.0);
        m_neutral = at(hue, 6.0);
        m_neutralVariant = at(hue, 8.0);
        break;
    case SchemeVariant::neutral:
        m_primary = at(hue, 12.0);
        m_secondary = at(hue, 8.0);
        m_tertiary = at(hue + 60.0, 16.0);
        m_neutral = at(hue, 2.0);
        m_neutralVariant = at(hue, 2.0);
        break;
    case SchemeVariant::vibrant: {
        static constexpr std::array<double, 9> hues{0, 41, 61, 101, 131, 181, 251, 301, 360};
        static constexpr std::array<double, 9> secondary{18, 15, 10, 12, 15, 18, 15, 12, 12};
        static constexpr std::array<double, 9> tertiary{35, 30, 20, 25, 30, 35, 30, 25, 25};
        m_primary = at(hue, 200.0);
        m_secondary = at(rotatedHue(hue, hues, secondary), 24.0);
        m_tertiary = at(rotatedHue(hue, hues, tertiary), 32.0);
        m_neutral = at(hue, 10.0);
        m_neutralVariant = at(hue, 12.0);
        break;
    }
    case SchemeVariant::expressive: {
        static constexpr std::array<double, 9> hues{0, 21, 51, 121, 151, 191, 271, 321, 360};
        static constexpr std::array<double, 9> secondary{45, 95, 45, 20, 45, 90, 45, 45, 45};
        static constexpr std::array<double, 9> tertiary{120, 120, 20, 45, 20, 15, 20, 120, 120};
        m_primary = at(hue + 240.0, 40.0);
        m_secondary = at(rotatedHue(hue, hues, secondary), 24.0);
        m_tertiary = at(rotatedHue(hue, hues, tertiary), 32.0);
        m_neutral = at(hue + 15.0, 8.0);
        m_neutralVariant = at(hue + 15.0, 12.0);
        break;
    }
    case SchemeVariant::fidelity:
    case SchemeVariant::content: {
        m_primary = at(hue, chroma);
        // Example: chroma 48 gives max(16, 24) = 24; chroma 80 gives max(48, 40) = 48.
        m_secondary = at(hue, std::max(chroma - 32.0, chroma * 0.5));
        const TemperatureCache temperatures(m_source);
        // Fidelity takes the temperature cache's complement, and content takes the third of its
        // analogous colours; either is lifted if disliked before its palette is built.
        const Hct third = variant == SchemeVariant::fidelity
                              ? temperatures.complement()
                              : temperatures.analogousColors(3, 6)[2];
        m_tertiary = TonalPalette::fromHct(fixIfDisliked(third));
        // Example: chroma 48 gives neutral chroma 6 and neutral-variant chroma 10.
        m_neutral = at(hue, chroma / 8.0);
        m_neutralVariant = at(hue, chroma / 8.0 + 4.0);
        break;
    }
    case SchemeVariant::monochrome:
        // Every palette except error is the source hue at chroma 0, so only error keeps any
        // colour.
        m_primary = m_secondary = m_tertiary = m_neutral = m_neutralVariant = at(hue, 0.0);
        break;
    case SchemeVariant::rainbow:
        m_primary = at(hue, 48.0);
        m_secondary = at(hue, 16.0);
        m_tertiary = at(hue + 60.0, 24.0);
        m_neutral = at(hue, 0.0);
        m_neutralVariant = at(hue, 0.0);
        break;
    case SchemeVariant::fruitSalad:
        m_primary = at(hue - 50.0, 48.0);
        m_secondary = at(hue - 50.0, 36.0);
        m_tertiary = at(hue, 36.0);
        m_neutral = at(hue, 10.0);
        m_neutralVariant = at(hue, 16.0);
        break;
    }
}

double DynamicScheme::tone(Role role) const
{
    // One cache slot per role, indexed by the enumerator's value, filled on first request and
    // returned from then on.
    auto &cached = m_tones[std::size_t(role)];
    if (cached)
        return *cached;

    const RoleSpec spec = specOf(role, *this);
    double answer = 0;
    if (spec.pair) {
        // Both roles of a pair are solved together from the surface they sit on.
        const RoleSpec nearSpec = specOf(spec.pair->nearer, *this);
        const RoleSpec farSpec = specOf(spec.pair->farther, *this);
        const double delta = spec.pair->delta;
        // The surface is resolved first, through the same cache; since it has no background, the
        // recursion ends there.
        const double bgTone = tone(*spec.background);
        // Dark schemes place the farther role lighter than the container, and light schemes place
        // it darker.
        const double direction = m_isDark ? 1.0 : -1.0;

        // A role keeps its base tone if that already meets its ratio against the surface;
        // otherwise it takes foregroundTone's answer.
        const auto reaching = [&](Role r, double ratio) {
            const double initial = baseTone(r, *this);
            return contrastRatioOfTones(bgTone, initial) >= ratio ? initial
                                                                  : foregroundTone(bgTone, ratio);
        };
        double nTone = reaching(spec.pair->nearer, nearSpec.minContrast);
        double fTone = reaching(spec.pair->farther, farSpec.minContrast);

        // If the two are too close or on the wrong side, the farther tone is pushed delta away; if
        // clamping at 0 or 100 still leaves it short, the nearer tone is pulled back instead.
        // Example, light scheme: surfaceDim 87, primaryContainer 90 and primary 40 (ratio about
        // 4.6) are 50 apart, so nothing moves.
        if ((fTone - nTone) * direction < delta) {
            fTone = std::clamp(nTone + delta * direction, 0.0, 100.0);
            if ((fTone - nTone) * direction < delta)
                nTone = std::clamp(fTone - delta * direction, 0.0, 100.0);
        }
        // Tones 50 to 59 contrast poorly with both black and white text.
        if (nTone >= 50.0 && nTone < 60.0) {
            // The nearer tone leaves the band away from the surface, and the farther one stays at
            // least delta beyond it.
            nTone = direction > 0 ? 60.0 : 49.0;
            fTone = direction > 0 ? std::max(fTone, nTone + delta * direction)
                                  : std::min(fTone, nTone + delta * direction);
        } else if (fTone >= 50.0 && fTone < 60.0) {
            // Only the farther tone moves: to 60 in dark schemes, 49 in light ones.
            fTone = direction > 0 ? 60.0 : 49.0;
        }
        // Both roles of the pair run this same computation, so their results match, though only
        // the requested role is cached.
        answer = role == spec.pair->nearer ? nTone : fTone;
    } else {
        answer = baseTone(role, *this);
        if (spec.background) {
            const double bgTone = tone(*spec.background);
            if (contrastRatioOfTones(bgTone, answer) < spec.minContrast)
                answer = foregroundTone(bgTone, spec.minContrast);
            if (spec.isBackground && answer >= 50.0 && answer < 60.0)
                answer = contrastRatioOfTones(49.0, bgTone) >= spec.minContrast ? 49.0 : 60.0;
        }
    }
    cached = answer;
    return answer;
}

Argb DynamicScheme::argb(Role role) const
{
    const double t = tone(role);
    // The palette's colour at the resolved tone.
    switch (specOf(role, *this).palette) {
    case Palette::primary:
        return m_primary.tone(t);
    case Palette::secondary:
        return m_secondary.tone(t);
    case Palette::tertiary:
        return m_tertiary.tone(t);
    case Palette::neutral:
        return m_neutral.tone(t);
    case Palette::neutralVariant:
        return m_neutralVariant.tone(t);
    case Palette::error:
        return m_error.tone(t);
    }
    // Reached only for a value outside the Palette enumerators.
    return 0xFF000000u;
}

} // namespace ovra::color
