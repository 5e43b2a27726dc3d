#pragma once

#include <QList>
#include <QPointF>
#include <QSizeF>

// The editable grid's re-pack: cells placed in a new order on a skyline of the grid's width, so
// each lands where the grid layout will put it after the order is committed.

namespace ovra::ui {

// One step of the skyline: it covers from the previous step's right edge (0 for the first) to
// its own, at `level`.
struct SkylineStep
{
    double right;
    double level;

    bool operator==(const SkylineStep &) const = default;
};

// The lowest level at which a run of steps at least `width` wide is free (leftmost first; an
// earlier level within the tolerance wins). `gridWidth` bounds the run on the right.
QPointF skylineNextOffset(const QList<SkylineStep> &steps, double width, double gridWidth);

// Adds a cell of `size` at `at` to the skyline (its right edge and bottom widened by the
// spacings and clamped to the grid's width and height).
void skylinePlace(QList<SkylineStep> &steps, QPointF at, QSizeF size, double gridWidth,
                  double gridHeight, double crossAxisSpacing, double mainAxisSpacing);

// The new top-left of every cell, by display position, for cells of `sizes` in display order.
QList<QPointF> repackGrid(const QList<QSizeF> &sizes, QSizeF gridSize, double crossAxisSpacing,
                          double mainAxisSpacing);

} // namespace ovra::ui
