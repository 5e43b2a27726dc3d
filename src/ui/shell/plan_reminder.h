#pragma once

#include <optional>

#include <QDateTime>
#include <QString>

#include "app/app_account.h"

namespace ovra {

// Which plan reminder applies, in the order the first match wins.
enum class PlanReminderCase
{
    expired,
    expiring,
    packDepleted,
    cycleDepleted,
    packLow,
    trafficLow,
};

struct PlanReminder
{
    PlanReminderCase kind = PlanReminderCase::trafficLow;
    // "95.0" GiB used, "100.0" or "∞" allowed.
    QString used;
    QString total;
    // None: the plan never expires.
    std::optional<QDateTime> expiry;

    QString title() const;
    QString advice() const;
    QString usageText() const;
    // "Expires: 2026-12-14 09:05", or the no-expiry text.
    QString expiryText() const;
};

// The reminder a subscription calls for at `now`: traffic at 90 % or more of a limited
// allowance, traffic used up, an expired plan or one that expires within 72 hours. None when
// nothing applies.
std::optional<PlanReminder> planReminderFor(const AccountSubscription &subscription,
                                            const QDateTime &now);

} // namespace ovra
