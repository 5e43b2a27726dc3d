/*
 * Turns resolved theme inputs into ui::ThemeSettings and applies them to the shared ui::theme().
 * The boolean flag picks an animated or an immediate change.
 */
#include "ui/shell/theme_apply.h"

#include "ui/widgets/theme.h"

namespace ovra {

void applyViewTheme(std::optional<quint32> seedColor, SchemeVariant variant, ThemeMode mode,
                    bool pureBlack, double textScale, bool animated)
{
    ui::ThemeSettings settings;
    // Without a seed, the settings keep their default-constructed seed colour.
    if (seedColor)
        settings.seedColor = *seedColor;
    settings.variant = variant;
    settings.mode = mode;
    settings.pureBlack = pureBlack;
    settings.textScale = textScale;
    ui::theme().apply(settings, animated ? ui::ThemeChange::animated : ui::ThemeChange::immediate);
}

void applySystemBrightness(bool dark, bool animated)
{
    ui::theme().setSystemBrightness(dark ? Brightness::dark : Brightness::light,
                                    animated ? ui::ThemeChange::animated
                                             : ui::ThemeChange::immediate);
}

} // namespace ovra
