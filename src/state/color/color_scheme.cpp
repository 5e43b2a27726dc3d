/*
 * Builds the flat ColorScheme the view layer reads by asking one DynamicScheme for the ARGB of
 * every role, and derives a pure-black variant of a finished scheme. The DynamicScheme caches each
 * role's tone as it resolves it, so the order of the lookups below does not change the result.
 */
#include "state/color/color_scheme.h"

#include "state/color/dynamic_scheme.h"

namespace ovra {

ColorScheme schemeFromSeed(Argb seed, SchemeVariant variant, Brightness brightness)
{
    using color::Role;
    // The dark flag is true only for Brightness::dark; the brightness is also copied into the
    // result unchanged.
    const color::DynamicScheme s(seed, variant, brightness == Brightness::dark);
    ColorScheme c;
    c.brightness = brightness;
    c.primary = s.argb(Role::primary);
    c.onPrimary = s.argb(Role::onPrimary);
    c.primaryContainer = s.argb(Role::primaryContainer);
    c.onPrimaryContainer = s.argb(Role::onPrimaryContainer);
    c.secondary = s.argb(Role::secondary);
    c.onSecondary = s.argb(Role::onSecondary);
    c.secondaryContainer = s.argb(Role::secondaryContainer);
    c.onSecondaryContainer = s.argb(Role::onSecondaryContainer);
    c.tertiary = s.argb(Role::tertiary);
    c.onTertiary = s.argb(Role::onTertiary);
    c.tertiaryContainer = s.argb(Role::tertiaryContainer);
    c.onTertiaryContainer = s.argb(Role::onTertiaryContainer);
    c.error = s.argb(Role::error);
    c.onError = s.argb(Role::onError);
    c.errorContainer = s.argb(Role::errorContainer);
    c.onErrorContainer = s.argb(Role::onErrorContainer);
    c.surface = s.argb(Role::surface);
    c.onSurface = s.argb(Role::onSurface);
    c.surfaceDim = s.argb(Role::surfaceDim);
    c.surfaceBright = s.argb(Role::surfaceBright);
    c.surfaceContainerLowest = s.argb(Role::surfaceContainerLowest);
    c.surfaceContainerLow = s.argb(Role::surfaceContainerLow);
    c.surfaceContainer = s.argb(Role::surfaceContainer);
    c.surfaceContainerHigh = s.argb(Role::surfaceContainerHigh);
    c.surfaceContainerHighest = s.argb(Role::surfaceContainerHighest);
    c.surfaceVariant = s.argb(Role::surfaceVariant);
    c.onSurfaceVariant = s.argb(Role::onSurfaceVariant);
    c.outline = s.argb(Role::outline);
    c.outlineVariant = s.argb(Role::outlineVariant);
    c.shadow = s.argb(Role::shadow);
    c.scrim = s.argb(Role::scrim);
    c.inverseSurface = s.argb(Role::inverseSurface);
    c.inverseOnSurface = s.argb(Role::inverseOnSurface);
    c.inversePrimary = s.argb(Role::inversePrimary);
    c.surfaceTint = s.argb(Role::surfaceTint);
    return c;
}

ColorScheme ColorSchemeExtension::toPureBlack(const ColorScheme &scheme, bool pureBlack)
{
    // Off returns a copy of the scheme as given.
    if (!pureBlack)
        return scheme;
    // Only surface and surfaceContainer change; every other field, including the brightness and
    // the other surface levels, is copied as is, and nothing here checks that the scheme is dark.
    ColorScheme black = scheme;
    // Opaque black: alpha 0xFF with red, green and blue at 0.
    black.surface = 0xFF000000u;
    black.surfaceContainer = ColorExtension::darken(scheme.surfaceContainer);
    return black;
}

} // namespace ovra
