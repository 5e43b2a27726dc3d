/*
 * Drives the plan detail page: the selected billing period, a coupon checked with the panel, and
 * the purchase that cancels stale unpaid orders, creates a new order and hands on a payment
 * request. A coupon counts only while the selected period equals the period it was accepted for,
 * so appliedCoupon decides both what the summary takes off and which code the order carries.
 * verifyCoupon and purchase are coroutines guarded by m_checking and m_buying. Each keeps a
 * QPointer to itself and stops after any await if the object was destroyed in the meantime.
 */
#include "viewmodel/account/plan_detail_view_model.h"

#include <QPointer>

#include "common/app_log.h"
#include "l10n/app_localizations.h"
#include "panel/fetch_result.h"
#include "panel/panel_services.h"

namespace ovra {
namespace {

const QString kYearPeriod = QStringLiteral("year_price");
const QString kDepositPeriod = QStringLiteral("deposit");

// True only for an object whose "status" equals "success"; a missing key yields a null Json and
// fails the comparison.
bool isSuccess(const Json &reply)
{
    return reply.is_object() && reply.value("status", Json()) == "success";
}

} // namespace

PlanDetailViewModel::PlanDetailViewModel(PurchaseContext context, shop::Plan plan, QObject *parent)
    : QObject(parent)
    , m_context(std::move(context))
    , m_plan(std::move(plan))
{
    // The yearly period is preselected only when the plan has a yearly price; otherwise nothing is
    // selected and canBuy stays false until the user picks one.
    if (m_plan.yearPrice)
        m_selected = kYearPeriod;
}

std::vector<PlanPeriod> PlanDetailViewModel::periods() const
{
    std::vector<PlanPeriod> offered;
    // Keeps the order of planDetailPeriods() and drops each period whose price member (a pointer
    // to a member of shop::Plan) is empty.
    for (const PlanPeriod &period : planDetailPeriods())
        if ((m_plan.*(period.price)).has_value())
            offered.push_back(period);
    return offered;
}

void PlanDetailViewModel::selectPeriod(const QString &key)
{
    // A key that periodPrice finds no price for is ignored, leaving both the selection and the
    // coupon untouched.
    if (!periodPrice(m_plan, key))
        return;
    m_selected = key;
    // A coupon is checked for one period; another period needs a new check.
    m_coupon.reset();
    emit changed();
}

std::optional<Json> PlanDetailViewModel::appliedCoupon() const
{
    // For example, a coupon accepted for "year_price" returns nothing once the selection has moved
    // to another period.
    if (!m_coupon || m_selected != m_couponPeriod)
        return std::nullopt;
    return m_coupon;
}

QString PlanDetailViewModel::appliedCouponName() const
{
    const std::optional<Json> coupon = appliedCoupon();
    // A coupon that is not an object, or that has no string "name", gives an empty name.
    if (!coupon || !coupon->is_object())
        return {};
    const Json name = coupon->value("name", Json());
    return name.is_string() ? QString::fromStdString(name.get<std::string>()) : QString();
}

PaymentSummary PlanDetailViewModel::summary() const
{
    return paymentSummary(m_plan, m_selected, appliedCoupon());
}

QString PlanDetailViewModel::planLine() const
{
    QString traffic = QString::number(m_plan.transferEnable, 'f', 1);
    // At least one decimal, more when the allowance has them.
    const QString exact = QString::number(m_plan.transferEnable, 'g', 15);
    // Worked example: 100 gives "100.0" and "100", which has no dot, so "100.0 GB"; 1.25 gives
    // "1.25" from the 'g' form, so "1.25 GB".
    if (exact.contains(u'.'))
        traffic = exact;
    const QString devices = m_plan.deviceLimit
                                ? appLocalizations.purchaseDeviceCount(int(*m_plan.deviceLimit))
                                : appLocalizations.purchaseUnlimited();
    return appLocalizations.planDetailTrafficDevice(traffic + QStringLiteral(" GB"), devices);
}

void PlanDetailViewModel::setChecking(bool checking)
{
    m_checking = checking;
    emit changed();
}

void PlanDetailViewModel::setBuying(bool buying)
{
    m_buying = buying;
    emit changed();
}

QCoro::Task<void> PlanDetailViewModel::verifyCoupon()
{
    // Guards against a second check while one runs. The flag is set before validation, so every
    // early exit below has to clear it again.
    if (m_checking)
        co_return;
    setChecking(true);
    const QString code = m_couponText.trimmed();
    if (code.isEmpty()) {
        emit snackBar(appLocalizations.planDetailEnterCoupon());
        setChecking(false);
        co_return;
    }
    if (!m_selected) {
        emit snackBar(appLocalizations.planDetailSelectPeriodFirst());
        setChecking(false);
        co_return;
    }
    const std::optional<QString> token =
        m_context.accessToken ? m_context.accessToken() : std::nullopt;
    if (!token) {
        emit snackBar(appLocalizations.paymentNoAccessToken());
        setChecking(false);
        co_return;
    }
    // The period is captured before the await, so that the reply can be matched against the
    // selection as it stands afterwards.
    const QString period = *m_selected;
    QPointer<PlanDetailViewModel> self = this;
    try {
        OrderService service;
        const Json reply = co_await service.couponCheck(*token, m_plan.id, period, code);
        if (!self)
            co_return;
        const Json data = reply.is_object() ? reply.value("data", Json()) : Json();
        // Accepted only when the status is success and "data" is not null; the whole data object
        // becomes the applied coupon, and the code stored is the trimmed one that was sent.
        if (isSuccess(reply) && !data.is_null()) {
            // The period changed while the panel was asked: the answer is for the old one.
            if (m_selected == period) {
                m_coupon = data;
                m_couponCode = code;
                m_couponPeriod = period;
                emit snackBar(appLocalizations.planDetailCouponSuccess(appliedCouponName()));
            }
        } else {
            // Any rejection clears the applied coupon, whichever period it had been accepted for.
            m_coupon.reset();
            emit snackBar(appLocalizations.planDetailCouponInvalid());
        }
    } catch (...) {
        // The error is logged at debug level with a generic fallback text and shown to the user
        // with the localized verify-failed fallback.
        const std::exception_ptr error = std::current_exception();
        appLog(AppLogLevel::debug, QStringLiteral("couponCheck error: ") +
                                       errorToMessage(error, QStringLiteral("unknown error")));
        if (self)
            emit snackBar(errorToMessage(error, appLocalizations.planDetailCouponVerifyFailed()));
    }
    if (self)
        setChecking(false);
}

QCoro::Task<void> PlanDetailViewModel::purchase()
{
    // Validation runs before setBuying, so these early exits need not reset the flag.
    if (m_buying)
        co_return;
    if (!m_selected) {
        emit snackBar(appLocalizations.planDetailSelectPeriodFirst());
        co_return;
    }
    const std::optional<QString> token =
        m_context.accessToken ? m_context.accessToken() : std::nullopt;
    if (!token) {
        emit snackBar(appLocalizations.paymentNoAccessToken());
        co_return;
    }
    setBuying(true);
    // The amount is taken from the current summary, including any applied coupon, before any
    // await; the payment request carries this figure rather than one from the panel.
    const double amountYuan = summary().finalPriceYuan;
    const QString period = *m_selected;
    const std::optional<Json> coupon = appliedCoupon();
    // The code sent is the one the panel accepted, not whatever now sits in the text field, and
    // only while appliedCoupon() holds.
    const std::optional<QString> couponCode =
        coupon ? std::optional<QString>(m_couponCode) : std::nullopt;
    const qint64 planId = m_plan.id;
    // Read in the language of the moment: the payment page may stay open over a switch.
    const PaymentTitle title =
        m_plan.name == shop::Plan::kNoName
            ? PaymentTitle(&AppLocalizations::planDetailOrderDescription,
                           &AppLocalizations::orderUnknownPlan)
            : PaymentTitle(&AppLocalizations::planDetailOrderDescription, m_plan.name);
    QPointer<PlanDetailViewModel> self = this;
    try {
        OrderService orders;
        const std::vector<Order> existing = co_await orders.fetchUserOrders(*token);
        if (!self)
            co_return;
        // An unpaid order of another plan would otherwise stay open beside the new one;
        // top-ups are left alone.
        for (const Order &order : existing) {
            // Skips orders whose status is not 0, deposit top-ups and orders without a trade
            // number; every other status-0 order, of any plan, is cancelled in turn, awaiting each
            // one.
            if (order.status != 0 || order.period == kDepositPeriod || !order.tradeNo)
                continue;
            co_await orders.cancelOrder(*order.tradeNo, *token);
            if (!self)
                co_return;
        }
        const Json reply =
            co_await orders.createOrder(*token, planId, period, couponCode, std::nullopt, true);
        if (!self)
            co_return;
        const Json data = reply.is_object() ? reply.value("data", Json()) : Json();
        // Success needs "data" to be a non-empty string, which is taken as the new order's trade
        // number.
        if (isSuccess(reply) && data.is_string() && !data.get<std::string>().empty()) {
            PaymentRequest request;
            request.tradeNo = QString::fromStdString(data.get<std::string>());
            request.amountYuan = amountYuan;
            request.title = title;
            // allowBalance set to true lets the payment page offer the account's funds for this
            // order.
            request.allowBalance = true;
            emit paymentRequested(request);
        } else {
            emit snackBar(appLocalizations.planDetailOrderCreateFailed());
        }
    } catch (...) {
        // Any exception ends with the generic create-failed message; cancellations already done
        // before the failure remain in effect.
        if (self)
            emit snackBar(appLocalizations.planDetailOrderCreateFailed());
    }
    if (self)
        setBuying(false);
}

} // namespace ovra
