/*
 * A QLayout that places its items in a grid with per-item spans. It passes the arithmetic to
 * layoutGrid and gives it each item's height for a given width. heightForWidth caches its result
 * for one width, and every change to items, spans, count or spacing clears that cache through
 * invalidate. setGeometry recomputes the grid for the rect's width, counts the pass and records
 * whether the rect's height differs from the content height. It then places each item in its
 * rounded rect.
 */
#include "ui/widgets/render_grid.h"

#include <cmath>

#include <QWidget>

namespace ovra::ui {

RenderGrid::RenderGrid(int crossAxisCount, double crossAxisSpacing, double mainAxisSpacing,
                       QWidget *parent)
    : QLayout(parent)
    , m_crossAxisCount(crossAxisCount)
    , m_crossAxisSpacing(crossAxisSpacing)
    , m_mainAxisSpacing(mainAxisSpacing)
{
    setContentsMargins(0, 0, 0, 0);
}

RenderGrid::~RenderGrid()
{
    // Deleting a QWidgetItem leaves its widget, which stays with its parent widget.
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

void RenderGrid::addWidget(QWidget *widget, GridSpan span)
{
    // Makes the widget a child of the layout's parent widget before it is tracked.
    addChildWidget(widget);
    m_items.push_back({new QWidgetItem(widget), span});
    invalidate();
}

void RenderGrid::setSpan(int index, GridSpan span)
{
    // Out-of-range indices and unchanged spans are ignored, so the cache stays valid.
    if (index < 0 || index >= m_items.size() || m_items[index].span == span)
        return;
    m_items[index].span = span;
    invalidate();
}

GridSpan RenderGrid::span(int index) const
{
    return index >= 0 && index < m_items.size() ? m_items[index].span : GridSpan{};
}

void RenderGrid::setCrossAxisCount(int count)
{
    if (count == m_crossAxisCount)
        return;
    m_crossAxisCount = count;
    invalidate();
}

void RenderGrid::setCrossAxisSpacing(double spacing)
{
    if (spacing == m_crossAxisSpacing)
        return;
    m_crossAxisSpacing = spacing;
    invalidate();
}

void RenderGrid::setMainAxisSpacing(double spacing)
{
    if (spacing == m_mainAxisSpacing)
        return;
    m_mainAxisSpacing = spacing;
    invalidate();
}

void RenderGrid::addItem(QLayoutItem *item)
{
    // Items added through the plain QLayout interface get the default span.
    m_items.push_back({item, GridSpan{}});
    invalidate();
}

QLayoutItem *RenderGrid::itemAt(int index) const
{
    return index >= 0 && index < m_items.size() ? m_items[index].item : nullptr;
}

QLayoutItem *RenderGrid::takeAt(int index)
{
    if (index < 0 || index >= m_items.size())
        return nullptr;
    QLayoutItem *item = m_items.takeAt(index).item;
    invalidate();
    return item;
}

GridGeometry RenderGrid::compute(double width) const
{
    QList<GridSpan> spans;
    spans.reserve(m_items.size());
    for (const Entry &entry : m_items)
        spans.push_back(entry.span);
    return layoutGrid(width, m_crossAxisCount, m_crossAxisSpacing, m_mainAxisSpacing, spans,
                      [this](int index, double w) -> double {
                          QLayoutItem *item = m_items[index].item;
                          if (item->isEmpty())
                              return 0;
                          return item->hasHeightForWidth()
                                     ? item->heightForWidth(int(std::floor(w)))
                                     : item->sizeHint().height();
                      });
}

int RenderGrid::heightForWidth(int width) const
{
    if (width != m_cachedWidth) {
        m_cachedWidth = width;
        // Rounded up so that fractional content is not cut off, and never negative.
        m_cachedHeight = std::max(0, int(std::ceil(compute(width).contentHeight)));
    }
    return m_cachedHeight;
}

QSize RenderGrid::sizeHint() const
{
    // Before any geometry is set, the hint is computed for a width of 400.
    const int width = geometry().width() > 0 ? geometry().width() : 400;
    return {width, heightForWidth(width)};
}

QSize RenderGrid::minimumSize() const
{
    return {0, 0};
}

void RenderGrid::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    ++m_passes;
    m_last = compute(rect.width());
    const double content = m_last.contentHeight;
    // A difference of one pixel or more between the given height and the content height is
    // recorded as overflow.
    m_overflow = std::abs(rect.height() - content) >= 1.0;
    for (int i = 0; i < m_items.size(); ++i) {
        const QRectF r = m_last.rects[i].translated(rect.topLeft());
        // Edges rounded, so neighbours meet without a one-pixel seam or overlap.
        const QPoint topLeft(qRound(r.left()), qRound(r.top()));
        const QPoint bottomRight(qRound(r.right()), qRound(r.bottom()));
        // QRect's bottom-right corner is inclusive, hence the one-pixel pull-back.
        m_items[i].item->setGeometry(QRect(topLeft, bottomRight - QPoint(1, 1)));
    }
}

void RenderGrid::invalidate()
{
    // -1 matches no real width, so the next heightForWidth recomputes.
    m_cachedWidth = -1;
    QLayout::invalidate();
}

} // namespace ovra::ui

#include "moc_render_grid.cpp"
