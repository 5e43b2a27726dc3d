#pragma once

#include <optional>
#include <vector>

#include <QString>

#include "model/record.h"
#include "panel/commerce_records.h"

// The arithmetic of buying: plan periods and their prices, the coupon summary of the plan detail
// page, and paying an order from the account's funds. No rounding happens here; only the texts
// round.

namespace ovra {

class AppLocalizations;

// A billing period: the plan record's price key, which is also the period sent to the panel.
struct PlanPeriod
{
    QString key;
    std::optional<double> shop::Plan::*price = nullptr;
    QString (AppLocalizations::*label)() const = nullptr;

    QString labelText() const;
};

// The seven periods in the order the plan detail page offers them (monthly first).
const std::vector<PlanPeriod> &planDetailPeriods();
// The same periods in the order prices are listed on the plans page (one-time first).
const std::vector<PlanPeriod> &planListPeriods();
// The period of a key; none for an unknown key.
const PlanPeriod *planPeriod(const QString &key);

// The plan's price for a period key (cents); none when it is not sold for it.
std::optional<double> periodPrice(const shop::Plan &plan, const QString &key);
// The smallest price the plan has (0 counts); none without any.
std::optional<double> lowestPrice(const shop::Plan &plan);
// "¥" and the price in yuan, with the period's suffix (the one-time period has none).
QString periodPriceText(const QString &key, double cents);

// The plans that are on sale, by their display order (stable for equal orders).
std::vector<shop::Plan> sellablePlans(std::vector<shop::Plan> plans);

// The amounts of the plan detail page's summary.
struct PaymentSummary
{
    double originalCents = 0;
    double discountCents = 0;
    double finalPriceYuan = 0;

    bool operator==(const PaymentSummary &) const = default;
};

// The price of the period less the coupon: type 2 takes `value` percent, type 1 `value` cents,
// any other type nothing; the result in yuan clamped to 0 .. 1,000,000,000,000. No period, or a
// period the plan has no price for, costs 0.
PaymentSummary paymentSummary(const shop::Plan &plan, const std::optional<QString> &period,
                              const std::optional<Json> &coupon);

// Yuan (or any amount) times 100, to the nearest whole cent, halves away from zero.
qint64 yuanToCents(double yuan);
// Cents to the nearest whole cent, halves away from zero.
qint64 roundCents(double cents);

// Paying an order from the account's balance and commission, and what is left for a gateway.
struct BalancePayment
{
    qint64 orderAmount = 0;
    qint64 availableFunds = 0;
    // The smallest remainder a gateway may be left with after the funds.
    qint64 gatewayMinimum = 200;
    bool useBalance = false;
    bool allowBalance = false;

    qint64 appliedCents() const;
    qint64 remainderCents() const;
    // Something is left after the funds, and it is less than the gateway takes.
    bool belowMinimum() const;
    bool canUseBalance() const;
    qint64 amountDueCents() const;
    bool gatewayRequired() const;
    // The funds pay the whole order, whatever the switch says.
    bool balanceCovers() const { return availableFunds >= orderAmount; }
};

} // namespace ovra
