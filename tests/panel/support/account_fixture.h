#pragma once

#include <optional>

#include <QString>

#include "fakes/fake_panel.h"
#include "fakes/recording_sign_in_host.h"
#include "panel/account_state.h"
#include "panel/support/panel_test.h"

namespace ovra::test {

// The account's state over a settings store on a temporary file: the recording application side
// and the two account notifiers.
struct AccountStores
{
    AccountStores() = default;
    AccountStores(const AccountStores &) = delete;
    AccountStores &operator=(const AccountStores &) = delete;

    TestStore store;
    RecordingBridge bridge;
    UserInfoNotifier userInfo{*store.preferences};
    UserSubscribeNotifier userSubscribe{*store.preferences, bridge};

    Preferences &preferences() { return *store.preferences; }
    // A settings value as the store hands it back.
    std::optional<QString> stored(const QString &key);
    // Stores the demo account's tokens as a sign-in does.
    void storeTokens();
};

// The account's state with the scripted panel chosen as the panel for the fixture's life. Made
// in a test's init() and dropped in its cleanup().
struct AccountFixture : AccountStores
{
    ChosenPanel panel;
};

} // namespace ovra::test
