#pragma once

#include <QString>
#include <QtGlobal>

// Colour arithmetic on 0xAARRGGBB values (the layout of QRgb, so QColor::fromRgba and
// QColor::rgba convert). Drawing code wraps these; here is only the arithmetic.

namespace ovra {

using Argb = quint32;

constexpr Argb argb(int alpha, int red, int green, int blue)
{
    return (Argb(alpha & 0xFF) << 24) | (Argb(red & 0xFF) << 16) | (Argb(green & 0xFF) << 8) |
           Argb(blue & 0xFF);
}
constexpr int alphaOf(Argb c)
{
    return int(c >> 24);
}
constexpr int redOf(Argb c)
{
    return int((c >> 16) & 0xFF);
}
constexpr int greenOf(Argb c)
{
    return int((c >> 8) & 0xFF);
}
constexpr int blueOf(Argb c)
{
    return int(c & 0xFF);
}

struct ColorExtension
{
    static constexpr Argb withAlpha(Argb color, int alpha)
    {
        return (color & 0x00FFFFFFu) | (Argb(alpha & 0xFF) << 24);
    }
    // Only the alpha channel changes.
    static constexpr Argb opacity0(Argb c) { return withAlpha(c, 0); }
    static constexpr Argb opacity10(Argb c) { return withAlpha(c, 15); }
    static constexpr Argb opacity15(Argb c) { return withAlpha(c, 38); }
    static constexpr Argb opacity30(Argb c) { return withAlpha(c, 77); }
    static constexpr Argb opacity38(Argb c) { return withAlpha(c, 97); }
    static constexpr Argb opacity60(Argb c) { return withAlpha(c, 153); }
    static constexpr Argb opacity80(Argb c) { return withAlpha(c, 204); }

    // "#RRGGBB" in upper case; alpha is not written.
    static QString hex(Argb color);

    // HSL lightness lowered by 0.05, kept within 0 to 1.
    static Argb darken(Argb color);

    // Moved by t toward white on a dark theme, toward black on a light one (every channel,
    // alpha included, interpolated linearly and rounded).
    static Argb blendDarken(Argb color, bool darkTheme, double t);

    static Argb lerp(Argb from, Argb to, double t);
};

} // namespace ovra
