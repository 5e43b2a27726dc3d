#pragma once

#include "panel/commerce_records.h"
#include "panel/purchase_context.h"
#include "ui/shell/page_registry.h"

class QWidget;

namespace ovra {

// The sub-pages opened with a plan to buy and with an order to pay.
inline constexpr SubPageKey<shop::Plan> kPlanDetailPage{QLatin1String("planDetail")};
inline constexpr SubPageKey<PaymentRequest> kPaymentPage{QLatin1String("payment")};

// The purchase pages: the plans page (the "purchase" main page and the sub-page "plans"), and
// the sub-pages "planDetail", "payment" and "orders".
void registerPurchasePages(PageRegistry &registry, const PageContext &context);

// Pushes the plan detail page for the plan, or the payment page for an order, from a page.
void openPlanDetail(QWidget *from, PageRegistry &registry, const shop::Plan &plan);
void openPayment(QWidget *from, PageRegistry &registry, const PaymentRequest &request);

} // namespace ovra
