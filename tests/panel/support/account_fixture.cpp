/*
 * AccountStores helpers that run a settings read, or the storing of the demo tokens, to completion
 * through awaitTask.
 */
#include "panel/support/account_fixture.h"

#include "panel/panel_keys.h"

namespace ovra::test {

std::optional<QString> AccountStores::stored(const QString &key)
{
    return awaitTask(preferences().getStringByKey(key));
}

void AccountStores::storeTokens()
{
    awaitTask(storeSessionTokens(preferences(), FakePanel::kUserToken, FakePanel::kAccessToken));
}

} // namespace ovra::test
