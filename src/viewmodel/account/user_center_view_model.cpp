/*
 * Backs the user centre page: it reads the account and subscription held by the session's two
 * notifiers and turns them into display text and switch values, and it runs the timed refresh, the
 * switch updates, the top-up and the sign-out as coroutines. Every notifier change and every login
 * change is relayed as `changed`, and a handler on `changed` itself derives `signedInChanged` by
 * comparing against the remembered `m_signedIn`. The three busy flags go through `setFlag`, so
 * each flip also emits `changed`. Coroutines bind the session to a local reference before awaiting
 * and touch members or emit only after checking a QPointer to this.
 */
#include "viewmodel/account/user_center_view_model.h"

#include <cmath>

#include <QDateTime>

#include "common/async.h"
#include "common/num_ext.h"
#include "l10n/app_localizations.h"
#include "panel/account_session.h"
#include "panel/account_state.h"
#include "panel/fetch_result.h"
#include "panel/panel_services.h"
#include "services/deployment_settings.h"

namespace ovra {
namespace {

// 1024³ bytes; for example 5368709120 bytes divide to exactly 5, shown as "5 GB".
constexpr double kBytesPerGib = 1073741824.0;

// Empty unless the answer is an object with a string "message"; `updateSetting` swaps an empty
// result for its generic failure text.
QString settingAnswerMessage(const Json &answer)
{
    if (answer.is_object() && answer.contains("message") && answer["message"].is_string())
        return QString::fromStdString(answer["message"].get<std::string>());
    return {};
}

// Only a "status" equal to "success" counts; a missing status or a non-object answer is a failure.
bool answerSucceeded(const Json &answer)
{
    return answer.is_object() && answer.contains("status") && answer["status"] == "success";
}

} // namespace

UserCenterViewModel::UserCenterViewModel(AccountSession &session, QObject *parent)
    : QObject(parent)
    , m_session(session)
{
    connect(&session.userInfo(), &UserInfoNotifier::stateChanged, this,
            &UserCenterViewModel::changed);
    connect(&session.userSubscribe(), &UserSubscribeNotifier::stateChanged, this,
            &UserCenterViewModel::changed);
    connect(&session, &AccountSession::loginChanged, this, &UserCenterViewModel::changed);
    // Seeded before the handler below is connected, so the first relayed change compares against
    // the real starting state instead of the default false.
    m_signedIn = signedIn();
    // Any relayed change may flip sign-in, so the edge is worked out here once rather than in each
    // source's handler.
    connect(this, &UserCenterViewModel::changed, this, [this] {
        const bool now = signedIn();
        if (now == m_signedIn)
            return;
        m_signedIn = now;
        emit signedInChanged(now);
    });
    m_timer.setInterval(timing::kUserCenterRefresh.get());
    connect(&m_timer, &QTimer::timeout, this, &UserCenterViewModel::onTimer);
}

// The cached loads come first so held information can show while the remote refresh runs; the
// timer starts even when signed out, and its first tick then stops it.
void UserCenterViewModel::start()
{
    runDetached(m_session.userInfo().loadUserInfo(), QStringLiteral("load cached user info"));
    runDetached(m_session.userSubscribe().loadSubscription(),
                QStringLiteral("load cached subscription"));
    if (m_session.isLoggedIn())
        runDetached(syncUserDataFromRemote(), QStringLiteral("user centre refresh"));
    m_timer.start();
}

void UserCenterViewModel::onTimer()
{
    // Signed out: the timer ends for good; a later sign-in on this page does not restart it.
    if (!m_session.isLoggedIn()) {
        m_timer.stop();
        return;
    }
    runDetached(syncUserDataFromRemote(), QStringLiteral("user centre refresh"));
}

// Emits `changed` only on a real flip, so repeated sets of the same value cause no repaint.
void UserCenterViewModel::setFlag(bool &flag, bool value)
{
    if (flag == value)
        return;
    flag = value;
    emit changed();
}

UserCenterViewModel::View UserCenterViewModel::view() const
{
    const UserInfoState &info = m_session.userInfo().state();
    // Held account information wins over a reload in progress: `loading` shows only while nothing
    // is held yet.
    if (info.isLoading && !info.userInfo)
        return View::loading;
    // Signed out with stale information still held gives `signIn`, not `account`.
    if (!m_session.isLoggedIn() || !info.userInfo)
        return View::signIn;
    return View::account;
}

bool UserCenterViewModel::signedIn() const
{
    return m_session.isLoggedIn() && m_session.userInfo().state().userInfo.has_value();
}

void UserCenterViewModel::loadMissingAccount()
{
    if (m_session.isLoggedIn() && !m_session.userInfo().state().userInfo)
        runDetached(m_session.userInfo().loadUserInfo(), QStringLiteral("load cached user info"));
}

QString UserCenterViewModel::email() const
{
    const auto &info = m_session.userInfo().state().userInfo;
    return info ? info->email : QString();
}

QString UserCenterViewModel::avatarLetter() const
{
    const QString mail = email();
    // Only the first character is taken, upper-cased; an e-mail starting with "m" gives "M".
    return mail.isEmpty() ? QStringLiteral("U") : mail.left(1).toUpper();
}

QString UserCenterViewModel::planTag() const
{
    const auto &subscription = m_session.userSubscribe().state().subscription;
    const QString name = subscription ? subscription->plan.name : QString();
    return appLocalizations.userCenterPlanTag(name.isEmpty() ? appLocalizations.unknown() : name);
}

QString UserCenterViewModel::expiryTag() const
{
    const auto &subscription = m_session.userSubscribe().state().subscription;
    const auto &info = m_session.userInfo().state().userInfo;
    // The subscription's expiry is preferred over the account's; with neither, the empty optional
    // formats as no expiry.
    std::optional<qint64> seconds;
    if (subscription)
        seconds = subscription->expiredAt;
    else if (info)
        seconds = info->expiredAt;
    const QString text = formatTimestamp(seconds);
    // The tag wording is picked by comparing the formatted text with the no-expiry string, so the
    // "valid until" wording is used exactly when there is no expiry.
    if (text == appLocalizations.userCenterNoExpiry())
        return appLocalizations.userCenterValidUntilTag(text);
    return appLocalizations.userCenterExpiryTag(text);
}

QString UserCenterViewModel::balanceText() const
{
    const auto &info = m_session.userInfo().state().userInfo;
    if (!info)
        return {};
    // Both amounts pass through `cenToYuanStr`; with no account information the text is empty
    // rather than a zero balance.
    return QStringLiteral("¥") + cenToYuanStr(info->balance) + QStringLiteral(" / ") +
           cenToYuanStr(info->commissionBalance);
}

QString UserCenterViewModel::trafficText() const
{
    const auto &subscription = m_session.userSubscribe().state().subscription;
    if (!subscription)
        return appLocalizations.loading();
    // Upload and download are summed before dividing, and both figures are rounded to whole units:
    // 1.6 GiB used shows as "2 GB", 0.4 GiB as "0 GB".
    const double used = double(subscription->u + subscription->d) / kBytesPerGib;
    const double allowed = double(subscription->transferEnable) / kBytesPerGib;
    return QString::number(std::llround(used)) + QStringLiteral(" GB / ") +
           QString::number(std::llround(allowed)) + QStringLiteral(" GB");
}

bool UserCenterViewModel::autoRenewal() const
{
    const auto &info = m_session.userInfo().state().userInfo;
    return info && info->autoRenewal;
}

bool UserCenterViewModel::remindExpire() const
{
    const auto &info = m_session.userInfo().state().userInfo;
    return info && info->remindExpire;
}

bool UserCenterViewModel::remindTraffic() const
{
    const auto &info = m_session.userInfo().state().userInfo;
    return info && info->remindTraffic;
}

QString UserCenterViewModel::officialWebsiteUrl()
{
    return deploymentSettings().panelWebsiteUrl;
}

QString UserCenterViewModel::groupInviteUrl()
{
    return deploymentSettings().groupInviteUrl;
}

QString UserCenterViewModel::clientDownloadUrl()
{
    return deploymentSettings().clientDownloadUrl;
}

QString UserCenterViewModel::formatTimestamp(std::optional<qint64> seconds)
{
    // Both a missing value and 0 mean no expiry.
    if (!seconds || *seconds == 0)
        return appLocalizations.userCenterNoExpiry();
    const QDateTime moment = QDateTime::fromSecsSinceEpoch(*seconds);
    // Compared with the current time on each call, so the same stamp reads as a date now and as
    // expired later.
    if (moment < QDateTime::currentDateTime())
        return appLocalizations.userCenterPlanExpired();
    return moment.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

QCoro::Task<void> UserCenterViewModel::syncUserDataFromRemote()
{
    // The `m_syncing` guard keeps the timer and `start` from running two refreshes at once.
    if (!m_session.isLoggedIn() || !m_session.accessToken() || m_syncing)
        co_return;
    QPointer<UserCenterViewModel> self(this);
    AccountSession &session = m_session;
    setFlag(m_syncing, true);
    try {
        // Both tasks are obtained before the first await, so the two fetches can run together.
        auto info = session.userInfo().fetchUserInfo();
        auto subscription = session.userSubscribe().fetchSubscription();
        // The account fetch's error is held back so the subscription fetch is still awaited; it is
        // rethrown afterwards, which skips the profile step.
        std::exception_ptr infoError;
        try {
            co_await std::move(info);
        } catch (...) {
            infoError = std::current_exception();
        }
        co_await std::move(subscription);
        if (infoError)
            std::rethrow_exception(infoError);
        // Reached only when both fetches succeeded, so the profile check sees fresh subscription
        // data.
        co_await ensureSubscriptionProfile(session.userSubscribe().state().subscription,
                                           session.bridge());
    } catch (...) {
        // A failed refresh shows nothing: the held information stays on screen.
    }
    // Once the view model is gone, the flag is left alone because it no longer exists.
    if (self)
        setFlag(m_syncing, false);
}

QCoro::Task<void> UserCenterViewModel::updateSetting(QString key, bool value)
{
    const std::optional<QString> token = m_session.accessToken();
    // Without a token, nothing is sent and the busy flag is never raised.
    if (!token) {
        emit message(appLocalizations.sessionExpiredNotice());
        co_return;
    }
    QPointer<UserCenterViewModel> self(this);
    AccountSession &session = m_session;
    setFlag(m_updatingSetting, true);
    try {
        UserService service;
        const Json answer = co_await service.updateInfo(*token, key, value);
        // Destroyed while waiting: it returns without emitting, and no flag needs clearing.
        if (!self)
            co_return;
        if (answerSucceeded(answer)) {
            // On success the account is refetched, so the switches show the value the panel now
            // holds; no message is emitted.
            co_await session.userInfo().fetchUserInfo();
        } else {
            const QString text = settingAnswerMessage(answer);
            emit message(text.isEmpty() ? appLocalizations.userCenterUpdateFailed() : text);
        }
    } catch (...) {
        if (self)
            emit message(errorToMessage(std::current_exception(),
                                        appLocalizations.userCenterNetworkUpdateFailed()));
    }
    if (self)
        setFlag(m_updatingSetting, false);
}

QCoro::Task<void> UserCenterViewModel::recharge(QString amountText)
{
    bool readable = false;
    // Parsed after trimming: " 10 " passes, while "9.99" and non-numbers give the minimum-amount
    // message.
    const double amount = amountText.trimmed().toDouble(&readable);
    if (!readable || amount < kMinimumDepositYuan) {
        emit message(appLocalizations.userCenterDepositMinError());
        co_return;
    }
    // Raised before the token check, which is why the no-token branch clears it itself.
    setFlag(m_depositing, true);
    const std::optional<QString> token = m_session.accessToken();
    if (!token) {
        setFlag(m_depositing, false);
        emit message(appLocalizations.sessionExpiredNotice());
        co_return;
    }
    QPointer<UserCenterViewModel> self(this);
    try {
        // Text such as "inf" parses and passes the minimum, so the non-finite amount is turned
        // into an exception here and reported as a deposit failure.
        if (!std::isfinite(amount))
            throw std::invalid_argument("the amount is not a finite number");
        // Yuan are converted to cents with rounding; 10.5 becomes 1050.
        const auto cents = static_cast<qint64>(std::llround(amount * 100));
        const Json answer = co_await purchaseService().createOrder(
            0, QStringLiteral("deposit"), *token, std::nullopt, cents, false);
        if (!self)
            co_return;
        // An order counts as made only with a success status and a non-empty string "data"; that
        // string is passed on as the payment request's first field.
        const bool made = answerSucceeded(answer) && answer.contains("data") &&
                          answer["data"].is_string() && !answer["data"].get<std::string>().empty();
        if (made) {
            emit paymentRequested(
                PaymentRequest{QString::fromStdString(answer["data"].get<std::string>()), amount,
                               &AppLocalizations::userCenterDeposit, false});
        } else {
            emit message(appLocalizations.userCenterDepositOrderFailed());
        }
    } catch (...) {
        if (self)
            emit message(errorToMessage(std::current_exception(),
                                        appLocalizations.userCenterDepositFailed()));
    }
    if (self)
        setFlag(m_depositing, false);
}

QCoro::Task<void> UserCenterViewModel::logout()
{
    // Bound before the await so the profile deletion does not read through this; no flag or signal
    // of this object is used.
    AccountSession &session = m_session;
    session.logout();
    session.userInfo().clearUserInfo();
    co_await session.deleteAllProfiles();
}

} // namespace ovra
