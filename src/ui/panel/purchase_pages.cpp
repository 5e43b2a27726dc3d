/*
 * Registers the purchase pages with the page registry. One factory builds the plans page both as
 * the "purchase" main page and as the "plans" sub-page, and typed sub-page keys let the plan
 * detail and payment pages receive a plan or a payment request. Every factory is wrapped by
 * followingSignOut with a sign-out behaviour, and every factory returns no widget when the context
 * has no account. The two open functions push those typed sub-pages from any widget's navigator.
 */
#include "ui/panel/purchase_pages.h"

#include "ui/panel/order_record_page.h"
#include "ui/panel/panel_pages.h"
#include "ui/panel/purchase_payment_page.h"
#include "ui/panel/purchase_detail_page.h"
#include "ui/panel/purchase_page.h"
#include "ui/widgets/scaffold_navigator.h"

namespace ovra {
namespace {

// Without an account there is no purchase context to build from, so the factory yields nullptr.
QWidget *plansPage(const PageContext &context)
{
    return context.account ? new PurchasePage(context.registry, context.account->purchase)
                           : nullptr;
}

} // namespace

void registerPurchasePages(PageRegistry &registry, const PageContext &)
{
    // A sign-out takes the plans back to their first page; the orders, a plan and a payment
    // of the previous account close.
    registry.setFactory(PageLabel::purchase, followingSignOut(&plansPage, AtSignOut::returnHere));
    // The same factory as the main page, so both entries build identical plans pages.
    registry.addSubPage(QStringLiteral("plans"),
                        followingSignOut(&plansPage, AtSignOut::returnHere));
    registry.addSubPage(QStringLiteral("orders"),
                        followingSignOut(
                            [](const PageContext &context) -> QWidget * {
                                return context.account ? new OrderRecordPage(context.registry,
                                                                        context.account->purchase)
                                                       : nullptr;
                            },
                            AtSignOut::close));
    // The key is typed with shop::Plan, so the plan given to pushSubPage arrives here as the
    // factory's second argument.
    registry.addSubPage(kPlanDetailPage,
                        followingSignOut<shop::Plan>(
                            [](const PageContext &context, const shop::Plan &plan) -> QWidget * {
                                return context.account
                                           ? new PurchaseDetailPage(context.registry,
                                                                context.account->purchase, plan)
                                           : nullptr;
                            },
                            AtSignOut::close));
    // Unlike the other pages, the payment page takes no registry; it builds from the account's
    // purchase context and the request alone.
    registry.addSubPage(kPaymentPage,
                        followingSignOut<PaymentRequest>(
                            [](const PageContext &context,
                               const PaymentRequest &request) -> QWidget * {
                                return context.account
                                           ? new PurchasePaymentPage(context.account->purchase,
                                                                     request)
                                           : nullptr;
                            },
                            AtSignOut::close));
}

// Uses the navigator that holds the given widget, so the detail page stacks above the page it was
// opened from.
void openPlanDetail(QWidget *from, PageRegistry &registry, const shop::Plan &plan)
{
    registry.pushSubPage(ui::Navigator::of(from), kPlanDetailPage, plan);
}

// Pushes the payment sub-page with its request, in the same way as openPlanDetail.
void openPayment(QWidget *from, PageRegistry &registry, const PaymentRequest &request)
{
    registry.pushSubPage(ui::Navigator::of(from), kPaymentPage, request);
}

} // namespace ovra
