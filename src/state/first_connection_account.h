#pragma once

#include <optional>

#include <QObject>

#include <qcoro/qcorotask.h>

#include "common/enum_table.h"

namespace ovra {

// The fields of the panel's subscription that decide whether it may become a profile.
struct SubscriptionAllowance
{
    // Seconds since the epoch; 0: never expires.
    qint64 expiredAt = 0;
    // Bytes used up and down.
    qint64 u = 0;
    qint64 d = 0;
    // Bytes allowed; 0 or less: no limit.
    qint64 transferEnable = 0;

    bool operator==(const SubscriptionAllowance &) const = default;
};

// Traffic left ("u" + "d" below the allowance, or no limit) and not expired ("expired_at" 0, or
// its milliseconds at least `nowMs`). Sums and products too large for 64 bits count as far ahead.
bool isSubscriptionUsable(const SubscriptionAllowance &subscription, qint64 nowMs);

// The kinds of result of the panel's subscription fetch.
OVRA_ENUM(SubscriptionFetchOutcome, ok, authInvalid, transient, malformed)

// What the first-connection state needs of the account, which sits above this layer: the panel
// layer implements it over its subscription state and the controller's automatic profile add;
// tests use a fake.
class FirstConnectAccount : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // The loaded subscription; none while none is loaded.
    virtual std::optional<SubscriptionAllowance> subscription() const = 0;
    // The panel's subscription fetch; a loaded subscription shows in subscription() and is
    // announced by subscriptionChanged().
    virtual QCoro::Task<SubscriptionFetchOutcome> fetchSubscription() = 0;
    // The controller's automatic profile add; throws when there is no controller.
    virtual QCoro::Task<bool> autoAddProfileFromURL() = 0;

signals:
    void subscriptionChanged();
};

} // namespace ovra
