#pragma once

#include <QStyledItemDelegate>

namespace ovra {

// Paints a log row of a LogListModel: time and level over the line's text, cut to one line.
// Every row is as tall as the next, so a list of thousands lays out at once.
class LogItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

} // namespace ovra
