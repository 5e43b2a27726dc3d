#pragma once

#include "common/color_ext.h"
#include "common/enum_table.h"
#include "model/enums.h"

namespace ovra {

// Light or dark, of the platform or of a theme.
OVRA_ENUM(Brightness, light, dark)

// The named colours of a theme, as 0xAARRGGBB (always opaque); the view layer wraps them.
struct ColorScheme
{
    Brightness brightness = Brightness::light;
    Argb primary = 0;
    Argb onPrimary = 0;
    Argb primaryContainer = 0;
    Argb onPrimaryContainer = 0;
    Argb secondary = 0;
    Argb onSecondary = 0;
    Argb secondaryContainer = 0;
    Argb onSecondaryContainer = 0;
    Argb tertiary = 0;
    Argb onTertiary = 0;
    Argb tertiaryContainer = 0;
    Argb onTertiaryContainer = 0;
    Argb error = 0;
    Argb onError = 0;
    Argb errorContainer = 0;
    Argb onErrorContainer = 0;
    Argb surface = 0;
    Argb onSurface = 0;
    Argb surfaceDim = 0;
    Argb surfaceBright = 0;
    Argb surfaceContainerLowest = 0;
    Argb surfaceContainerLow = 0;
    Argb surfaceContainer = 0;
    Argb surfaceContainerHigh = 0;
    Argb surfaceContainerHighest = 0;
    Argb surfaceVariant = 0;
    Argb onSurfaceVariant = 0;
    Argb outline = 0;
    Argb outlineVariant = 0;
    Argb shadow = 0;
    Argb scrim = 0;
    Argb inverseSurface = 0;
    Argb inverseOnSurface = 0;
    Argb inversePrimary = 0;
    Argb surfaceTint = 0;

    friend bool operator==(const ColorScheme &, const ColorScheme &) = default;
};

// The whole scheme derived from one seed colour (its alpha is ignored) with the variant's
// palettes, for a light or a dark theme.
ColorScheme schemeFromSeed(Argb seed, SchemeVariant variant, Brightness brightness);

struct ColorSchemeExtension
{
    // For the dark theme's pure-black option: a black surface and a surface container one
    // step darker (HSL lightness - 0.05); off gives the scheme unchanged.
    static ColorScheme toPureBlack(const ColorScheme &scheme, bool pureBlack);
};

} // namespace ovra
