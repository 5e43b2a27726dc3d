#pragma once

#include "state/first_connection_account.h"

namespace ovra::test {

// An account whose subscription is loaded and usable, so the first connection is ready once
// signed in with a profile.
class ReadyAccount : public FirstConnectAccount
{
public:
    std::optional<SubscriptionAllowance> subscription() const override
    {
        return SubscriptionAllowance{};
    }
    QCoro::Task<SubscriptionFetchOutcome> fetchSubscription() override
    {
        co_return SubscriptionFetchOutcome::ok;
    }
    QCoro::Task<bool> autoAddProfileFromURL() override { co_return false; }
};

} // namespace ovra::test
