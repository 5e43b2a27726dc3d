/*
 * Widget side of the staggered grid: it keeps the items with their spans and gives each child,
 * with its span, to a RenderGrid layout that places them. setChildren rebuilds that layout from
 * scratch and deletes only the widgets that drop out. The span and spacing setters forward to the
 * layout, and childRect reads the rectangles of its last pass.
 */
#include "ui/widgets/grid.h"

#include "ui/widgets/render_grid.h"

namespace ovra::ui {

GridItem GridItem::wrap(const std::function<QWidget *(QWidget *)> &builder) const
{
    // The builder's result becomes the new child; both counts carry over unchanged.
    return {crossAxisCellCount, mainAxisCellCount, builder(child)};
}

Grid::Grid(int crossAxisCount, double crossAxisSpacing, double mainAxisSpacing,
           QList<GridItem> children, QWidget *parent)
    : QWidget(parent)
    , m_render(new RenderGrid(crossAxisCount, crossAxisSpacing, mainAxisSpacing, this))
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Height depends on width, because children without a cell height take their own height at the
    // computed column width.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setChildren(std::move(children));
}

void Grid::setChildren(QList<GridItem> children)
{
    QList<QWidget *> kept;
    for (const GridItem &item : children)
        if (item.child)
            kept.push_back(item.child);
    // The layout is emptied first. Deletion is deferred only for widgets absent from the new list,
    // so kept widgets can be added straight back.
    while (QLayoutItem *item = m_render->takeAt(0)) {
        QWidget *widget = item->widget();
        delete item;
        if (widget && !kept.contains(widget))
            widget->deleteLater();
    }
    m_children.clear();
    for (const GridItem &item : children) {
        // Items whose child is null or already gone are skipped, so indices in m_children can
        // differ from those of the list given.
        if (!item.child)
            continue;
        m_render->addWidget(item.child, item.span());
        item.child->show();
        m_children.push_back(item);
    }
    updateGeometry();
}

void Grid::setItemSpan(int index, GridSpan span)
{
    // Out-of-range indices are ignored.
    if (index < 0 || index >= m_children.size())
        return;
    m_children[index].crossAxisCellCount = span.crossAxisCellCount;
    m_children[index].mainAxisCellCount = span.mainAxisCellCount;
    m_render->setSpan(index, span);
}

void Grid::setCrossAxisCount(int count)
{
    m_render->setCrossAxisCount(count);
}

void Grid::setCrossAxisSpacing(double spacing)
{
    m_render->setCrossAxisSpacing(spacing);
}

void Grid::setMainAxisSpacing(double spacing)
{
    m_render->setMainAxisSpacing(spacing);
}

QRectF Grid::childRect(int index) const
{
    const auto &rects = m_render->geometryOfLastLayout().rects;
    return index >= 0 && index < rects.size() ? rects[index] : QRectF();
}

} // namespace ovra::ui

#include "moc_grid.cpp"
