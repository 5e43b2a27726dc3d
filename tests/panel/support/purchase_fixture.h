#pragma once

#include <memory>
#include <optional>

#include <QString>

#include "fakes/fake_panel.h"
#include "panel/account_state.h"
#include "panel/orders_holder.h"
#include "panel/purchase_context.h"
#include "panel/support/panel_test.h"

namespace ovra::test {

// The purchase pages' world over the scripted panel: a settings store, the recording
// application side, the two account notifiers, the orders held for the run and a sign-in state
// the test sets. Signing out clears what the application's sign-out clears.
class PurchaseFixture
{
public:
    PurchaseFixture();
    ~PurchaseFixture();

    FakePanel panel;
    TestStore store;
    RecordingBridge bridge;
    std::unique_ptr<UserInfoNotifier> userInfo;
    std::unique_ptr<UserSubscribeNotifier> userSubscribe;
    std::unique_ptr<OrdersHolder> orders;
    bool loggedIn = false;
    std::optional<QString> accessToken;

    PurchaseContext context();
    Preferences &preferences() { return *store.preferences; }

    // Stores the demo account's tokens and marks it signed in (no account fetch).
    void signIn();
    // The demo account's information and subscription fetched from the panel.
    void fetchAccount();
    // What the program's sign-out does with the account state.
    void signOut();
};

} // namespace ovra::test
