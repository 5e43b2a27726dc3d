#pragma once

#include <QWidget>

#include "panel/purchase_context.h"

class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace ovra {

class PageRegistry;
class PlansViewModel;

namespace shop {
struct Plan;
}

namespace ui {
class PullToRefresh;
}

// The plans page: the current plan, the plans on sale and the way to the orders.
class PlansPage : public QWidget
{
    Q_OBJECT

public:
    PlansPage(PageRegistry &registry, PurchaseContext context, QWidget *parent = nullptr);

    PlansViewModel *viewModel() const { return m_model; }

private:
    void rebuild();
    QWidget *headerCard();
    // Signed in without an access token: the way back to the sign-in form.
    QWidget *sessionExpiredBlock();
    QWidget *planCard(const shop::Plan &plan);
    void openPlan(const shop::Plan &plan);

    PageRegistry &m_registry;
    PlansViewModel *m_model = nullptr;
    QStackedWidget *m_stack = nullptr;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_content = nullptr;
    QVBoxLayout *m_column = nullptr;
    ui::PullToRefresh *m_pull = nullptr;
};

} // namespace ovra
