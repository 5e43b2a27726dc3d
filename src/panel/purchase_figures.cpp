/*
 * Implements the purchase arithmetic: seven period descriptors, each tying a price key to a Plan
 * member and a catalogue label, feed two fixed orderings. Key lookups search the detail ordering,
 * so only those seven keys resolve. paymentSummary turns a plan, a period key and a coupon object
 * into cents and a clamped yuan total. BalancePayment stores nothing derived; every figure is
 * worked out from its five fields on each call.
 */
#include "panel/purchase_figures.h"

#include <algorithm>
#include <cmath>

#include "common/num_ext.h"
#include "l10n/app_localizations.h"

namespace ovra {
namespace {

using shop::Plan;

const PlanPeriod kPeriodMonth{QStringLiteral("month_price"), &Plan::monthPrice,
                              &AppLocalizations::periodMonth};
const PlanPeriod kPeriodOnetime{QStringLiteral("onetime_price"), &Plan::onetimePrice,
                                &AppLocalizations::periodOnetime};
const PlanPeriod kPeriodQuarter{QStringLiteral("quarter_price"), &Plan::quarterPrice,
                                &AppLocalizations::periodQuarter};
const PlanPeriod kPeriodHalfYear{QStringLiteral("half_year_price"), &Plan::halfYearPrice,
                                 &AppLocalizations::periodHalfYear};
const PlanPeriod kPeriodYear{QStringLiteral("year_price"), &Plan::yearPrice,
                             &AppLocalizations::periodYear};
const PlanPeriod kPeriodTwoYear{QStringLiteral("two_year_price"), &Plan::twoYearPrice,
                                &AppLocalizations::periodTwoYear};
const PlanPeriod kPeriodThreeYear{QStringLiteral("three_year_price"), &Plan::threeYearPrice,
                                  &AppLocalizations::periodThreeYear};

// The upper clamp in paymentSummary; it also catches an infinite total, which passes the NaN test.
constexpr double kLargestPayableYuan = 1'000'000'000'000.0;

// A coupon's number: a JSON number, or a text holding one; anything else none.
std::optional<double> couponNumber(const Json &coupon, const char *key)
{
    if (!coupon.is_object() || !coupon.contains(key))
        return std::nullopt;
    const Json &value = coupon[key];
    if (value.is_number())
        return value.get<double>();
    if (value.is_string()) {
        bool ok = false;
        const double parsed = QString::fromStdString(value.get<std::string>()).trimmed().toDouble(&ok);
        if (ok)
            return parsed;
    }
    return std::nullopt;
}

} // namespace

QString PlanPeriod::labelText() const
{
    // Without a catalogue label the raw key, such as "month_price", is shown.
    return label ? (appLocalizations.*label)() : key;
}

const std::vector<PlanPeriod> &planDetailPeriods()
{
    static const std::vector<PlanPeriod> periods{kPeriodMonth,   kPeriodOnetime, kPeriodQuarter,
                                                 kPeriodHalfYear, kPeriodYear,   kPeriodTwoYear,
                                                 kPeriodThreeYear};
    return periods;
}

const std::vector<PlanPeriod> &planListPeriods()
{
    static const std::vector<PlanPeriod> periods{kPeriodOnetime, kPeriodMonth,   kPeriodQuarter,
                                                 kPeriodHalfYear, kPeriodYear,   kPeriodTwoYear,
                                                 kPeriodThreeYear};
    return periods;
}

const PlanPeriod *planPeriod(const QString &key)
{
    // Both orderings hold the same seven periods, so searching the detail one loses nothing. The
    // pointer refers into the function-local static vector and stays valid for the run.
    for (const PlanPeriod &period : planDetailPeriods())
        if (period.key == key)
            return &period;
    return nullptr;
}

std::optional<double> periodPrice(const shop::Plan &plan, const QString &key)
{
    const PlanPeriod *period = planPeriod(key);
    // An unknown key and a period the plan is not sold for both give none.
    return period ? plan.*(period->price) : std::nullopt;
}

std::optional<double> lowestPrice(const shop::Plan &plan)
{
    std::optional<double> lowest;
    // The strict comparison keeps the first of equal prices, and a price of 0 beats any positive
    // one.
    for (const PlanPeriod &period : planListPeriods()) {
        const std::optional<double> price = plan.*(period.price);
        if (price && (!lowest || *price < *lowest))
            lowest = price;
    }
    return lowest;
}

QString periodPriceText(const QString &key, double cents)
{
    const QString yuan = cenToYuanStr(cents);
    // "onetime_price" and any unknown key fall through to the bare "¥" form.
    if (key == QLatin1String("month_price"))
        return appLocalizations.planDetailPricePerMonth(yuan);
    if (key == QLatin1String("quarter_price"))
        return appLocalizations.planDetailPricePerQuarter(yuan);
    if (key == QLatin1String("half_year_price"))
        return appLocalizations.planDetailPricePerHalfYear(yuan);
    if (key == QLatin1String("year_price"))
        return appLocalizations.planDetailPricePerYear(yuan);
    if (key == QLatin1String("two_year_price"))
        return appLocalizations.planDetailPricePerTwoYears(yuan);
    if (key == QLatin1String("three_year_price"))
        return appLocalizations.planDetailPricePerThreeYears(yuan);
    return QStringLiteral("¥") + yuan;
}

std::vector<shop::Plan> sellablePlans(std::vector<shop::Plan> plans)
{
    // Unsold plans are dropped before sorting; the stable sort keeps the incoming order of plans
    // with equal sort values.
    std::erase_if(plans, [](const shop::Plan &plan) { return !plan.sell; });
    std::stable_sort(plans.begin(), plans.end(),
                     [](const shop::Plan &a, const shop::Plan &b) { return a.sort < b.sort; });
    return plans;
}

PaymentSummary paymentSummary(const shop::Plan &plan, const std::optional<QString> &period,
                              const std::optional<Json> &coupon)
{
    PaymentSummary summary;
    // Without a period, originalCents stays 0 and so does the total.
    if (period)
        summary.originalCents = periodPrice(plan, *period).value_or(0);
    if (coupon) {
        const std::optional<double> type = couponNumber(*coupon, "type");
        const double value = couponNumber(*coupon, "value").value_or(0);
        // The type is compared as an optional double, so none matches neither branch. For a price
        // of 8000 cents, type 2 with value 25 takes 2000 cents (60 yuan left); type 1 with value
        // 500 takes 500 cents (75 yuan left). A discount above the price goes negative and is
        // clamped to 0.
        if (type == 2.0)
            summary.discountCents = value / 100 * summary.originalCents;
        else if (type == 1.0)
            summary.discountCents = value;
    }
    // Cents become yuan here without any rounding.
    const double yuan = (summary.originalCents - summary.discountCents) / 100;
    // A NaN from a broken price counts as nothing to pay rather than reaching the panel.
    summary.finalPriceYuan = std::isnan(yuan) ? 0 : std::clamp(yuan, 0.0, kLargestPayableYuan);
    return summary;
}

qint64 roundCents(double cents)
{
    // NaN and infinities become 0, since llround has no meaningful result for them.
    if (!std::isfinite(cents))
        return 0;
    return static_cast<qint64>(std::llround(cents));
}

qint64 yuanToCents(double yuan)
{
    // For example, 80.5 yuan gives 8050 cents.
    return roundCents(yuan * 100);
}

qint64 BalancePayment::appliedCents() const
{
    // With an order of 1000 cents and funds of 850, 850 is applied and 150 remains. A gateway
    // minimum of 200 then makes belowMinimum true and canUseBalance false. With funds of 1200,
    // 1000 is applied and nothing remains.
    return std::min(availableFunds, orderAmount);
}

qint64 BalancePayment::remainderCents() const
{
    return orderAmount - appliedCents();
}

bool BalancePayment::belowMinimum() const
{
    // When the funds cover the order, the first test fails, so a zero remainder never counts as
    // below the minimum.
    return orderAmount > appliedCents() && remainderCents() < gatewayMinimum;
}

bool BalancePayment::canUseBalance() const
{
    // Zero or negative funds rule the balance out, as does a remainder the gateway would refuse.
    return allowBalance && availableFunds > 0 && !belowMinimum();
}

qint64 BalancePayment::amountDueCents() const
{
    // useBalance is taken as it is, without checking canUseBalance.
    return useBalance ? remainderCents() : orderAmount;
}

bool BalancePayment::gatewayRequired() const
{
    // A gateway is needed unless the balance is switched on and the funds reach the whole order
    // amount.
    return !(useBalance && availableFunds >= orderAmount);
}

} // namespace ovra
