#pragma once

#include <functional>
#include <optional>
#include <vector>

#include <QList>
#include <QRectF>

// The staggered layout: equal columns, each child spanning one or more adjacent columns and
// either a whole number of cells high or its own height, placed in the lowest free spot. Pure
// arithmetic, shared by the grid widget, the editable grid and the benchmarks.

namespace ovra::ui {

// A child's span. `crossAxisCellCount` below 1 counts as 1 and above the column count as the
// column count; a negative `mainAxisCellCount` counts as 0 (a child of no height).
struct GridSpan
{
    int crossAxisCellCount = 1;
    std::optional<int> mainAxisCellCount;

    bool operator==(const GridSpan &) const = default;
};

struct GridOrigin
{
    int column = 0;
    double offset = 0;
};

// Two levels closer than this count as one (two pixels and a small margin).
inline constexpr double kGridLevelTolerance = 2.0000000001;

// The lowest level at which `span` adjacent columns are free, leftmost run first.
GridOrigin gridOrigin(const std::vector<double> &heights, int span);

struct GridGeometry
{
    QList<QRectF> rects;       // one per child, in order
    double contentHeight = 0;  // max column height minus the main-axis spacing (may be < 0)
};

// A child's own height at a given width (for children without a cell height).
using GridNaturalHeight = std::function<double(int index, double width)>;

// Lays the children out in a grid `width` wide. A column count below 1 counts as 1.
GridGeometry layoutGrid(double width, int crossAxisCount, double crossAxisSpacing,
                        double mainAxisSpacing, const QList<GridSpan> &spans,
                        const GridNaturalHeight &naturalHeight = {});

} // namespace ovra::ui
