#pragma once

#include <cstdint>
#include <optional>

#include "model/enums.h"
#include "state/color/color_scheme.h"

// The colour scheme of the application's themes and of the theme page's previews.
//
// Kept apart from the configuration headers: common/color_ext.h and model/config_props.h both
// declare `ovra::Argb` with different types, so one file cannot include both. The stored primary
// colour is therefore taken as a plain 64-bit number.

namespace ovra {

// The system's colours captured at start-up: the source of its colour palette when it has one,
// and its accent colour.
struct SystemColors
{
    std::optional<Argb> paletteSource;
    Argb accentColor = 0xFF0078D4u;

    bool operator==(const SystemColors &) const = default;
};

// The primary colour the system palette gives for a brightness (tone 40 light, 80 dark of its
// primary palette); the accent colour when there is no palette.
Argb systemPrimaryColor(const SystemColors &system, Brightness brightness);

// The seed: `color` when given; else the stored primary colour unless `ignoreConfig`; else the
// system's primary colour for the brightness.
Argb colorSchemeSeed(Brightness brightness, const std::optional<Argb> &color, bool ignoreConfig,
                     const std::optional<std::int64_t> &storedPrimaryColor,
                     const SystemColors &system);

// The tonal scheme of that seed with the theme's scheme variant. Only the stored primary colour
// and the variant of the theme settings matter.
ColorScheme genColorScheme(Brightness brightness, const std::optional<Argb> &color,
                           bool ignoreConfig, const std::optional<std::int64_t> &storedPrimaryColor,
                           SchemeVariant variant, const SystemColors &system);

} // namespace ovra
