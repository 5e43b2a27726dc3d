/*
 * Computes the relative luminance of colours and the contrast ratio between two of them, then
 * picks one of two text colours by that ratio.
 */
#include "ui/widgets/readable_color.h"

#include <algorithm>
#include <cmath>

namespace ovra::ui {

namespace {

double luminance(const QColor &c)
{
    auto channel = [](double v) {
        // Each sRGB channel is made linear: straight division below the 0.03928 knee, the 2.4
        // power curve above it.
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    const QColor rgb = c.toRgb();
    return 0.2126 * channel(rgb.redF()) + 0.7152 * channel(rgb.greenF()) +
           0.0722 * channel(rgb.blueF());
}

} // namespace

double contrastRatio(const QColor &a, const QColor &b)
{
    const double la = luminance(a), lb = luminance(b);
    // White on black gives (1 + 0.05) / (0 + 0.05) = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor readableOn(const QColor &background, const QColor &preferred, const QColor &fallback)
{
    const double mine = contrastRatio(background, preferred);
    if (mine >= 3.0)
        return preferred;
    // On a tie the preferred colour is kept.
    return contrastRatio(background, fallback) > mine ? fallback : preferred;
}

} // namespace ovra::ui
