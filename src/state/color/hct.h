#pragma once

#include "state/color/cam16.h"

// HCT: hue and chroma of CAM16, tone as CIE L*. Any (hue, chroma, tone) request maps to the
// sRGB colour of that hue and tone whose chroma comes closest to the request: the exact chroma
// when it fits in the gamut, the most the gamut holds at that hue and tone otherwise.

namespace ovra::color {

class Hct
{
public:
    Hct()
        : Hct(0xFF000000u)
    {}
    explicit Hct(Argb argb);

    static Hct from(double hue, double chroma, double tone);

    double hue() const { return m_hue; }
    double chroma() const { return m_chroma; }
    double tone() const { return m_tone; }
    Argb toArgb() const { return m_argb; }

    friend bool operator==(const Hct &a, const Hct &b) { return a.m_argb == b.m_argb; }

private:
    double m_hue = 0;
    double m_chroma = 0;
    double m_tone = 0;
    Argb m_argb = 0xFF000000u;
};

// The sRGB colour for a requested hue (degrees), chroma and tone (0 to 100), chroma reduced
// to what the gamut holds at that hue and tone.
Argb solveHct(double hue, double chroma, double tone);

} // namespace ovra::color
