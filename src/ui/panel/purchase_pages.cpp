#include "ui/panel/purchase_pages.h"

#include <QLabel>
#include <QVBoxLayout>

#include "app/app_account.h"
#include "panel/panel_account.h"
#include "ui/panel/orders_page.h"
#include "ui/panel/panel_pages.h"
#include "ui/panel/payment_page.h"
#include "ui/panel/plan_detail_page.h"
#include "ui/panel/plans_page.h"
#include "ui/panel/user_center_page.h"
#include "ui/shell/page_registry.h"
#include "ui/widgets/scaffold_navigator.h"

namespace ovra {
namespace {

// What the next "planDetail" or "payment" page is opened with; taken by its factory.
std::optional<shop::Plan> &pendingPlan()
{
    static std::optional<shop::Plan> plan;
    return plan;
}

std::optional<PaymentRequest> &pendingPayment()
{
    static std::optional<PaymentRequest> request;
    return request;
}

QWidget *plansPage(const PageContext &context)
{
    const std::optional<PurchaseContext> purchase = programPurchaseContext();
    return purchase ? new PlansPage(context.registry, *purchase) : nullptr;
}

} // namespace

std::optional<PurchaseContext> programPurchaseContext()
{
    auto *account = dynamic_cast<PanelAccount *>(appAccount());
    if (!account)
        return std::nullopt;
    return account->purchaseContext();
}

void registerPurchasePages(PageRegistry &registry, const PageContext &)
{
    // A sign-out takes the plans back to their first page; the orders, a plan and a payment
    // of the previous account close.
    registry.setFactory(PageLabel::purchase, followingSignOut(&plansPage, AtSignOut::returnHere));
    registry.addSubPage(QStringLiteral("plans"),
                        followingSignOut(&plansPage, AtSignOut::returnHere));
    registry.addSubPage(
        QStringLiteral("orders"), followingSignOut(
                                      [](const PageContext &context) -> QWidget * {
                                          const std::optional<PurchaseContext> purchase =
                                              programPurchaseContext();
                                          return purchase
                                                     ? new OrdersPage(context.registry, *purchase)
                                                     : nullptr;
                                      },
                                      AtSignOut::close));
    registry.addSubPage(
        QStringLiteral("planDetail"),
        followingSignOut(
            [](const PageContext &context) -> QWidget * {
                const std::optional<shop::Plan> plan = std::exchange(pendingPlan(), std::nullopt);
                const std::optional<PurchaseContext> purchase = programPurchaseContext();
                return plan && purchase ? new PlanDetailPage(context.registry, *purchase, *plan)
                                        : nullptr;
            },
            AtSignOut::close));
    registry.addSubPage(
        QStringLiteral("payment"),
        followingSignOut(
            [](const PageContext &) -> QWidget * {
                const std::optional<PaymentRequest> request =
                    std::exchange(pendingPayment(), std::nullopt);
                const std::optional<PurchaseContext> purchase = programPurchaseContext();
                return request && purchase ? new PaymentPage(*purchase, *request) : nullptr;
            },
            AtSignOut::close));
    // The user centre's top-up pays on the same page.
    ui::setPaymentPageOpener([&registry](QWidget *from, const PaymentRequest &request) {
        openPayment(from, registry, request);
    });
}

void openPlanDetail(QWidget *from, PageRegistry &registry, const shop::Plan &plan)
{
    pendingPlan() = plan;
    registry.pushSubPage(ui::Navigator::of(from), QStringLiteral("planDetail"));
    pendingPlan().reset();
}

void openPayment(QWidget *from, PageRegistry &registry, const PaymentRequest &request)
{
    pendingPayment() = request;
    registry.pushSubPage(ui::Navigator::of(from), QStringLiteral("payment"));
    pendingPayment().reset();
}

} // namespace ovra
