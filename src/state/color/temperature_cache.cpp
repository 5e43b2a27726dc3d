/*
 * Builds, once in the constructor, a table of 361 colours at whole-degree hues that share the
 * input's chroma and tone, with their raw temperatures and the coldest and warmest of them.
 * relativeTemperature scales a raw temperature between those two bounds, and complement and
 * analogousColors only read this table by rounded hue, so they solve no further colours.
 */
#include "state/color/temperature_cache.h"

#include <cmath>
#include <numbers>

namespace ovra::color {

namespace {

// A closed arc that wraps through 0 when a ≥ b: for a = 300 and b = 30, angles 350 and 10 are
// inside and 100 is not.
bool isBetween(double angle, double a, double b)
{
    if (a < b)
        return a <= angle && angle <= b;
    return a <= angle || angle <= b;
}

} // namespace

TemperatureCache::TemperatureCache(const Hct &input)
    : m_input(input)
{
    m_byHue.reserve(361);
    m_temps.reserve(361);
    // Hue 360 keeps its own entry, so lround of a hue just under 360 still indexes the table.
    for (int hue = 0; hue <= 360; ++hue) {
        m_byHue.push_back(Hct::from(hue, input.chroma(), input.tone()));
        m_temps.push_back(rawTemperature(m_byHue.back()));
    }
    m_inputTemp = rawTemperature(input);

    // Coldest and warmest among the circle and the input itself; on ties the first in hue
    // order wins, the input counting after the circle.
    m_coldestTemp = m_warmestTemp = m_inputTemp;
    m_coldestHue = m_warmestHue = input.hue();
    bool first = true;
    for (int hue = 0; hue <= 360; ++hue) {
        const double t = m_temps[std::size_t(hue)];
        if (first || t < m_coldestTemp) {
            m_coldestTemp = t;
            m_coldestHue = m_byHue[std::size_t(hue)].hue();
        }
        if (first || t >= m_warmestTemp) {
            m_warmestTemp = t;
            m_warmestHue = m_byHue[std::size_t(hue)].hue();
        }
        first = false;
    }
    // Taking the input into the comparison keeps its own temperature within the coldest-to-warmest
    // range.
    if (m_inputTemp < m_coldestTemp) {
        m_coldestTemp = m_inputTemp;
        m_coldestHue = input.hue();
    }
    if (m_inputTemp >= m_warmestTemp) {
        m_warmestTemp = m_inputTemp;
        m_warmestHue = input.hue();
    }
}

double TemperatureCache::rawTemperature(const Hct &color)
{
    const Vec3 lab = labFromArgb(color.toArgb());
    const double hue = sanitizeDegrees(std::atan2(lab[2], lab[1]) * 180.0 / std::numbers::pi);
    const double chroma = std::hypot(lab[1], lab[2]);
    // Lab hue 50° scores warmest and 230° coolest; a grey (chroma 0) gives exactly -0.5, and
    // chroma 50 at hue 50 gives about -0.5 + 0.02 × 65.8 ≈ 0.82.
    return -0.5 + 0.02 * std::pow(chroma, 1.07) *
                      std::cos(sanitizeDegrees(hue - 50.0) * std::numbers::pi / 180.0);
}

double TemperatureCache::relativeTemperature(const Hct &color) const
{
    const double range = m_warmestTemp - m_coldestTemp;
    if (range == 0)
        return 0.5;
    return (rawTemperature(color) - m_coldestTemp) / range;
}

Hct TemperatureCache::complement() const
{
    // The arc searched is the one without the input: an input between coldest and warmest going
    // counter-clockwise makes the walk run warmest to coldest, otherwise coldest to warmest.
    const bool inputOnColdToWarm = isBetween(m_input.hue(), m_coldestHue, m_warmestHue);
    const double startHue = inputOnColdToWarm ? m_warmestHue : m_coldestHue;
    const double endHue = inputOnColdToWarm ? m_coldestHue : m_warmestHue;
    const double range = m_warmestTemp - m_coldestTemp;
    const double wanted = 1.0 - relativeTemperature(m_input);

    // Kept when no hue beats the error of 1000; with a range of 0 each relative value is 0/0,
    // every NaN comparison fails and this colour is returned.
    Hct answer = m_byHue[std::size_t(std::lround(m_input.hue()))];
    double smallestError = 1000.0;
    for (int addend = 0; addend <= 360; ++addend) {
        const double hue = sanitizeDegrees(startHue + addend);
        if (!isBetween(hue, startHue, endHue))
            continue;
        const int index = int(std::lround(hue));
        const double relative = (temperatureAt(index) - m_coldestTemp) / range;
        const double error = std::abs(wanted - relative);
        if (error < smallestError) {
            smallestError = error;
            answer = m_byHue[std::size_t(index)];
        }
    }
    return answer;
}

std::vector<Hct> TemperatureCache::analogousColors(int count, int divisions) const
{
    const int startHue = int(std::lround(m_input.hue()));
    const auto at = [&](int offset) { return int(sanitizeDegrees(startHue + offset)); };
    const auto relative = [&](int hue) {
        const double range = m_warmestTemp - m_coldestTemp;
        return range == 0 ? 0.5 : (temperatureAt(hue) - m_coldestTemp) / range;
    };

    // The temperature distance once round the circle, cut into equal steps.
    double totalDelta = 0;
    double lastTemp = relative(startHue);
    // Sums the absolute change in relative temperature hue by hue once round; with 12 divisions
    // each stop lies one twelfth of that sum further on.
    for (int i = 0; i < 360; ++i) {
        const double temp = relative(at(i));
        totalDelta += std::abs(temp - lastTemp);
        lastTemp = temp;
    }
    const double step = totalDelta / divisions;

    std::vector<Hct> stops{m_byHue[std::size_t(startHue)]};
    double walked = 0;
    lastTemp = relative(startHue);
    for (int addend = 1; int(stops.size()) < divisions; ++addend) {
        const int hue = at(addend);
        const double temp = relative(hue);
        walked += std::abs(temp - lastTemp);
        lastTemp = temp;
        // One hue can satisfy several stops when the temperature jumps.
        for (int extra = 0; int(stops.size()) < divisions; ++extra) {
            // A hue becomes a stop once the walked change reaches stops.size() × step; with a step
            // of 0 the first hue checked fills every stop.
            if (walked < (double(stops.size()) + extra) * step)
                break;
            stops.push_back(m_byHue[std::size_t(hue)]);
        }
        // Ends the walk after a full circle even when rounding leaves walked below the last
        // threshold.
        if (addend >= 360) {
            while (int(stops.size()) < divisions)
                stops.push_back(m_byHue[std::size_t(hue)]);
        }
    }

    const int size = int(stops.size());
    const auto stop = [&](int index) { return stops[std::size_t(((index % size) + size) % size)]; };
    std::vector<Hct> answers;
    // For count 5 and 12 stops: stops 10 and 11, the input itself rather than stop 0, then stops 1
    // and 2.
    const int ccwCount = (count - 1) / 2;
    for (int i = ccwCount; i >= 1; --i)
        answers.push_back(stop(-i));
    answers.push_back(m_input);
    for (int i = 1; i < count - ccwCount; ++i)
        answers.push_back(stop(i));
    return answers;
}

} // namespace ovra::color
