/*
 * Decides which plan reminder a subscription calls for and turns it into display text.
 * planReminderFor adds upload and download against the allowance, compares the expiry with `now`,
 * and picks exactly one case by priority. It also stores the GiB amounts and the expiry time
 * already formatted. The PlanReminder methods then only map that case and those strings to
 * localized title, advice, usage and expiry text.
 */
#include "ui/shell/plan_reminder.h"

#include <algorithm>

#include "l10n/app_localizations.h"

namespace ovra {
namespace {

// 2^30 bytes, so 1610612736 bytes shows as "1.5".
constexpr double kGiB = 1073741824.0;
// 72 hours in seconds, 259200.
constexpr qint64 kExpiringWindowSecs = 72 * 3600;

QString gib(double bytes)
{
    return QString::number(bytes / kGiB, 'f', 1);
}

} // namespace

std::optional<PlanReminder> planReminderFor(const AccountSubscription &subscription,
                                            const QDateTime &now)
{
    // Used traffic is upload plus download, each converted to double before adding.
    const double used = double(subscription.u) + double(subscription.d);
    const double total = double(subscription.transferEnable);
    // An allowance of 0 or less counts as unlimited: neither traffic case can fire and the
    // division is never reached. Example: 95 GiB used of 100 GiB gives 0.95, so the reminder is
    // low.
    const bool low = total > 0 && used / total >= 0.9;
    const bool usedUp = total > 0 && used >= total;
    // An expiredAt of 0 means the plan never expires.
    const bool hasExpiry = subscription.expiredAt != 0;
    std::optional<QDateTime> expiry;
    if (hasExpiry)
        expiry = QDateTime::fromSecsSinceEpoch(subscription.expiredAt);
    // The test is strict. At the exact expiry second the plan is not yet expired but counts as
    // expiring, because secsTo is 0.
    const bool expired = hasExpiry && now > *expiry;
    // Example: 48 hours left gives 172800 ≤ 259200, so the plan is expiring.
    const bool expiring = hasExpiry && !expired && now.secsTo(*expiry) <= kExpiringWindowSecs;
    if (!low && !usedUp && !expired && !expiring)
        return std::nullopt;

    PlanReminder reminder;
    // Expiry cases win over traffic cases, and usedUp is tested before low because used-up traffic
    // is always also above 90 %. hasExpiry splits a cycle plan from a pack with no end date.
    if (expired)
        reminder.kind = PlanReminderCase::expired;
    else if (expiring)
        reminder.kind = PlanReminderCase::expiring;
    else if (usedUp)
        reminder.kind =
            hasExpiry ? PlanReminderCase::cycleDepleted : PlanReminderCase::packDepleted;
    else
        reminder.kind = hasExpiry ? PlanReminderCase::trafficLow : PlanReminderCase::packLow;
    // Clamped so a negative counter sum shows as 0.0, not as a negative amount.
    reminder.used = gib(std::max(0.0, used));
    // Without this branch an unlimited allowance would show "0.0", since total is then 0 or less.
    reminder.total = subscription.transferEnable < 1 ? QStringLiteral("∞") : gib(total);
    reminder.expiry = expiry;
    return reminder;
}

QString PlanReminder::title() const
{
    const auto &l = appLocalizations;
    switch (kind) {
    case PlanReminderCase::expired:
        return l.appPlanExpiredTitle();
    case PlanReminderCase::expiring:
        return l.appPlanExpiringTitle();
    case PlanReminderCase::packDepleted:
        return l.appTrafficPackDepletedTitle();
    case PlanReminderCase::cycleDepleted:
        return l.appTrafficCycleDepletedTitle();
    case PlanReminderCase::packLow:
        return l.appTrafficPackLowTitle();
    case PlanReminderCase::trafficLow:
        return l.appTrafficLowTitle();
    }
    // Reached only for a value outside the enum.
    return {};
}

QString PlanReminder::advice() const
{
    const auto &l = appLocalizations;
    switch (kind) {
    case PlanReminderCase::expired:
        return l.appPlanExpiredAdvice();
    case PlanReminderCase::expiring:
        return l.appPlanExpiringAdvice();
    case PlanReminderCase::packDepleted:
        return l.appTrafficPackDepletedAdvice();
    case PlanReminderCase::cycleDepleted:
        return l.appTrafficCycleDepletedAdvice();
    case PlanReminderCase::packLow:
        return l.appTrafficPackLowAdvice();
    case PlanReminderCase::trafficLow:
        return l.appTrafficLowAdvice();
    }
    // Reached only for a value outside the enum.
    return {};
}

QString PlanReminder::usageText() const
{
    return appLocalizations.appTrafficUsedOfTotal(used, total);
}

QString PlanReminder::expiryText() const
{
    if (!expiry)
        return appLocalizations.appNoExpiry();
    // Shown in local time to the minute.
    return appLocalizations.appExpiryTime(
        expiry->toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")));
}

} // namespace ovra
