/*
 * Re-packs the editable grid's cells by position rather than by column, on a skyline of steps that
 * each hold a right edge and a level. The skyline starts as one step across the whole grid at
 * level 0. repackGrid takes the cells in display order, asks skylineNextOffset for the lowest run
 * of steps wide enough, and records that point. skylinePlace then raises the covered part of the
 * skyline to the cell's bottom plus the spacing.
 */
#include "ui/widgets/grid_repack.h"

#include <cmath>
#include <limits>

#include "ui/widgets/grid_layout.h"

namespace ovra::ui {

QPointF skylineNextOffset(const QList<SkylineStep> &steps, double width, double gridWidth)
{
    constexpr double eps = kGridLevelTolerance;
    QPointF result(0, std::numeric_limits<double>::infinity());
    double best = std::numeric_limits<double>::infinity();
    for (const SkylineStep &candidate : steps) {
        const double v = candidate.level;
        // Every step's level is a candidate. One higher than the best, or within tolerance of it,
        // is skipped, so an earlier equal level stays.
        if (v > best || std::abs(best - v) < eps)
            continue;
        double start = 0, covered = 0;
        // Walks left to right, growing a run of steps at or below v; a higher step restarts the
        // run at its right edge.
        for (qsizetype i = 0; covered < width && i < steps.size(); ++i) {
            // The run may not end past gridWidth by the tolerance or more.
            if (start + width - gridWidth >= eps)
                break; // the run would stick out on the right
            const SkylineStep &step = steps[i];
            if (!(step.level < v || step.level - v < eps)) {
                start = step.right;
                covered = 0;
                continue;
            }
            covered = step.right - start;
            // The run is still short by the tolerance or more, so it keeps extending. With steps
            // {100 at 0, 300 at 20} and width 150, the run at level 0 ends at 100, so the result
            // is (0, 20).
            if (covered <= width && width - covered >= eps)
                continue;
            result = QPointF(start, v);
            best = v;
        }
    }
    return result;
}

void skylinePlace(QList<SkylineStep> &steps, QPointF at, QSizeF size, double gridWidth,
                  double gridHeight, double crossAxisSpacing, double mainAxisSpacing)
{
    // Right edge and bottom include the gap after the cell, clamped so the skyline never reaches
    // past the grid.
    const double right = std::min(at.x() + size.width() + crossAxisSpacing, gridWidth);
    const double bottom = std::min(at.y() + size.height() + mainAxisSpacing, gridHeight);
    auto firstReaching = [&steps](double x) {
        for (qsizetype i = 0; i < steps.size(); ++i)
            if (steps[i].right >= x)
                return i;
        return steps.size() - 1;
    };
    // j is the step holding the cell's left edge and k the step holding its right edge; the last
    // step is used when none reaches that far.
    const qsizetype j = firstReaching(at.x());
    const qsizetype k = firstReaching(right);
    // When the cell starts inside step j, that step is cut back to the cell's left edge.
    if (j != k && steps[j].right != at.x())
        steps[j].right = at.x(); // may leave a step of width 0; it stays
    // The new step at the cell's bottom replaces step k when k ends exactly there. Otherwise it
    // goes in before k, so k keeps the part beyond the cell. Placing 92×50 at (0, 0) on {300 at 0}
    // with spacing 12 gives {104 at 62, 300 at 0}.
    if (steps[k].right == right)
        steps[k] = {right, bottom};
    else
        steps.insert(k, {right, bottom});
    // Steps lying wholly between j and the new step are covered by the cell and removed.
    const qsizetype from = std::min(j + 1, k);
    if (k > from)
        steps.remove(from, k - from);
}

QList<QPointF> repackGrid(const QList<QSizeF> &sizes, QSizeF gridSize, double crossAxisSpacing,
                          double mainAxisSpacing)
{
    QList<SkylineStep> steps{{gridSize.width(), 0}};
    QList<QPointF> out;
    out.reserve(sizes.size());
    for (const QSizeF &size : sizes) {
        QPointF at = skylineNextOffset(steps, size.width(), gridSize.width());
        if (!std::isfinite(at.y()))
            at.setY(0); // nothing fits (a cell wider than the grid): the top
        out.push_back(at);
        skylinePlace(steps, at, size, gridSize.width(), gridSize.height(), crossAxisSpacing,
                     mainAxisSpacing);
    }
    return out;
}

} // namespace ovra::ui
