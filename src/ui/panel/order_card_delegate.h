#pragma once

#include <QStyledItemDelegate>

namespace ovra {

// Paints a row of an OrderListModel as the order's card: a band with the plan, the order number,
// the amount and the status chip, then the creation time. A row with actions keeps room at its
// bottom for the Cancel and Pay buttons the page lays over it (`actionMargins` around them).
class OrderCardDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    // A widget over a row covers the whole card.
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const override;

    // The margins of the buttons' row inside a card.
    static QMargins actionMargins();
    // The height of the buttons' row.
    static int actionHeight();
};

} // namespace ovra
