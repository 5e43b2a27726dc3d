#pragma once

#include <functional>
#include <optional>

#include <QList>
#include <QPointer>
#include <QWidget>

#include "ui/widgets/grid_layout.h"

// The application's staggered grid: the dashboard's cards in read mode, the add-card sheet, the
// colour-scheme preview tile.

namespace ovra::ui {

class RenderGrid;

// One child of a grid with its span.
struct GridItem
{
    int crossAxisCellCount = 1;
    // None: the child keeps its own height at the computed width.
    std::optional<int> mainAxisCellCount;
    QPointer<QWidget> child;

    GridSpan span() const { return {crossAxisCellCount, mainAxisCellCount}; }
    // The same counts around `builder(child)`.
    GridItem wrap(const std::function<QWidget *(QWidget *)> &builder) const;
};

class Grid : public QWidget
{
    Q_OBJECT

public:
    Grid(int crossAxisCount, double crossAxisSpacing, double mainAxisSpacing,
         QList<GridItem> children = {}, QWidget *parent = nullptr);

    // Replaces the children; widgets that are no longer children are deleted.
    void setChildren(QList<GridItem> children);
    const QList<GridItem> &children() const { return m_children; }
    // Assigns a child's counts (the grid lays out again only when they differ).
    void setItemSpan(int index, GridSpan span);

    void setCrossAxisCount(int count);
    void setCrossAxisSpacing(double spacing);
    void setMainAxisSpacing(double spacing);

    RenderGrid *renderGrid() const { return m_render; }
    // The child's rectangle in the last layout.
    QRectF childRect(int index) const;

private:
    RenderGrid *m_render;
    QList<GridItem> m_children;
};

} // namespace ovra::ui
