#pragma once

#include <optional>

#include "panel/commerce_records.h"
#include "panel/purchase_context.h"

class QWidget;

namespace ovra {

class PageRegistry;
struct PageContext;

// The purchase pages: the plans page (the "purchase" main page and the sub-page "plans"), and
// the sub-pages "planDetail", "payment" and "orders".
void registerPurchasePages(PageRegistry &registry, const PageContext &context);

// The purchase pages' context from the program's panel account; none without one.
std::optional<PurchaseContext> programPurchaseContext();

// Pushes the plan detail page for the plan, or the payment page for an order, from a page.
void openPlanDetail(QWidget *from, PageRegistry &registry, const shop::Plan &plan);
void openPayment(QWidget *from, PageRegistry &registry, const PaymentRequest &request);

} // namespace ovra
