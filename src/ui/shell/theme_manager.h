#pragma once

#include <memory>
#include <optional>

#include <QObject>

#include "model/config_props.h"
#include "viewmodel/view_model_context.h"

namespace ovra {

class GlobalState;

// The factor text is scaled by: the setting's scale when it is on, else the platform's factor
// as read at start-up; kept within 0.8 to 1.4.
double textScaleFactor(const TextScale &setting, double platformFactor);

// The seed of the colour scheme: the chosen colour, else the platform's accent colour, else
// none (the theme's default).
std::optional<quint32> themeSeedOf(const ThemeProps &props, std::optional<quint32> accentColor);

// Keeps the application's theme (colours, theme mode, pure black, text scale) in step with the
// theme settings and the system brightness that the "system" mode follows.
class ThemeManager : public QObject
{
public:
    ThemeManager(const ViewModelContext &state, double platformFactor, std::optional<quint32> accentColor,
                 QObject *parent = nullptr);
    ~ThemeManager() override;

private:
    double m_platformFactor;
    std::optional<quint32> m_accent;
};

} // namespace ovra
