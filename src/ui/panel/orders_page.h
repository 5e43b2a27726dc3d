#pragma once

#include <QWidget>

#include "panel/purchase_context.h"

class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace ovra {

class OrdersViewModel;
class PageRegistry;
struct Order;

namespace ui {
class PullToRefresh;
}

// The orders page: the account's orders, with Pay and Cancel on those awaiting payment.
class OrdersPage : public QWidget
{
    Q_OBJECT

public:
    OrdersPage(PageRegistry &registry, PurchaseContext context, QWidget *parent = nullptr);

    OrdersViewModel *viewModel() const { return m_model; }

private:
    void rebuild();
    QWidget *orderCard(const Order &order);
    QWidget *centred(QWidget *content);

    PageRegistry &m_registry;
    OrdersViewModel *m_model = nullptr;
    QVBoxLayout *m_column = nullptr;
    QScrollArea *m_scroll = nullptr;
    ui::PullToRefresh *m_pull = nullptr;
};

} // namespace ovra
