/*
 * Runs the payment page for one order. It loads the payment methods and the gateway minimum, and
 * works out how much of the balance and commission can be applied. It then submits the order and
 * follows up in one of two ways: opening a web gateway watched by an OrderPaymentWatcher, or a
 * success path that polls the subscription until the plan changes. The notifiers and the bridge
 * come from PurchaseContext. Each coroutine holds a QPointer to the page and stops touching
 * members once the page is gone. m_handled makes the success and cancellation outcomes take effect
 * at most once, and m_submitting and m_awaitingGateway block a second pay while one is in flight.
 */
#include "viewmodel/account/payment_view_model.h"

#include <algorithm>

#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>

#include <qcoro/qcorotimer.h>

#include "common/num_ext.h"
#include "panel/purchase_timing.h"
#include "l10n/app_localizations.h"
#include "panel/account_state.h"
#include "panel/fetch_result.h"
#include "panel/http_service.h"
#include "panel/panel_app_bridge.h"
#include "panel/panel_services.h"

namespace ovra {
namespace {

// The most subscription polls after a payment; the time budget can end the loop sooner.
constexpr int kPaymentSyncAttempts = 6;

// Refreshes run after a payment or on page open as a best effort, so any failure is swallowed;
// callers start them without awaiting.
QCoro::Task<void> refreshUserInfoQuietly(UserInfoNotifier &userInfo)
{
    try {
        co_await userInfo.fetchUserInfo();
    } catch (...) {
    }
}

QCoro::Task<void> replaceProfileQuietly(PanelAppBridge &bridge, UserSubscribe subscription)
{
    try {
        co_await bridge.replaceProfileFromSubscription(std::move(subscription));
    } catch (...) {
    }
}

// An entry without an integer id is dropped. The other fields are optional, and an empty icon
// string leaves the icon unset.
std::optional<PaymentMethod> readMethod(const Json &entry)
{
    if (!entry.is_object())
        return std::nullopt;
    PaymentMethod method;
    const Json id = entry.value("id", Json());
    if (!id.is_number_integer())
        return std::nullopt;
    method.id = id.get<qint64>();
    const Json name = entry.value("name", Json());
    if (name.is_string())
        method.name = QString::fromStdString(name.get<std::string>());
    const Json payment = entry.value("payment", Json());
    if (payment.is_string())
        method.payment = QString::fromStdString(payment.get<std::string>());
    const Json icon = entry.value("icon", Json());
    if (icon.is_string() && !icon.get<std::string>().empty())
        method.icon = QString::fromStdString(icon.get<std::string>());
    return method;
}

} // namespace

// The fields compared to tell whether a payment changed the plan; with no subscription the default
// snapshot is used.
PlanSnapshot PlanSnapshot::from(const std::optional<UserSubscribe> &subscription)
{
    if (!subscription)
        return {};
    return {subscription->planId, subscription->expiredAt, subscription->transferEnable,
            subscription->token};
}

PaymentViewModel::PaymentViewModel(PurchaseContext context, PaymentRequest request,
                                   OrderPaymentWatcher::Fetcher fetcher, QObject *parent)
    : QObject(parent)
    , m_context(std::move(context))
    , m_request(std::move(request))
    , m_watcher(std::move(fetcher), timing::kPaymentWatchInterval, timing::kPaymentWatchLimit)
{
    // New user information can change the available funds, so a balance choice that no longer
    // qualifies is turned off before views redraw.
    connect(&m_context.userInfo, &UserInfoNotifier::stateChanged, this, [this] {
        syncBalanceSelection();
        emit changed();
    });
    // Both fetches start here and are not awaited; each ends by emitting changed.
    fetchPaymentMethods();
    fetchPaymentMinAmount();
    // After the first frame: the funds shown should be fresh.
    QTimer::singleShot(0, this, [this] { refreshUserInfoQuietly(m_context.userInfo); });
}

PaymentViewModel::~PaymentViewModel()
{
    // The watcher is stopped explicitly, so its polling ends with the page.
    m_watcher.stop();
}

std::optional<QString> PaymentViewModel::token() const
{
    return m_context.accessToken ? m_context.accessToken() : std::nullopt;
}

void PaymentViewModel::notify(const QString &text)
{
    m_context.bridge.showNotifier(text);
}

qint64 PaymentViewModel::availableFunds() const
{
    const std::optional<UserInfo> &info = m_context.userInfo.state().userInfo;
    // The balance and the commission balance together, passed through roundCents; 0 while no user
    // information is held.
    return info ? roundCents(info->balance + info->commissionBalance) : 0;
}

BalancePayment PaymentViewModel::balance() const
{
    BalancePayment payment;
    // The request's yuan amount is converted with yuanToCents before BalancePayment works out the
    // split.
    payment.orderAmount = yuanToCents(m_request.amountYuan);
    payment.availableFunds = availableFunds();
    payment.gatewayMinimum = m_gatewayMinimum;
    payment.useBalance = m_useBalance;
    payment.allowBalance = m_request.allowBalance;
    return payment;
}

bool PaymentViewModel::showBelowMinimumNote() const
{
    const BalancePayment payment = balance();
    // The note is shown only when the balance cannot be used, there are funds, and BalancePayment
    // reports the amount as below the minimum.
    return !payment.canUseBalance() && payment.availableFunds > 0 && payment.belowMinimum();
}

QString PaymentViewModel::dueCaption() const
{
    // The "due after balance" caption is used only when the balance is on and actually takes a
    // positive amount off.
    return m_useBalance && balance().appliedCents() > 0 ? appLocalizations.balanceDueAfter()
                                                        : appLocalizations.amountPayable();
}

QString PaymentViewModel::dueText() const
{
    return QStringLiteral("¥") + cenToYuanStr(double(balance().amountDueCents()));
}

QUrl PaymentViewModel::returnUrl() const
{
    // The trade number is percent-encoded, so it stays a single path segment.
    return QUrl(HttpService::baseUrl() + QStringLiteral("/order/") +
                QString::fromLatin1(QUrl::toPercentEncoding(m_request.tradeNo)));
}

QCoro::Task<void> PaymentViewModel::fetchPaymentMethods()
{
    const std::optional<QString> accessToken = token();
    // Without a token the method list stops loading, so the page does not spin forever, and a
    // notifier explains why.
    if (!accessToken) {
        notify(appLocalizations.paymentNoAccessToken());
        m_loadingMethods = false;
        emit changed();
        co_return;
    }
    QPointer<PaymentViewModel> self = this;
    try {
        PaymentService service;
        const Json list = co_await service.getPaymentMethods(*accessToken);
        if (!self)
            co_return;
        std::vector<PaymentMethod> methods;
        if (list.is_array())
            for (const Json &entry : list)
                if (std::optional<PaymentMethod> method = readMethod(entry))
                    methods.push_back(*method);
        m_methods = std::move(methods);
        // A previous selection is kept only if the reloaded list still offers that id.
        if (m_selected &&
            std::none_of(m_methods.begin(), m_methods.end(),
                         [this](const PaymentMethod &method) { return method.id == *m_selected; }))
            m_selected.reset();
        m_loadingMethods = false;
        emit changed();
    } catch (...) {
        if (!self)
            co_return;
        m_loadingMethods = false;
        emit changed();
        notify(errorToMessage(std::current_exception(),
                              appLocalizations.paymentFetchMethodsFailed()));
    }
}

QCoro::Task<void> PaymentViewModel::fetchPaymentMinAmount()
{
    const std::optional<QString> accessToken = token();
    if (!accessToken)
        co_return;
    QPointer<PaymentViewModel> self = this;
    PaymentService service;
    const qint64 minimum = co_await service.getPaymentMinAmount(*accessToken);
    if (!self)
        co_return;
    m_gatewayMinimum = minimum;
    // A new minimum can disqualify the balance, so the choice is checked again.
    syncBalanceSelection();
    emit changed();
}

void PaymentViewModel::syncBalanceSelection()
{
    // This only ever turns the balance off; switching it on is left to the user.
    if (m_useBalance && !balance().canUseBalance()) {
        m_useBalance = false;
        emit changed();
    }
}

void PaymentViewModel::setUseBalance(bool on)
{
    // Switching on is refused when the balance does not qualify; switching off is always allowed.
    if (on && !balance().canUseBalance())
        return;
    if (m_useBalance == on)
        return;
    m_useBalance = on;
    emit changed();
}

void PaymentViewModel::selectMethod(qint64 id)
{
    // Any id is stored; submitPayment checks it against the loaded list.
    m_selected = id;
    emit changed();
}

void PaymentViewModel::tradeNoCopied()
{
    notify(appLocalizations.paymentOrderNoCopied());
}

QCoro::Task<void> PaymentViewModel::pay()
{
    // A pay while submitting or while a gateway is open is ignored.
    if (m_submitting || m_awaitingGateway)
        co_return;
    m_submitting = true;
    emit changed();
    QPointer<PaymentViewModel> self = this;
    co_await submitPayment();
    // The flag is cleared only if the page still exists; submitPayment reports its own errors.
    if (self) {
        m_submitting = false;
        emit changed();
    }
}

QCoro::Task<void> PaymentViewModel::submitPayment()
{
    const BalancePayment payment = balance();
    // The balance counts only when it is switched on and still qualifies. When it covers the whole
    // amount, no gateway method is needed.
    const bool payWithFunds = m_useBalance && payment.canUseBalance();
    const bool fundsCoverAll = payWithFunds && payment.balanceCovers();
    const bool methodChosen =
        m_selected && std::any_of(m_methods.begin(), m_methods.end(),
                                  [this](const PaymentMethod &m) { return m.id == *m_selected; });
    // Example: if the funds cover everything, an unchosen method is fine; otherwise a selected id
    // must be in the loaded list, or a hint is shown and nothing is sent.
    if (!fundsCoverAll && !methodChosen) {
        notify(appLocalizations.paymentSelectMethodHint());
        co_return;
    }
    // Method "0" is sent when the funds pay in full; otherwise the selected id is sent.
    const QString method = fundsCoverAll ? QStringLiteral("0") : QString::number(*m_selected);
    const std::optional<QString> accessToken = token();
    if (!accessToken) {
        notify(appLocalizations.paymentNoAccessToken());
        co_return;
    }
    QPointer<PaymentViewModel> self = this;
    // The shared notifier and bridge are taken by reference before the await, so the refresh and
    // the catch below can use them after the page has closed.
    UserInfoNotifier &userInfo = m_context.userInfo;
    PanelAppBridge &bridge = m_context.bridge;
    try {
        PaymentService service;
        const Json reply =
            co_await service.submitOrder(m_request.tradeNo, method, *accessToken, payWithFunds);
        // Funds were spent, so they are refreshed even if the page has gone.
        if (payWithFunds)
            refreshUserInfoQuietly(userInfo);
        if (!self)
            co_return;
        if (!reply.is_object() || !reply.contains("type") || !reply.contains("data")) {
            notify(appLocalizations.paymentSubmitFailed());
            co_return;
        }
        const Json &type = reply["type"];
        const Json &data = reply["data"];
        // type -1 with data true means the order is already paid. type 1 with a non-empty string
        // is a gateway address. Any other reply is a failure.
        if (type.is_number() && type.get<double>() == -1 && data.is_boolean() &&
            data.get<bool>()) {
            onPaymentSuccess();
            co_return;
        }
        if (type.is_number() && type.get<double>() == 1 && data.is_string() &&
            !data.get<std::string>().empty()) {
            handOverToGateway(QString::fromStdString(data.get<std::string>()));
            co_return;
        }
        notify(appLocalizations.paymentSubmitFailed());
    } catch (...) {
        bridge.showNotifier(
            errorToMessage(std::current_exception(), appLocalizations.paymentSubmitFailed()));
    }
}

void PaymentViewModel::handOverToGateway(const QString &address)
{
    // StrictMode rejects loosely formed addresses, which then fail the checks below.
    const QUrl url(address, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    // Only a web address goes to the web view; anything else is a failed checkout.
    if (!url.isValid() || url.host().isEmpty() ||
        (scheme != QLatin1String("https") && scheme != QLatin1String("http"))) {
        notify(appLocalizations.paymentSubmitFailed());
        return;
    }
    const std::optional<QString> accessToken = token();
    UserSubscribeNotifier *userSubscribe = &m_context.userSubscribe;
    // While a gateway is open, pay is blocked until one of the watcher's callbacks runs.
    m_awaitingGateway = true;
    emit changed();
    QPointer<PaymentViewModel> self = this;
    // The first callback ends the wait as a cancellation and marks the order handled. The second
    // closes the gateway and runs the success path. The third only ends the wait and fetches the
    // subscription again.
    m_watcher.start(
        accessToken.value_or(QString()),
        [this] {
            m_handled = true;
            m_awaitingGateway = false;
            emit changed();
            emit dismissGateway();
            notify(appLocalizations.orderCancelledNotice());
        },
        [this] {
            emit dismissGateway();
            onPaymentSuccess();
        },
        [this, userSubscribe] {
            m_awaitingGateway = false;
            emit changed();
            userSubscribe->fetchSubscription();
        },
        m_request.tradeNo);
    // The return URL is passed along with the address.
    emit openGateway(url, {returnUrl()});
}

void PaymentViewModel::cancelSync()
{
    // Only a running sync that has not already been cancelled can be cancelled.
    if (!m_syncing || m_syncCancelled)
        return;
    m_syncCancelled = true;
    // The dialog is closed here, so onPaymentSuccess skips its own close for a cancelled sync.
    emit syncDialogClosed();
}

QCoro::Task<void> PaymentViewModel::onPaymentSuccess()
{
    // The gateway watcher and a direct reply can both report success; only the first one proceeds.
    if (m_handled)
        co_return;
    m_handled = true;
    m_watcher.stop();
    QPointer<PaymentViewModel> self = this;
    UserSubscribeNotifier &userSubscribe = m_context.userSubscribe;
    UserInfoNotifier &userInfo = m_context.userInfo;
    PanelAppBridge &bridge = m_context.bridge;

    // The plan as it stood before payment; a fetched snapshot that differs from it means the
    // payment took effect.
    const PlanSnapshot before = PlanSnapshot::from(userSubscribe.state().subscription);
    m_syncing = true;
    m_syncCancelled = false;
    m_syncAttempt = 0;
    emit syncDialogOpened();
    emit changed();

    QElapsedTimer stopwatch;
    stopwatch.start();
    // The delay doubles each attempt: with a first delay d the waits are d, 2d, 4d and so on, for
    // up to six attempts or until the budget runs out.
    timing::Millis delay = timing::kPaymentSyncFirstDelay.get();
    bool changedPlan = false;
    for (int attempt = 1; attempt <= kPaymentSyncAttempts; ++attempt) {
        // Both checks come before each sleep, so a cancellation or an exhausted budget starts no
        // new attempt.
        if (m_syncCancelled || stopwatch.elapsed() >= timing::kPaymentSyncBudget.get().count())
            break;
        m_syncAttempt = attempt;
        emit syncAttemptChanged(attempt);
        co_await QCoro::sleepFor(delay);
        if (!self)
            co_return;
        // A cancellation that arrives during the sleep skips the fetch.
        if (m_syncCancelled)
            break;
        const FetchResult result = co_await userSubscribe.fetchSubscription();
        if (!self)
            co_return;
        // A failed fetch or an unchanged plan uses up the attempt and the loop goes on.
        if (std::holds_alternative<FetchResultOk>(result) &&
            PlanSnapshot::from(userSubscribe.state().subscription) != before) {
            changedPlan = true;
            break;
        }
        delay *= 2;
    }
    const bool cancelled = m_syncCancelled;
    m_syncing = false;
    // A cancelled sync's dialog was already closed by cancelSync.
    if (!cancelled)
        emit syncDialogClosed();
    emit changed();

    refreshUserInfoQuietly(userInfo);
    const std::optional<UserSubscribe> subscription = userSubscribe.state().subscription;
    // A changed plan replaces the profile. An unchanged plan that was not cancelled schedules two
    // later fetches. A cancelled sync does neither.
    if (changedPlan && subscription) {
        replaceProfileQuietly(bridge, *subscription);
    } else if (!changedPlan && !cancelled) {
        // The notifier lives for the run; these outlast the page.
        for (const timing::Interval later :
             {timing::kPaymentSyncLateFetch, timing::kPaymentSyncLastFetch})
            QTimer::singleShot(later.get(), &userSubscribe,
                               [&userSubscribe] { userSubscribe.fetchSubscription(); });
    }
    const QString message = changedPlan ? appLocalizations.paymentPlanApplied()
                            : cancelled ? appLocalizations.paymentSyncCancelled()
                                        : appLocalizations.paymentSyncTimeout();
    emit returnHome();
    // The notifier is queued with the shared notifier as context, capturing the bridge by
    // reference and the message by value, so it appears after returnHome's direct handlers even if
    // the page is gone.
    QTimer::singleShot(0, &userSubscribe, [&bridge, message] { bridge.showNotifier(message); });
}

} // namespace ovra
