/*
 * Backs the plans page: header texts drawn from the user-info and subscription notifiers, and the
 * list of sellable plans, read first from preferences and then from the panel. loadPlans starts at
 * construction, and a timer repeats fetchPlansFromNetwork at timing::kPlansRefresh. A change of
 * user info from none to some starts a fetch, while a change from some to none clears the list.
 * The m_fetching flag keeps at most one fetch running at a time. The static chip helpers format a
 * single plan card and read no state.
 */
#include "viewmodel/account/plans_view_model.h"

#include <QDateTime>
#include <QPointer>
#include <QTimer>

#include "common/app_log.h"
#include "common/num_ext.h"
#include "panel/purchase_timing.h"
#include "l10n/app_localizations.h"
#include "panel/account_state.h"
#include "panel/fetch_result.h"
#include "panel/panel_app_bridge.h"
#include "panel/panel_keys.h"
#include "panel/panel_services.h"
#include "panel/purchase_figures.h"
#include "services/preferences.h"

namespace ovra {
namespace {

// 1024 to the third power, so byte counts are shown in binary gigabytes.
constexpr double kBytesPerGigabyte = 1073741824.0;

// A value that is not an array throws std::runtime_error, which loadPlans catches. Every entry
// goes through shop::Plan::fromJson and the result through sellablePlans, the same filter the
// network path uses.
std::vector<shop::Plan> readStoredPlans(const QString &text)
{
    const Json list = Json::parse(text.toStdString());
    if (!list.is_array())
        throw std::runtime_error("the stored plans are not a list");
    std::vector<shop::Plan> plans;
    for (const Json &entry : list)
        plans.push_back(shop::Plan::fromJson(entry));
    return sellablePlans(std::move(plans));
}

// Writes each plan's toJson into one array, the form that readStoredPlans reads back.
QString storedPlansText(const std::vector<shop::Plan> &plans)
{
    Json list = Json::array();
    for (const shop::Plan &plan : plans)
        list.push_back(plan.toJson());
    return QString::fromStdString(list.dump());
}

} // namespace

PlansViewModel::PlansViewModel(PurchaseContext context, QObject *parent)
    : QObject(parent)
    , m_context(std::move(context))
{
    // Records whether user info existed at the start, so that onUserInfoChanged reacts to
    // transitions rather than to every change.
    m_hadUserInfo = m_context.userInfo.state().userInfo.has_value();
    // Started without awaiting; the coroutine continues on its own after the preferences read
    // completes.
    loadPlans();
    connect(&m_context.userInfo, &UserInfoNotifier::stateChanged, this,
            &PlansViewModel::onUserInfoChanged);
    // A subscription change only redraws the header; the plan list stays untouched.
    connect(&m_context.userSubscribe, &UserSubscribeNotifier::stateChanged, this,
            &PlansViewModel::changed);
    m_refreshTimer = new QTimer(this);
    m_refreshTimer->setInterval(timing::kPlansRefresh.get());
    // Fires repeatedly; a tick that comes while a fetch is running is dropped by the m_fetching
    // guard.
    connect(m_refreshTimer, &QTimer::timeout, this, [this] { fetchPlansFromNetwork(); });
    m_refreshTimer->start();
}

bool PlansViewModel::isSignedIn() const
{
    return m_context.isLoggedIn && m_context.isLoggedIn();
}

bool PlansViewModel::isSessionExpired() const
{
    // If the accessToken callback is unset, that counts as no token; if isLoggedIn is unset, that
    // counts as signed out.
    return isSignedIn() && !(m_context.accessToken && m_context.accessToken());
}

QString PlansViewModel::currentPlanName() const
{
    const std::optional<UserSubscribe> &subscription = m_context.userSubscribe.state().subscription;
    return subscription ? subscription->plan.name : appLocalizations.purchaseNoPlan();
}

QString PlansViewModel::trafficText() const
{
    const std::optional<UserSubscribe> &subscription = m_context.userSubscribe.state().subscription;
    if (!subscription)
        return QStringLiteral("—");
    // Example: u + d = 5368709120 and transferEnable = 107374182400 give "5.0 / 100.0 GB".
    const double used = double(subscription->u + subscription->d) / kBytesPerGigabyte;
    const double allowed = double(subscription->transferEnable) / kBytesPerGigabyte;
    return QString::number(used, 'f', 1) + QStringLiteral(" / ") + QString::number(allowed, 'f', 1) +
           QStringLiteral(" GB");
}

QString PlansViewModel::expiryText() const
{
    // The subscription's expiry wins; the user info's is used only when there is no subscription.
    // A missing expiry or 0 reads as long-term.
    std::optional<qint64> expiry;
    if (const auto &subscription = m_context.userSubscribe.state().subscription)
        expiry = subscription->expiredAt;
    else if (const auto &info = m_context.userInfo.state().userInfo)
        expiry = info->expiredAt;
    if (!expiry || *expiry == 0)
        return appLocalizations.purchaseLongTermValid();
    // The expiry is in seconds since the epoch and is shown as a local date.
    const QString date =
        QDateTime::fromSecsSinceEpoch(*expiry).toLocalTime().toString(QStringLiteral("yyyy-MM-dd"));
    return appLocalizations.purchaseExpireAt(date);
}

void PlansViewModel::setPlans(std::optional<std::vector<shop::Plan>> plans, bool loading)
{
    m_plans = std::move(plans);
    m_loading = loading;
    emit changed();
}

QCoro::Task<void> PlansViewModel::loadPlans()
{
    QPointer<PlansViewModel> self = this;
    const std::optional<QString> stored =
        co_await m_context.preferences.getStringByKey(panel_keys::purchasePlans);
    if (!self)
        co_return;
    // Blank text or "[]" skips straight to the network. Unreadable stored text is logged, and the
    // network fetch still runs.
    if (stored && !stored->trimmed().isEmpty() && stored->trimmed() != QLatin1String("[]")) {
        try {
            setPlans(readStoredPlans(*stored), false);
        } catch (const std::exception &error) {
            appLog(QStringLiteral("Stored plans not read: ") + QString::fromUtf8(error.what()));
        }
    }
    co_await fetchPlansFromNetwork();
}

QCoro::Task<void> PlansViewModel::fetchPlansFromNetwork()
{
    // A second request is dropped, not queued, so the caller gets no fresh data from it.
    if (m_fetching)
        co_return;
    m_fetching = true;
    QPointer<PlansViewModel> self = this;
    const std::optional<QString> token =
        m_context.accessToken ? m_context.accessToken() : std::nullopt;
    // When signed out or without a token, the list is cleared and loading ends, so the page shows
    // no plans rather than stale ones.
    if (!isSignedIn() || !token) {
        setPlans(std::nullopt, false);
        m_fetching = false;
        co_return;
    }
    Preferences &preferences = m_context.preferences;
    try {
        PlanService service;
        std::vector<shop::Plan> plans = sellablePlans(co_await service.fetchPlanData(*token));
        if (!self)
            co_return;
        setPlans(plans, false);
        // An empty answer is shown but not stored, so the previous stored list survives until the
        // next start. The key is cleared before the new text is saved.
        if (!plans.empty()) {
            co_await preferences.clearStringByKey(panel_keys::purchasePlans);
            co_await preferences.saveStringByKey(panel_keys::purchasePlans, storedPlansText(plans));
        }
    } catch (...) {
        // On failure the current list is kept and only loading ends; the message comes from the
        // error, or the localized fallback when the error has none.
        if (self) {
            m_loading = false;
            emit changed();
            emit snackBar(
                errorToMessage(std::current_exception(), appLocalizations.purchaseLoadFailed()));
        }
    }
    // If the object was destroyed during a fetch, nothing is reset here.
    if (self)
        m_fetching = false;
}

void PlansViewModel::onUserInfoChanged()
{
    const bool hasUserInfo = m_context.userInfo.state().userInfo.has_value();
    // std::exchange stores the new state and returns the previous one, which makes the transition
    // visible.
    const bool had = std::exchange(m_hadUserInfo, hasUserInfo);
    if (!had && hasUserInfo) {
        // From no user info to some, as after a sign-in: shows loading and fetches, unless a fetch
        // is already running.
        if (!m_fetching) {
            m_loading = true;
            emit changed();
            fetchPlansFromNetwork();
        }
    } else if (had && !hasUserInfo) {
        // From some user info to none, as after a sign-out: the list is dropped and the body goes
        // back to loading.
        setPlans(std::nullopt, true);
    }
    // Emitted in every case, because the header texts depend on the user info.
    emit changed();
}

void PlansViewModel::pleaseSignIn()
{
    m_context.bridge.showNotifier(appLocalizations.purchasePleaseLogin());
}

void PlansViewModel::signInAgain()
{
    // The callback is copied first and called only after signOut and changed, so the sign-in form
    // opens once the session is gone.
    const std::function<void()> openSignIn = m_context.openSignIn;
    m_context.bridge.signOut();
    emit changed();
    if (openSignIn)
        openSignIn();
}

QString PlansViewModel::trafficChip(const shop::Plan &plan)
{
    // Rounded to whole gigabytes, so 100.0 gives "100 GB"; zero or less reads as unlimited
    // traffic.
    if (plan.transferEnable > 0)
        return appLocalizations.purchaseTrafficInfo(QString::number(plan.transferEnable, 'f', 0) +
                                                    QStringLiteral(" GB"));
    return appLocalizations.purchaseUnlimitedTraffic();
}

QString PlansViewModel::speedChip(const shop::Plan &plan)
{
    // Any value below 1 reads as unlimited speed.
    if (plan.speedLimit >= 1)
        return appLocalizations.purchaseSpeedInfo(QString::number(plan.speedLimit) +
                                                  QStringLiteral(" Mbps"));
    return appLocalizations.purchaseUnlimitedSpeed();
}

QString PlansViewModel::deviceChip(const shop::Plan &plan)
{
    return appLocalizations.purchaseDeviceInfo(
        plan.deviceLimit ? appLocalizations.purchaseDeviceCount(int(*plan.deviceLimit))
                         : appLocalizations.purchaseUnlimited());
}

QStringList PlansViewModel::priceChips(const shop::Plan &plan)
{
    QStringList chips;
    // Follows the order of planListPeriods() and skips periods without a price.
    for (const PlanPeriod &period : planListPeriods())
        if (const std::optional<double> price = plan.*(period.price))
            chips << period.labelText() + QStringLiteral(": ¥") + cenToYuanStr(*price);
    return chips;
}

std::optional<QString> PlansViewModel::lowestPriceText(const shop::Plan &plan)
{
    // No text when lowestPrice finds no price at all.
    const std::optional<double> lowest = lowestPrice(plan);
    if (!lowest)
        return std::nullopt;
    return QStringLiteral("¥") + cenToYuanStr(*lowest);
}

bool PlansViewModel::isYearlyRecommended(const shop::Plan &plan)
{
    // Having a yearly price is on its own enough to mark a plan as recommended.
    return plan.yearPrice.has_value();
}

} // namespace ovra
