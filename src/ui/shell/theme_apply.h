#pragma once

#include <optional>

#include <QtGlobal>

#include "model/enums.h"

// Kept apart from the configuration headers: the view theme's colour type and the
// configuration's colour type share a name.

namespace ovra {

// Applies the application's theme from the resolved theme inputs; an animated change blends
// the colours from the old theme to the new one.
void applyViewTheme(std::optional<quint32> seedColor, SchemeVariant variant, ThemeMode mode,
                    bool pureBlack, double textScale, bool animated = false);

// Gives the theme the desktop's brightness, which the "system" theme mode follows.
void applySystemBrightness(bool dark, bool animated);

} // namespace ovra
