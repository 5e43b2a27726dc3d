/*
 * Chooses the seed colour of a colour scheme and builds the scheme from it. An explicit colour
 * wins, then the stored primary colour, then a primary derived from the system palette or, failing
 * that, the accent colour.
 */
#include "state/derived_theme.h"

#include <algorithm>

#include "state/color/hct.h"
#include "state/color/tonal_palette.h"

namespace ovra {

Argb systemPrimaryColor(const SystemColors &system, Brightness brightness)
{
    // With no palette source, the accent colour is used as is, whatever the brightness.
    if (!system.paletteSource)
        return system.accentColor;
    // A core palette's primary keeps the source hue with at least chroma 48.
    const color::Hct source(*system.paletteSource);
    const color::TonalPalette primary(source.hue(), std::max(48.0, source.chroma()));
    return primary.tone(brightness == Brightness::dark ? 80 : 40);
}

Argb colorSchemeSeed(Brightness brightness, const std::optional<Argb> &color, bool ignoreConfig,
                     const std::optional<std::int64_t> &storedPrimaryColor,
                     const SystemColors &system)
{
    if (color)
        return *color;
    // The stored value is 64-bit and only its low 32 bits are kept, so -1 becomes 0xFFFFFFFF.
    if (!ignoreConfig && storedPrimaryColor)
        return Argb(quint64(*storedPrimaryColor) & 0xFFFFFFFFu);
    return systemPrimaryColor(system, brightness);
}

ColorScheme genColorScheme(Brightness brightness, const std::optional<Argb> &color,
                           bool ignoreConfig, const std::optional<std::int64_t> &storedPrimaryColor,
                           SchemeVariant variant, const SystemColors &system)
{
    return schemeFromSeed(
        colorSchemeSeed(brightness, color, ignoreConfig, storedPrimaryColor, system), variant,
        brightness);
}

} // namespace ovra
