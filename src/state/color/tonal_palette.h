#pragma once

#include "state/color/hct.h"

namespace ovra::color {

// All tones (0 to 100) of one hue and chroma; each tone's chroma is reduced to the gamut
// on its own.
class TonalPalette
{
public:
    TonalPalette() = default;
    TonalPalette(double hue, double chroma)
        : m_hue(hue)
        , m_chroma(chroma)
    {}
    static TonalPalette fromHct(const Hct &hct) { return {hct.hue(), hct.chroma()}; }

    double hue() const { return m_hue; }
    double chroma() const { return m_chroma; }

    Argb tone(double tone) const { return solveHct(m_hue, m_chroma, tone); }
    Hct hct(double tone) const { return Hct(this->tone(tone)); }

private:
    double m_hue = 0;
    double m_chroma = 0;
};

} // namespace ovra::color
