/*
 * Packs and unpacks 0xAARRGGBB colours as hex text, darkens them through an HSL round trip, and
 * blends two colours channel by channel. Every computed channel goes through channel(), so the
 * values stay within 0 to 255 and cannot spill into neighbouring bytes.
 */
#include "common/color_ext.h"

#include <algorithm>
#include <cmath>

namespace ovra {

namespace {

// Rounds to the nearest integer, then clamps, so 229.5 gives 230 and -0.3 gives 0.
int channel(double value)
{
    return std::clamp(static_cast<int>(std::lround(value)), 0, 255);
}

} // namespace

QString ColorExtension::hex(Argb color)
{
    // Each channel is padded to two hex digits, so a red of 10 is written "0A" after toUpper.
    return QStringLiteral("#%1%2%3")
        .arg(redOf(color), 2, 16, QLatin1Char('0'))
        .arg(greenOf(color), 2, 16, QLatin1Char('0'))
        .arg(blueOf(color), 2, 16, QLatin1Char('0'))
        .toUpper();
}

Argb ColorExtension::darken(Argb color)
{
    const double r = redOf(color) / 255.0;
    const double g = greenOf(color) / 255.0;
    const double b = blueOf(color) / 255.0;
    const double maxC = std::max({r, g, b});
    const double minC = std::min({r, g, b});
    const double delta = maxC - minC;
    double hue = 0;
    // A grey (delta 0) keeps hue 0 and gets saturation 0, so only its lightness changes.
    if (delta != 0) {
        // fmod keeps the sign, so r=1, g=0, b=0.5 gives -30, which the check below turns into 330.
        if (maxC == r)
            hue = 60 * std::fmod((g - b) / delta, 6.0);
        else if (maxC == g)
            hue = 60 * ((b - r) / delta + 2);
        else
            hue = 60 * ((r - g) / delta + 4);
    }
    if (hue < 0)
        hue += 360;
    const double lightness = (maxC + minC) / 2;
    // Lightness 0 or 1 would divide by zero, so saturation is 0 there.
    const double saturation =
        (lightness == 0 || lightness == 1) ? 0 : delta / (1 - std::abs(2 * lightness - 1));

    // Pure red: lightness 0.5 becomes 0.45, chroma 0.9, match 0, so red becomes 230.
    const double l = std::clamp(lightness - 0.05, 0.0, 1.0);
    const double chroma = (1 - std::abs(2 * l - 1)) * saturation;
    const double secondary = chroma * (1 - std::abs(std::fmod(hue / 60, 2.0) - 1));
    const double match = l - chroma / 2;
    double rr = 0, gg = 0, bb = 0;
    // The 60-degree sector of the hue picks which channel takes the chroma and which the
    // secondary.
    if (hue < 60) {
        rr = chroma;
        gg = secondary;
    } else if (hue < 120) {
        rr = secondary;
        gg = chroma;
    } else if (hue < 180) {
        gg = chroma;
        bb = secondary;
    } else if (hue < 240) {
        gg = secondary;
        bb = chroma;
    } else if (hue < 300) {
        rr = secondary;
        bb = chroma;
    } else {
        rr = chroma;
        bb = secondary;
    }
    return argb(alphaOf(color), channel((rr + match) * 255), channel((gg + match) * 255),
                channel((bb + match) * 255));
}

Argb ColorExtension::lerp(Argb from, Argb to, double t)
{
    // A t outside 0 to 1 extrapolates, and channel() clamps the result, so 100 toward 200 with t=2
    // gives 255.
    auto mix = [t](int a, int b) { return channel(a + (b - a) * t); };
    return argb(mix(alphaOf(from), alphaOf(to)), mix(redOf(from), redOf(to)),
                mix(greenOf(from), greenOf(to)), mix(blueOf(from), blueOf(to)));
}

Argb ColorExtension::blendDarken(Argb color, bool darkTheme, double t)
{
    // Both targets are opaque, so alpha also moves toward 255.
    return lerp(color, darkTheme ? 0xFFFFFFFFu : 0xFF000000u, t);
}

} // namespace ovra
