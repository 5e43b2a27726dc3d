#pragma once

#include <QColor>
#include <QEasingCurve>
#include <QFont>
#include <QObject>
#include <QPalette>
#include <QStringList>
#include <QVariantAnimation>

#include "state/color/color_scheme.h"

class QWidget;

// The application's theme: the colour scheme generated from the seed colour, the theme mode,
// pure black and the text scale, turned into the application palette and fonts. Widgets that
// paint themselves read their colours and text styles here and repaint on `changed()`.

namespace ovra::ui {

// What the theme is made from; the shell fills it from the theme settings.
struct ThemeSettings
{
    Argb seedColor = 0xFFD8C0C3u;
    SchemeVariant variant = SchemeVariant::content;
    ThemeMode mode = ThemeMode::dark;
    // Only the dark theme turns black.
    bool pureBlack = false;
    // The effective text scale factor; kept within 0.8 to 1.4.
    double textScale = 1.0;

    bool operator==(const ThemeSettings &) const = default;
};

// Every role of the scheme as a ready colour.
#define OVRA_SCHEME_ROLES(X)                                                                       \
    X(primary)                                                                                     \
    X(onPrimary) X(primaryContainer) X(onPrimaryContainer) X(secondary) X(onSecondary)             \
        X(secondaryContainer) X(onSecondaryContainer) X(tertiary) X(onTertiary)                    \
            X(tertiaryContainer) X(onTertiaryContainer) X(error) X(onError) X(errorContainer)      \
                X(onErrorContainer) X(surface) X(onSurface) X(surfaceDim) X(surfaceBright)         \
                    X(surfaceContainerLowest) X(surfaceContainerLow) X(surfaceContainer)           \
                        X(surfaceContainerHigh) X(surfaceContainerHighest) X(surfaceVariant)       \
                            X(onSurfaceVariant) X(outline) X(outlineVariant) X(shadow) X(scrim)    \
                                X(inverseSurface) X(inverseOnSurface) X(inversePrimary)            \
                                    X(surfaceTint)

struct SchemeColors
{
#define OVRA_SCHEME_COLOR_MEMBER(name) QColor name;
    OVRA_SCHEME_ROLES(OVRA_SCHEME_COLOR_MEMBER)
#undef OVRA_SCHEME_COLOR_MEMBER

    static SchemeColors from(const ColorScheme &scheme);
    // Every role blended channel by channel: t = 0 gives a, 1 gives b.
    static SchemeColors lerp(const SchemeColors &a, const SchemeColors &b, double t);
};

// A colour blended channel by channel (alpha included).
QColor lerpColor(const QColor &a, const QColor &b, double t);

// How a theme change reaches the screen.
enum class ThemeChange
{
    immediate,
    // The colours blend from the old theme to the new one over a short animation.
    animated,
};

// The animation curves of the components, as cubic Bézier easing curves from (0, 0) to (1, 1).
namespace curves {
QEasingCurve cubic(double x1, double y1, double x2, double y2);
QEasingCurve linear();
QEasingCurve ease();               // (0.25, 0.1) (0.25, 1.0)
QEasingCurve easeIn();             // (0.42, 0.0) (1.0, 1.0)
QEasingCurve easeInOut();          // (0.42, 0.0) (0.58, 1.0)
QEasingCurve easeOut();            // (0.0, 0.0) (0.58, 1.0)
QEasingCurve easeOutBack();        // (0.175, 0.885) (0.32, 1.275), overshoots
QEasingCurve fastOutSlowIn();      // the legacy standard curve (0.4, 0.0) (0.2, 1.0)
QEasingCurve standardDecelerate(); // (0.0, 0.0) (0.0, 1.0)
// The flipped form of a curve: 1 - f(1 - t).
double flipped(const QEasingCurve &curve, double t);
} // namespace curves

// A colour with its alpha replaced (the lighter shades use 15, 38, 77, 97, 153 or 204).
QColor withAlpha(QColor color, int alpha);
QColor toQColor(Argb argb);

// The type scale of the theme.
enum class TextRole
{
    displayLarge,
    displayMedium,
    displaySmall,
    headlineLarge,
    headlineMedium,
    headlineSmall,
    titleLarge,
    titleMedium,
    titleSmall,
    bodyLarge,
    bodyMedium,
    bodySmall,
    labelLarge,
    labelMedium,
    labelSmall,
};

// The role of a colour in the scheme, e.g. &SchemeColors::onSurfaceVariant.
using SchemeRole = QColor SchemeColors::*;

// A colour that is either a role of the scheme, read anew at each use so that it follows theme
// changes, or a fixed colour.
class ThemeColor
{
public:
    ThemeColor(SchemeRole role)
        : m_role(role)
    {}
    ThemeColor(const QColor &color)
        : m_color(color)
    {}

    SchemeRole role() const { return m_role; }
    // The role's colour in the application theme now, or the fixed colour.
    QColor resolve() const;

private:
    SchemeRole m_role = nullptr;
    QColor m_color;
};

// A text style: the font (pixel size already scaled by the text scale), its colour and the
// line height in pixels. The colour names a role of the scheme (the theme's styles start on
// onSurface), so a widget styled with it follows every later theme change; a style given a
// plain colour keeps that colour.
struct TextStyle
{
    QFont font;
    QColor color;
    double lineHeight = 0;
    // None: `color` is fixed.
    SchemeRole role = nullptr;
    // The alpha the role's colour is shown at.
    int alpha = 255;

    TextStyle withColor(const QColor &c) const;
    TextStyle withColor(SchemeRole r) const;
    TextStyle withPixelSize(double size) const;
    // Font size plus n pixels.
    TextStyle adjustSize(int n) const;
    TextStyle toSoftBold() const; // weight 500
    TextStyle toBold() const;     // weight 700
    TextStyle toLight() const;    // colour at alpha 204
    TextStyle toLighter() const;  // colour at alpha 153

    // The colour for a widget now: the role in the scheme the widget paints with (see
    // schemeColorsOf), or the fixed colour.
    QColor colorFor(const QWidget *widget) const;

    // Applies font and colour (as the window-text and text colours) to a widget. Until another
    // style is applied to it, the widget follows theme changes: a role's colour is applied
    // again and the font follows the text scale and the text families.
    void applyTo(QWidget *widget) const;
};

class Theme : public QObject
{
    Q_OBJECT

public:
    // The process-wide theme; built with the default settings on first use.
    static Theme &instance();

    // Rebuilds scheme, palette and fonts; sets them on the application when there is one and
    // emits `changed()` when anything differs. An animated change switches scheme, brightness
    // and fonts at once and blends the colours (and palette) over the change's duration,
    // emitting `changed()` on every step.
    void apply(const ThemeSettings &settings, ThemeChange change = ThemeChange::immediate);
    const ThemeSettings &settings() const { return m_settings; }

    // The desktop's brightness, used by ThemeMode::system (the shell feeds it from the
    // platform). Light until set. An animated change blends as apply() does.
    void setSystemBrightness(Brightness brightness,
                             ThemeChange change = ThemeChange::immediate);
    Brightness systemBrightness() const { return m_systemBrightness; }

    Brightness brightness() const { return m_scheme.brightness; }
    bool isDark() const { return m_scheme.brightness == Brightness::dark; }
    double textScale() const { return m_textScale; }

    const ColorScheme &scheme() const { return m_scheme; }
    // The colours on screen: the scheme's, or a blend while a change animates.
    const SchemeColors &colors() const { return m_colors; }
    bool isAnimating() const;
    // True while changed() is being sent: what a widget does in answer is part of the theme
    // change, and goes to the screen with it rather than easing in after it.
    bool isChanging() const { return m_changing; }
    const QPalette &palette() const { return m_palette; }

    // Primary container (primary when unset) moved 30 % toward white in a dark theme, toward
    // black in a light one; secondary container 20 % the same way.
    QColor darken3PrimaryContainer() const;
    QColor darken2SecondaryContainer() const;

    TextStyle text(TextRole role) const;
    // Shorthands for the common styles.
    TextStyle titleLarge() const { return text(TextRole::titleLarge); }
    TextStyle titleMedium() const { return text(TextRole::titleMedium); }
    TextStyle titleSmall() const { return text(TextRole::titleSmall); }
    TextStyle bodyLarge() const { return text(TextRole::bodyLarge); }
    TextStyle bodyMedium() const { return text(TextRole::bodyMedium); }
    TextStyle bodySmall() const { return text(TextRole::bodySmall); }
    TextStyle labelLarge() const { return text(TextRole::labelLarge); }
    TextStyle labelMedium() const { return text(TextRole::labelMedium); }
    TextStyle labelSmall() const { return text(TextRole::labelSmall); }

    // A length that follows the text scale by half of it (same rule as NumExt::ap).
    double ap(double length) const;

    // The font families of the text styles: the platform's UI font, then the face that gives
    // Han characters the forms of the language shown (Japanese or Chinese). They follow the
    // program's language: a change of it that changes them restyles as a theme change does.
    const QStringList &textFamilies() const { return m_families; }

signals:
    // The colours, the text scale or the text families changed. Every change of colour also
    // sets the application palette, so a widget that only paints with the theme's colours
    // repaints on its QEvent::PaletteChange (QWidget does that by default) and needs no
    // connection here; this signal is for widgets that restyle themselves (fonts, palettes of
    // their own, sizes).
    void changed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Theme();
    void rebuild(bool force, ThemeChange change = ThemeChange::immediate);
    void publish(const SchemeColors &colors);
    void emitChanged();

    ThemeSettings m_settings;
    Brightness m_systemBrightness = Brightness::light;
    ColorScheme m_scheme;
    SchemeColors m_colors;
    SchemeColors m_fromColors;
    SchemeColors m_toColors;
    QVariantAnimation m_blend;
    double m_textScale = 1.0;
    QStringList m_families;
    bool m_followsLanguage = false;
    bool m_changing = false;
    QPalette m_palette;
};

// Shorthand for Theme::instance().
inline Theme &theme()
{
    return Theme::instance();
}

} // namespace ovra::ui
