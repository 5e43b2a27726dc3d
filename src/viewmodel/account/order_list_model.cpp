/*
 * Serves each held order as one list row. The card texts come from OrdersViewModel's static
 * formatters, computed at each data call, and setOrders swaps the whole vector inside a model
 * reset.
 */
#include "viewmodel/account/order_list_model.h"

#include "l10n/app_localizations.h"
#include "viewmodel/account/orders_view_model.h"

namespace ovra {

int OrderListModel::rowCount(const QModelIndex &parent) const
{
    // The model is flat: any valid parent has no children.
    return parent.isValid() ? 0 : int(m_orders.size());
}

QVariant OrderListModel::data(const QModelIndex &index, int role) const
{
    // Invalid or out-of-range rows give an empty QVariant rather than reading past the vector.
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const Order &order = m_orders[size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
    case planRole:
        // DisplayRole shares planRole's text, so plain views show the plan name.
        return OrdersViewModel::planLabel(order);
    case numberRole:
        return appLocalizations.orderNumber(order.tradeNo.value_or(QStringLiteral("--")));
    case amountRole:
        return OrdersViewModel::amountText(order.totalAmount);
    case statusRole:
        return OrdersViewModel::statusText(order.status);
    case statusToneRole:
        // The enum is passed as an int so that QML can compare it.
        return int(OrdersViewModel::statusRole(order.status));
    case createdRole:
        return appLocalizations.orderCreatedAt(OrdersViewModel::formatTimestamp(order.createdAt));
    case hasActionsRole:
        return OrdersViewModel::hasActions(order);
    case actionsEnabledRole:
        return OrdersViewModel::actionsEnabled(order);
    case Qt::AccessibleTextRole:
        // Read out as the card shows it, top to bottom.
        return QStringList{OrdersViewModel::planLabel(order),
                           data(index, numberRole).toString(),
                           OrdersViewModel::amountText(order.totalAmount),
                           OrdersViewModel::statusText(order.status),
                           data(index, createdRole).toString()}
            .join(QStringLiteral(", "));
    default:
        return {};
    }
}

void OrderListModel::setOrders(std::vector<Order> orders)
{
    // A full reset makes views reload every row, whatever changed.
    beginResetModel();
    m_orders = std::move(orders);
    endResetModel();
}

} // namespace ovra

#include "moc_order_list_model.cpp"
