#include "panel/support/purchase_fixture.h"

#include "panel/http_service.h"
#include "panel/panel_keys.h"

namespace ovra::test {

PurchaseFixture::PurchaseFixture()
{
    usePanel(panel);
    bridge.apiBase = panel.baseUrl();
    userInfo = std::make_unique<UserInfoNotifier>(preferences());
    userSubscribe = std::make_unique<UserSubscribeNotifier>(preferences(), bridge);
    orders = std::make_unique<OrdersHolder>([this] { return accessToken; });
    bridge.onSignOut = [this] {
        loggedIn = false;
        accessToken.reset();
        clearSignOutKeys(preferences());
        userInfo->clearUserInfo();
        userSubscribe->clearSubscription();
        orders->clear();
    };
    awaitTask(HttpService::initialize());
    panel.clearLog();
}

PurchaseFixture::~PurchaseFixture()
{
    resetPanel();
}

PurchaseContext PurchaseFixture::context()
{
    return {preferences(),
            *userInfo,
            *userSubscribe,
            bridge,
            *orders,
            [this] { return loggedIn; },
            [this] { return accessToken; }};
}

void PurchaseFixture::signIn()
{
    awaitTask(storeSessionTokens(preferences(), FakePanel::kUserToken, FakePanel::kAccessToken));
    loggedIn = true;
    accessToken = FakePanel::kAccessToken;
}

void PurchaseFixture::fetchAccount()
{
    awaitTask(userInfo->fetchUserInfo());
    awaitTask(userSubscribe->fetchSubscription());
}

void PurchaseFixture::signOut()
{
    loggedIn = false;
    accessToken.reset();
    awaitTask(clearSignOutKeys(preferences()));
    userInfo->clearUserInfo();
    userSubscribe->clearSubscription();
    orders->clear();
}

} // namespace ovra::test
