#pragma once

#include <memory>
#include <optional>

#include <QString>

#include "panel/orders_holder.h"
#include "panel/purchase_context.h"
#include "panel/support/account_fixture.h"
#include "support/test_support.h"

namespace ovra::test {

// The purchase pages' world: the account over the scripted panel, the orders held for the run
// and a sign-in state the test sets. Signing out clears what the application's sign-out clears.
// The panel address is chosen at full time, after that time runs twenty times faster until the
// fixture ends.
class PurchaseFixture : public AccountFixture
{
public:
    PurchaseFixture();
    ~PurchaseFixture();

    std::unique_ptr<OrdersHolder> orders;
    bool loggedIn = false;
    std::optional<QString> accessToken;

    PurchaseContext context();

    // Stores the demo account's tokens and marks it signed in (no account fetch).
    void signIn();
    // The demo account's information and subscription fetched from the panel.
    void fetchAccount();
    // What the program's sign-out does with the account state.
    void signOut();

    // A pending plan order on the panel; settling it later.
    void addOrder(const std::string &tradeNo, double cents,
                  const std::string &period = "month_price");
    void setOrderStatus(const std::string &tradeNo, int status);

private:
    std::optional<ScopedTimeScale> m_timeScale;
};

// An order as the panel lists it; without a plan when `planName` is empty.
FakePanel::Json panelOrderJson(const std::string &tradeNo, const FakePanel::Json &status,
                               const std::string &period, double cents = 1500,
                               const std::string &planName = "Standard");

} // namespace ovra::test
