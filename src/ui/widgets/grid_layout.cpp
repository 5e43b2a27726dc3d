/*
 * Staggered-grid arithmetic. layoutGrid walks the children in order and sizes each from its span
 * and the column pitch. It asks gridOrigin for the lowest spot where that many adjacent columns
 * are free, then raises those columns to the child's bottom plus the spacing. Column heights are
 * the only state, and levels within kGridLevelTolerance of each other count as equal.
 */
#include "ui/widgets/grid_layout.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ovra::ui {

GridOrigin gridOrigin(const std::vector<double> &heights, int span)
{
    const int n = int(heights.size());
    GridOrigin best{0, std::numeric_limits<double>::infinity()};
    if (n == 0)
        return {0, 0};
    span = std::clamp(span, 1, n);
    for (int i = 0; i < n; ++i) {
        const double v = heights[std::size_t(i)];
        // Each column's level is a candidate; one higher than the best found so far cannot win.
        if (v > best.offset)
            continue;
        // A level within tolerance of the best is skipped, so the earlier, leftmost find stands.
        if (std::abs(best.offset - v) < kGridLevelTolerance)
            continue;
        int run = 0;
        int start = 0;
        // Looks for span adjacent columns at or below v (within tolerance) and stops early when
        // too few columns remain. For heights {10, 0, 0} with span 2 and v 0, column 0 breaks the
        // run, so the origin is {1, 0}.
        for (int j = 0; run < span && j < n && (n - j) >= (span - run); ++j) {
            const double h = heights[std::size_t(j)];
            if (h < v || h - v < kGridLevelTolerance) {
                if (++run == span) {
                    best = {start, v};
                    break;
                }
            } else {
                run = 0;
                start = j + 1;
            }
        }
    }
    return best;
}

GridGeometry layoutGrid(double width, int crossAxisCount, double crossAxisSpacing,
                        double mainAxisSpacing, const QList<GridSpan> &spans,
                        const GridNaturalHeight &naturalHeight)
{
    const int n = std::max(1, crossAxisCount);
    std::vector<double> heights(std::size_t(n), 0.0);
    // Column pitch, one column plus one gap. With width 300, 3 columns and spacing 12, unit is
    // 104, so a one-column child is 92 wide and a two-column child 196.
    const double unit = (width + crossAxisSpacing) / n;
    GridGeometry out;
    out.rects.reserve(spans.size());
    for (int index = 0; index < spans.size(); ++index) {
        const GridSpan &span = spans[index];
        const int s = std::clamp(span.crossAxisCellCount, 1, n);
        const double w = std::max(0.0, s * unit - crossAxisSpacing);
        double h = 0;
        if (span.mainAxisCellCount)
            h = std::max(0.0, std::max(0, *span.mainAxisCellCount) * unit - mainAxisSpacing);
        else if (naturalHeight)
            h = std::max(0.0, naturalHeight(index, w));
        const GridOrigin origin = gridOrigin(heights, s);
        out.rects.push_back(QRectF(origin.column * unit, origin.offset, w, h));
        // Every spanned column rises to the child's bottom plus one gap, even a column that was
        // lower, so no later child tucks under it.
        for (int c = origin.column; c < origin.column + s; ++c)
            heights[std::size_t(c)] = origin.offset + h + mainAxisSpacing;
    }
    // Removes the gap added after the last child; with no children this leaves minus the spacing.
    out.contentHeight = *std::max_element(heights.begin(), heights.end()) - mainAxisSpacing;
    return out;
}

} // namespace ovra::ui
