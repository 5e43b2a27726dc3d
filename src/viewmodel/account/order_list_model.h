#pragma once

#include <vector>

#include <QAbstractListModel>

#include "panel/commerce_records.h"

namespace ovra {

// The orders page's rows: one per order, with the texts its card shows. The list is replaced
// as a whole whenever the held orders change.
class OrderListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role
    {
        planRole = Qt::UserRole + 1,
        numberRole, // "Order No. …"
        amountRole,
        statusRole,
        statusToneRole, // an OrderStatusRole as int
        createdRole,    // "Created at …"
        hasActionsRole,
        actionsEnabledRole,
    };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    void setOrders(std::vector<Order> orders);
    const Order &order(int row) const { return m_orders.at(size_t(row)); }

private:
    std::vector<Order> m_orders;
};

} // namespace ovra
