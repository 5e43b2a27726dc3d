#include "panel/account_records.h"

#include <QDateTime>

namespace ovra {

SubscriptionUsability subscriptionUsability(const UserSubscribe &subscription, qint64 nowMs)
{
    if (subscription.transferEnable >= 1) {
        // u + d may pass the 64-bit range; a sum that overflows has certainly used it all.
        qint64 used = 0;
        if (__builtin_add_overflow(subscription.u, subscription.d, &used) ||
            used >= subscription.transferEnable)
            return SubscriptionUsability::trafficExhausted;
    }
    if (subscription.expiredAt != 0) {
        qint64 expiryMs = 0;
        const bool overflow =
            __builtin_mul_overflow(subscription.expiredAt, qint64(1000), &expiryMs);
        // An expiry too large for milliseconds lies far ahead (or far behind, when negative).
        if (overflow ? subscription.expiredAt < 0 : expiryMs < nowMs)
            return SubscriptionUsability::expired;
    }
    return SubscriptionUsability::usable;
}

SubscriptionUsability subscriptionUsability(const UserSubscribe &subscription)
{
    return subscriptionUsability(subscription, QDateTime::currentMSecsSinceEpoch());
}

bool isSubscriptionValid(const UserSubscribe &subscription)
{
    return subscriptionUsability(subscription) == SubscriptionUsability::usable;
}

bool isTrialSubscription(const UserSubscribe &subscription)
{
    const QString name = subscription.plan.name.toLower();
    return name.contains(QStringLiteral("试用")) || name.contains(QStringLiteral("体验")) ||
           name.contains(QLatin1String("trial"));
}

} // namespace ovra
