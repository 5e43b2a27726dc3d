#pragma once

#include <functional>

#include <QStyledItemDelegate>

#include "ui/widgets/theme.h"

// Paints the rows of the list editors: a rounded group (top corners round on the first row,
// bottom ones on the last), the text (and for a map the value under the key), and the round
// check box at the end. Rows have one height, so the view can lay out thousands of them at once.

namespace ovra::ui {

class ListEditorDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit ListEditorDelegate(bool twoLines, QObject *parent = nullptr);

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;

    // The check box of a row drawn in `rowRect`.
    static QRect checkRect(const QRect &rowRect);
    // Paints a row as the lifted copy that follows the pointer while it is dragged.
    void paintDecorator(QPainter *painter, const QRect &rect, const QModelIndex &index) const;

    // The row being dragged is drawn faded in its place.
    void setDraggingRow(int row) { m_draggingRow = row; }
    // The style of the row titles (none: body large), asked on every paint so that it follows
    // the theme.
    void setTitleStyle(std::function<TextStyle()> style) { m_titleStyle = std::move(style); }
    int rowHeight() const;

private:
    void paintRow(QPainter *painter, const QRect &rect, const QModelIndex &index, bool first,
                  bool last, bool decorator, bool focused) const;

    bool m_twoLines;
    int m_draggingRow = -1;
    std::function<TextStyle()> m_titleStyle;
};

} // namespace ovra::ui
