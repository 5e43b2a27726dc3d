#pragma once

#include <QWidget>

#include "panel/purchase_context.h"

class QListView;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace ovra {

class OrderListModel;
class OrdersViewModel;
class PageRegistry;
struct Order;

namespace ui {
class PullToRefresh;
}

// The orders page: the account's orders, with Pay and Cancel on those awaiting payment. The
// orders are rows of a list (painted cards); only rows awaiting payment carry button widgets.
class OrderRecordPage : public QWidget
{
    Q_OBJECT

public:
    OrderRecordPage(PageRegistry &registry, PurchaseContext context, QWidget *parent = nullptr);

    OrdersViewModel *viewModel() const { return m_model; }
    QListView *listView() const { return m_list; }

private:
    void rebuild();
    void showMessage(QWidget *content);
    void showOrders();
    void addActions();
    QWidget *orderActions(const QModelIndex &index);
    QWidget *centred(QWidget *content);

    PageRegistry &m_registry;
    OrdersViewModel *m_model = nullptr;
    OrderListModel *m_rows = nullptr;
    QStackedWidget *m_stack = nullptr;
    QVBoxLayout *m_column = nullptr;
    QScrollArea *m_scroll = nullptr;
    QListView *m_list = nullptr;
};

} // namespace ovra
