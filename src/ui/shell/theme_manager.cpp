/*
 * Keeps the view theme in step with the global state. textScaleFactor and themeSeedOf resolve the
 * settings' inputs, and ThemeManager listens to the brightness and theme-setting notifiers,
 * reapplying the theme on each change.
 */
#include "ui/shell/theme_manager.h"

#include <algorithm>
#include <cmath>

#include "app/global_state.h"
#include "state/notifiers.h"
#include "ui/shell/theme_apply.h"

namespace ovra {

double textScaleFactor(const TextScale &setting, double platformFactor)
{
    // The manual scale is used when enabled, otherwise the platform factor. A non-finite value
    // becomes 1.0, and the result is clamped: a manual 2.0 gives 1.4, a platform 0.5 gives 0.8.
    double factor = setting.enable ? setting.scale : platformFactor;
    if (!std::isfinite(factor))
        factor = 1.0;
    return std::clamp(factor, 0.8, 1.4);
}

std::optional<quint32> themeSeedOf(const ThemeProps &props, std::optional<quint32> accentColor)
{
    // A primary colour in the settings overrides the desktop accent.
    if (props.primaryColor)
        return quint32(*props.primaryColor);
    return accentColor;
}

ThemeManager::ThemeManager(const ViewModelContext &state, double platformFactor,
                           std::optional<quint32> accentColor, QObject *parent)
    : QObject(parent)
    , m_platformFactor(platformFactor)
    , m_accent(accentColor)
{
    // Before the settings, so the first theme is built with the desktop's brightness.
    listen(
        state.notifiers.runtime.systemBrightness,
        [](const std::optional<PlatformBrightness> &prev, const PlatformBrightness &next) {
            // The change animates only when a previous value exists, so the first brightness is
            // applied at once.
            applySystemBrightness(next == PlatformBrightness::dark, prev.has_value());
        },
        true, this);
    listen(
        state.notifiers.settings.themeSetting,
        [this](const std::optional<ThemeProps> &prev, const ThemeProps &next) {
            // The first theme is there at once; later changes blend into view.
            applyViewTheme(themeSeedOf(next, m_accent), next.schemeVariant, next.themeMode,
                           next.pureBlack, textScaleFactor(next.textScale, m_platformFactor),
                           prev.has_value());
        },
        true, this);
}

ThemeManager::~ThemeManager() = default;

} // namespace ovra
