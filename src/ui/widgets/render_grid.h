#pragma once

#include <QLayout>
#include <QList>

#include "ui/widgets/grid_layout.h"

// The layout object of the grid: places its items by the staggered rule and answers its height
// for a width. A setter that assigns the value already held does not lay out again.

namespace ovra::ui {

class RenderGrid : public QLayout
{
    Q_OBJECT

public:
    RenderGrid(int crossAxisCount, double crossAxisSpacing, double mainAxisSpacing,
               QWidget *parent = nullptr);
    ~RenderGrid() override;

    void addWidget(QWidget *widget, GridSpan span);
    // Takes a child's span; lays out again only when it differs.
    void setSpan(int index, GridSpan span);
    GridSpan span(int index) const;

    int crossAxisCount() const { return m_crossAxisCount; }
    double crossAxisSpacing() const { return m_crossAxisSpacing; }
    double mainAxisSpacing() const { return m_mainAxisSpacing; }
    void setCrossAxisCount(int count);
    void setCrossAxisSpacing(double spacing);
    void setMainAxisSpacing(double spacing);

    // Whether the last layout's rectangle differed from the content's own size.
    bool overflow() const { return m_overflow; }
    // The last layout, relative to the layout's rectangle.
    const GridGeometry &geometryOfLastLayout() const { return m_last; }
    // How many layouts were computed since creation (tests check that a no-op set costs none).
    int layoutPasses() const { return m_passes; }

    // QLayout
    void addItem(QLayoutItem *item) override;
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;
    int count() const override { return int(m_items.size()); }
    Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect &rect) override;
    void invalidate() override;

private:
    GridGeometry compute(double width) const;

    struct Entry
    {
        QLayoutItem *item;
        GridSpan span;
    };
    QList<Entry> m_items;
    int m_crossAxisCount;
    double m_crossAxisSpacing;
    double m_mainAxisSpacing;
    bool m_overflow = false;
    GridGeometry m_last;
    int m_passes = 0;
    mutable int m_cachedWidth = -1;
    mutable int m_cachedHeight = 0;
};

} // namespace ovra::ui
