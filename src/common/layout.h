#pragma once

#include <algorithm>

#include <QMargins>

#include "common/num_ext.h"

// Layout sizes in logical pixels.

namespace ovra {

struct EdgeInsets
{
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;

    bool operator==(const EdgeInsets &) const = default;
    // Rounded to whole pixels, for widget layouts.
    QMargins toMargins() const
    {
        return {qRound(left), qRound(top), qRound(right), qRound(bottom)};
    }
};

// Height of the window's own title bar.
inline constexpr double kHeaderHeight = 40;

// Height of a dashboard card spanning `rows` rows, scaled on every call.
inline double getWidgetHeight(double rows)
{
    return NumExt::ap(std::max(0.0, 96 * rows - 16));
}

// 16 on all sides, scaled once at first read and kept for the life of the process.
inline const EdgeInsets &baseInfoEdgeInsets()
{
    static const EdgeInsets insets{NumExt::ap(16), NumExt::ap(16), NumExt::ap(16), NumExt::ap(16)};
    return insets;
}

// Left 16, top 24, right 8, bottom 8, scaled once at first read.
inline const EdgeInsets &listHeaderPadding()
{
    static const EdgeInsets insets{NumExt::ap(16), NumExt::ap(24), NumExt::ap(8), NumExt::ap(8)};
    return insets;
}

} // namespace ovra
