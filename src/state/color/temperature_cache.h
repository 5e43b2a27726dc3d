#pragma once

#include <vector>

#include "state/color/hct.h"

// Colour temperature after Ou, Woodcock and Wright (2004): warm hues near orange, cool near
// blue. Gives the complement and the analogous colours of a colour by walking the hue circle
// at the colour's own chroma and tone in equal steps of temperature rather than of hue.

namespace ovra::color {

class TemperatureCache
{
public:
    explicit TemperatureCache(const Hct &input);

    // Warmth of a colour: about -0.5 (coolest) to 3 (warmest).
    static double rawTemperature(const Hct &color);

    // The colour opposite in temperature, within the arc from the coldest to the warmest hue
    // that does not hold the input.
    Hct complement() const;

    // count colours spread around the input over the circle cut into divisions of equal
    // temperature change; the input is in the middle (counter-clockwise ones first).
    std::vector<Hct> analogousColors(int count = 5, int divisions = 12) const;

    // 0 for the coldest colour of the input's chroma and tone, 1 for the warmest.
    double relativeTemperature(const Hct &color) const;

private:
    double temperatureAt(int hue) const { return m_temps[std::size_t(hue)]; }

    Hct m_input;
    double m_inputTemp = 0;
    std::vector<Hct> m_byHue;    // hue 0 to 360 in whole degrees, 361 colours
    std::vector<double> m_temps; // raw temperature of m_byHue
    double m_coldestTemp = 0;
    double m_warmestTemp = 0;
    double m_coldestHue = 0;
    double m_warmestHue = 0;
};

} // namespace ovra::color
