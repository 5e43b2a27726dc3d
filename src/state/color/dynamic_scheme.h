#pragma once

#include <array>
#include <optional>

#include "model/enums.h"
#include "state/color/tonal_palette.h"

// A colour scheme generated from one source colour: the variant picks six tonal palettes, and
// each role takes a tone of one palette, adjusted so that it keeps its contrast against the
// role it sits on and its distance to the role it pairs with.

namespace ovra::color {

enum class Role
{
    primary,
    onPrimary,
    primaryContainer,
    onPrimaryContainer,
    inversePrimary,
    secondary,
    onSecondary,
    secondaryContainer,
    onSecondaryContainer,
    tertiary,
    onTertiary,
    tertiaryContainer,
    onTertiaryContainer,
    error,
    onError,
    errorContainer,
    onErrorContainer,
    surface,
    surfaceDim,
    surfaceBright,
    surfaceContainerLowest,
    surfaceContainerLow,
    surfaceContainer,
    surfaceContainerHigh,
    surfaceContainerHighest,
    onSurface,
    surfaceVariant,
    onSurfaceVariant,
    inverseSurface,
    inverseOnSurface,
    outline,
    outlineVariant,
    shadow,
    scrim,
    surfaceTint,
};
inline constexpr std::size_t kRoleCount = std::size_t(Role::surfaceTint) + 1;

class DynamicScheme
{
public:
    DynamicScheme(Argb source, SchemeVariant variant, bool isDark);

    const Hct &source() const { return m_source; }
    SchemeVariant variant() const { return m_variant; }
    bool isDark() const { return m_isDark; }

    const TonalPalette &primaryPalette() const { return m_primary; }
    const TonalPalette &secondaryPalette() const { return m_secondary; }
    const TonalPalette &tertiaryPalette() const { return m_tertiary; }
    const TonalPalette &neutralPalette() const { return m_neutral; }
    const TonalPalette &neutralVariantPalette() const { return m_neutralVariant; }
    const TonalPalette &errorPalette() const { return m_error; }

    // The tone a role takes after the contrast adjustments, and its colour.
    double tone(Role role) const;
    Argb argb(Role role) const;

private:
    Hct m_source;
    SchemeVariant m_variant;
    bool m_isDark;
    TonalPalette m_primary;
    TonalPalette m_secondary;
    TonalPalette m_tertiary;
    TonalPalette m_neutral;
    TonalPalette m_neutralVariant;
    TonalPalette m_error;
    mutable std::array<std::optional<double>, kRoleCount> m_tones;
};

// WCAG contrast ratio of two tones (1 to 21).
double contrastRatioOfTones(double a, double b);

// Tone of a colour with the given contrast against a tone, on the light or dark side
// respectively; -1 when there is none within 0 to 100.
double lighterTone(double tone, double ratio);
double darkerTone(double tone, double ratio);

// The tone for text or icons on a background tone that reaches the ratio, preferring light
// foregrounds on dark backgrounds; the better of the two when neither reaches it.
double foregroundTone(double backgroundTone, double ratio);

} // namespace ovra::color
