/*
 * Builds and drives the purchase tests' fixture over the scripted panel. The constructor points
 * the bridge at the panel and wires the orders holder and the bridge's sign-out to the fixture's
 * own sign-in fields. It readies the HTTP service and only then speeds time up. The helpers change
 * the sign-in state and the panel's order list that the pages read.
 */
#include "panel/support/purchase_fixture.h"

#include "panel/http_service.h"
#include "panel/panel_keys.h"

namespace ovra::test {

PurchaseFixture::PurchaseFixture()
{
    bridge.apiBase = panel.baseUrl();
    // The lambda reads accessToken when it is called, so sign-in changes made after construction
    // reach the holder.
    orders = std::make_unique<OrdersHolder>([this] { return accessToken; });
    bridge.onSignOut = [this] {
        loggedIn = false;
        accessToken.reset();
        clearSignOutKeys(preferences());
        userInfo.clearUserInfo();
        userSubscribe.clearSubscription();
        orders->clear();
    };
    awaitTask(HttpService::initialize());
    // The requests made during setup are cleared, so tests count only their own.
    panel.clearLog();
    m_timeScale.emplace(0.05);
}

PurchaseFixture::~PurchaseFixture() = default;

PurchaseContext PurchaseFixture::context()
{
    // The sign-in state is passed as lambdas over this fixture, so the context reads the current
    // values rather than copies.
    return {preferences(),
            userInfo,
            userSubscribe,
            bridge,
            *orders,
            [this] { return loggedIn; },
            [this] { return accessToken; },
            {}};
}

void PurchaseFixture::signIn()
{
    storeTokens();
    loggedIn = true;
    accessToken = FakePanel::kAccessToken;
}

void PurchaseFixture::fetchAccount()
{
    awaitTask(userInfo.fetchUserInfo());
    awaitTask(userSubscribe.fetchSubscription());
}

void PurchaseFixture::signOut()
{
    loggedIn = false;
    accessToken.reset();
    awaitTask(clearSignOutKeys(preferences()));
    userInfo.clearUserInfo();
    userSubscribe.clearSubscription();
    orders->clear();
}

void PurchaseFixture::addOrder(const std::string &tradeNo, double cents, const std::string &period)
{
    panel.orders.push_back(panelOrderJson(tradeNo, 0, period, cents));
}

void PurchaseFixture::setOrderStatus(const std::string &tradeNo, int status)
{
    // Every order with this trade number is changed; an unknown number changes nothing.
    for (FakePanel::Json &order : panel.orders)
        if (order["trade_no"] == tradeNo)
            order["status"] = status;
}

FakePanel::Json panelOrderJson(const std::string &tradeNo, const FakePanel::Json &status,
                               const std::string &period, double cents, const std::string &planName)
{
    FakePanel::Json order = FakePanel::Json::object({{"trade_no", tradeNo},
                                                     {"total_amount", cents},
                                                     {"period", period},
                                                     {"status", status},
                                                     {"created_at", 1700000000}});
    if (!planName.empty())
        order["plan"] = FakePanel::Json::object({{"id", 1}, {"name", planName}});
    return order;
}

} // namespace ovra::test
