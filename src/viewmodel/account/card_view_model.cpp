/*
 * Backs the recharge and gift card page: it holds the fetched card configuration and card list,
 * emits changed when either of them or a busy flag changes, and reports each outcome as a message
 * text. Creation and redemption run as coroutines that keep a QPointer to the model, so after each
 * await they stop before touching it if it was destroyed meanwhile. Once money has moved, the card
 * list, the account information and, for a gift card, the subscription are fetched again, mostly
 * through refreshLogged, so such a failure is only logged. A gift card is checked, shown to the
 * confirmation callback, and redeemed only when that callback answers true.
 */
#include "viewmodel/account/card_view_model.h"

#include <cmath>

#include <QDateTime>
#include <QPointer>

#include "common/app_log.h"
#include "common/exception_text.h"
#include "common/num_ext.h"
#include "l10n/app_localizations.h"
#include "panel/account_session.h"
#include "panel/account_state.h"
#include "panel/fetch_result.h"
#include "panel/panel_services.h"

namespace ovra {
namespace {

// Bytes in one GiB (2^30): traffic rewards are divided by it and rounded to whole units, so
// 5368709120 bytes show as 5.
constexpr double kCardBytesPerGib = 1073741824.0;

// The money has moved once a creation or redemption answered; a failed refresh after it must
// not read as a failed operation, so it is only logged.
QCoro::Task<void> refreshLogged(QCoro::Task<void> refresh, QString what)
{
    try {
        // The refresh is awaited inside the try, so whatever it throws is caught here and never
        // reaches the caller.
        co_await std::move(refresh);
    } catch (...) {
        appLog(AppLogLevel::warning, QStringLiteral("%1 after a card operation failed: %2")
                                         .arg(what, exceptionText(std::current_exception())));
    }
}

// Creation and redemption failures both become text here, with the redeem-failed text given to
// errorToMessage alongside the error.
QString cardErrorText(const std::exception_ptr &error)
{
    return errorToMessage(error, appLocalizations.redeemFailed());
}

} // namespace

CardViewModel::CardViewModel(AccountSession &session, QObject *parent)
    : QObject(parent)
    , m_session(session)
{
    // New account information changes what availableFunds returns, so it is passed on as this
    // model's own change.
    connect(&session.userInfo(), &UserInfoNotifier::stateChanged, this, &CardViewModel::changed);
}

void CardViewModel::setFlag(bool &flag, bool value)
{
    // Emits only on a real change, so setting a flag to the value it already has sends no signal.
    if (flag == value)
        return;
    flag = value;
    emit changed();
}

QString CardViewModel::availableFunds() const
{
    const auto &info = m_session.userInfo().state().userInfo;
    // Without account information the funds line is empty instead of showing zeros.
    if (!info)
        return {};
    return appLocalizations.rechargeCardAvailableFunds(cenToYuanStr(info->balance),
                                                       cenToYuanStr(info->commissionBalance));
}

QString CardViewModel::amountHint() const
{
    // The bounds come from the last configuration that loaded; before any load they are those of a
    // default RechargeCardConfig.
    return appLocalizations.rechargeCardAmountLabel() + u' ' + cenToYuanStr(double(m_config.min)) +
           QStringLiteral(" ~ ") + cenToYuanStr(double(m_config.max));
}

QStringList CardViewModel::rules() const
{
    // The limits line takes both bounds and the daily limit, and the expiry line takes the
    // configured days.
    return {appLocalizations.rechargeCardRuleFunding(),
            appLocalizations.rechargeCardRuleNoFee(),
            appLocalizations.rechargeCardRuleLimits(cenToYuanStr(double(m_config.min)),
                                                    cenToYuanStr(double(m_config.max)),
                                                    int(m_config.dailyLimit)),
            appLocalizations.rechargeCardRuleExpire(int(m_config.expireDays)),
            appLocalizations.rechargeCardRuleNoSelf(),
            appLocalizations.rechargeCardRuleKeepSafe()};
}

QString CardViewModel::statusLabel(RechargeCardStatus status)
{
    switch (status) {
    case RechargeCardStatus::unused:
        return appLocalizations.rechargeCardStatusUnused();
    case RechargeCardStatus::redeemed:
        return appLocalizations.rechargeCardStatusRedeemed();
    case RechargeCardStatus::expired:
        return appLocalizations.rechargeCardStatusExpired();
    case RechargeCardStatus::refunded:
        return appLocalizations.rechargeCardStatusRefunded();
    // An unknown status, or any value outside the enum, ends in the dash below.
    case RechargeCardStatus::unknown:
        break;
    }
    return QStringLiteral("-");
}

QString CardViewModel::formatTime(qint64 seconds)
{
    // Zero or a negative count means no time was given, so a dash is shown instead of the epoch
    // date.
    if (seconds < 1)
        return QStringLiteral("-");
    return QDateTime::fromSecsSinceEpoch(seconds).toLocalTime().toString(
        QStringLiteral("yyyy-MM-dd HH:mm"));
}

QString GiftCardPreview::title() const
{
    // An empty template name gives the confirmation question as the title.
    return name.isEmpty() ? appLocalizations.giftCardConfirmRedeem() : name;
}

QStringList GiftCardPreview::rewardLines() const
{
    return CardViewModel::describeRewards(rewards);
}

QStringList CardViewModel::describeRewards(const GiftCardRewards &rewards)
{
    // Each reward adds a line only when it is set: a positive number, a true reset flag or a plan
    // id. Example: balance 0, expireDays 30 and resetPackage true give two lines, the days and
    // then the reset.
    QStringList lines;
    if (rewards.balance > 0)
        lines << appLocalizations.giftCardRewardBalance(cenToYuanStr(double(rewards.balance)));
    if (rewards.expireDays > 0)
        lines << appLocalizations.giftCardRewardDays(int(rewards.expireDays));
    if (rewards.transferEnable > 0)
        lines << appLocalizations.giftCardRewardTraffic(
            QString::number(std::llround(double(rewards.transferEnable) / kCardBytesPerGib)));
    if (rewards.deviceLimit > 0)
        lines << appLocalizations.giftCardRewardDevices(int(rewards.deviceLimit));
    if (rewards.resetPackage)
        lines << appLocalizations.giftCardRewardReset();
    if (rewards.planId) {
        // A plan line names its days only when planValidityDays is at least 1; otherwise the plain
        // plan line is used.
        lines << (rewards.planValidityDays >= 1
                      ? appLocalizations.giftCardRewardPlanDays(int(rewards.planValidityDays))
                      : appLocalizations.giftCardRewardPlan());
    }
    return lines;
}

QCoro::Task<void> CardViewModel::loadConfig(QString token)
{
    // The guard is taken before the await; afterwards it is null if the model was destroyed while
    // the request ran, and then m_config must not be touched.
    QPointer<CardViewModel> self(this);
    try {
        RechargeCardService service;
        RechargeCardConfig config = co_await service.fetchConfig(token);
        // Comparing first avoids a changed signal when the panel sends the same configuration
        // again.
        if (self && config != m_config) {
            m_config = std::move(config);
            emit changed();
        }
    } catch (...) {
        // A failed load keeps the shown values.
    }
}

QCoro::Task<void> CardViewModel::loadCards(QString token)
{
    QPointer<CardViewModel> self(this);
    RechargeCardService service;
    // Unlike loadConfig, a failure reaches the caller: a creation logs it.
    std::vector<RechargeCardItem> cards = co_await service.fetchMyCards(token);
    // The list is replaced only when it differs, so a refresh that returns the same cards sends no
    // signal.
    if (self && cards != m_cards) {
        m_cards = std::move(cards);
        emit changed();
    }
}

QCoro::Task<void> CardViewModel::loadAll()
{
    const std::optional<QString> token = m_session.accessToken();
    // Without a token no request is made and the shown values stay.
    if (!token)
        co_return;
    // Both tasks start before either is awaited, so the configuration and list requests run at the
    // same time.
    auto config = loadConfig(*token);
    // loadCards lets its failure through, so it is logged here; loadConfig swallows its own.
    auto cards = refreshLogged(loadCards(*token), QStringLiteral("card list"));
    co_await std::move(config);
    co_await std::move(cards);
}

QCoro::Task<void> CardViewModel::refresh()
{
    // loadAll and the account fetch both start before the awaits, and a failed account fetch is
    // only logged.
    auto all = loadAll();
    auto info = refreshLogged(m_session.userInfo().fetchUserInfo(), QStringLiteral("account"));
    co_await std::move(all);
    co_await std::move(info);
}

QCoro::Task<void> CardViewModel::create(QString faceValue)
{
    // The checks run in order (feature enabled, amount parsed, token present); each failure is a
    // message and no request is sent.
    if (!m_config.enable) {
        emit message(appLocalizations.rechargeCardDisabled());
        co_return;
    }
    const std::optional<qint64> cents = parseYuanToCents(faceValue);
    if (!cents) {
        emit message(appLocalizations.rechargeCardInvalidAmount());
        co_return;
    }
    const std::optional<QString> token = m_session.accessToken();
    if (!token) {
        emit message(appLocalizations.sessionExpiredNotice());
        co_return;
    }
    QPointer<CardViewModel> self(this);
    // The session reference is held in the coroutine frame, so the refreshes below do not reach it
    // through the model's member.
    AccountSession &session = m_session;
    // m_creating stays true through the request and both refreshes, and is cleared at the end only
    // if the model still exists.
    setFlag(m_creating, true);
    std::optional<RechargeCardCreateResult> created;
    try {
        RechargeCardService service;
        created = co_await service.create(*token, *cents);
    } catch (...) {
        if (self)
            emit message(cardErrorText(std::current_exception()));
    }
    if (created && self) {
        // The input is emptied as soon as the card exists; the list and the account are then
        // fetched together, and cardCreated comes only after both finish.
        emit faceValueCleared();
        auto cards = refreshLogged(loadCards(*token), QStringLiteral("card list"));
        auto info = refreshLogged(session.userInfo().fetchUserInfo(), QStringLiteral("account"));
        co_await std::move(cards);
        co_await std::move(info);
        if (self)
            emit cardCreated(*created);
    }
    if (self)
        setFlag(m_creating, false);
}

QCoro::Task<void> CardViewModel::redeem(QString code)
{
    const QString normalized = normalizeCardCode(code);
    // An empty result from normalizing asks for a code with the placeholder text.
    if (normalized.isEmpty()) {
        emit message(appLocalizations.rechargeCardRedeemPlaceholder());
        co_return;
    }
    const std::optional<QString> token = m_session.accessToken();
    if (!token) {
        emit message(appLocalizations.sessionExpiredNotice());
        co_return;
    }
    QPointer<CardViewModel> self(this);
    setFlag(m_redeeming, true);
    try {
        // isRechargeCardCode picks the path; any other non-empty code is tried as a gift card.
        if (isRechargeCardCode(normalized))
            co_await redeemRechargeCard(*token, normalized);
        else
            co_await redeemGiftCard(*token, normalized);
    } catch (...) {
        // A failure from either path, the service calls included, ends here as one message.
        if (self)
            emit message(cardErrorText(std::current_exception()));
    }
    if (self)
        setFlag(m_redeeming, false);
}

QCoro::Task<void> CardViewModel::redeemRechargeCard(QString token, QString code)
{
    QPointer<CardViewModel> self(this);
    RechargeCardService service;
    // A failed redemption throws to redeem, so the code input is kept.
    const qint64 amount = co_await service.redeem(token, code);
    if (!self)
        co_return;
    emit codeCleared();
    // The account fetch is awaited before the success message, so the new funds are loaded when it
    // appears.
    co_await refreshLogged(m_session.userInfo().fetchUserInfo(), QStringLiteral("account"));
    if (self)
        emit message(appLocalizations.rechargeCardRedeemSuccess(cenToYuanStr(double(amount))));
}

QCoro::Task<void> CardViewModel::redeemGiftCard(QString token, QString code)
{
    QPointer<CardViewModel> self(this);
    AccountSession &session = m_session;
    GiftCardService service;
    const GiftCardCheckResult check = co_await service.check(token, code);
    if (!self)
        co_return;
    // A refusal shows the panel's reason, or the generic failure text when the reason is missing
    // or empty.
    if (!check.canRedeem) {
        const QString reason = check.reason.value_or(QString());
        emit message(reason.isEmpty() ? appLocalizations.redeemFailed() : reason);
        co_return;
    }
    GiftCardPreview preview{check.name, check.description, check.rewardPreview};
    // Without a confirmation callback the card is never redeemed.
    const bool confirmed = m_confirm ? co_await m_confirm(preview) : false;
    if (!self || !confirmed)
        co_return;
    const GiftCardRedeemResult result = co_await service.redeem(token, code);
    if (!self)
        co_return;
    emit codeCleared();
    auto info = refreshLogged(session.userInfo().fetchUserInfo(), QStringLiteral("account"));
    // Unlike the account fetch, a failed subscription fetch is not caught here; it propagates to
    // redeem, which shows it as a message.
    auto subscription = session.userSubscribe().fetchSubscription();
    co_await std::move(info);
    co_await std::move(subscription);
    if (!self)
        co_return;
    // Runs after the fetch because it reads the subscription state that fetch has just stored.
    co_await refreshLogged(
        ensureSubscriptionProfile(session.userSubscribe().state().subscription, session.bridge()),
        QStringLiteral("subscription profile"));
    if (!self)
        co_return;
    const QStringList lines = describeRewards(result.rewards);
    // With no describable rewards the template's name fills the success text; otherwise the lines
    // are joined with " · ".
    emit message(appLocalizations.giftCardRedeemSuccess(
        lines.isEmpty() ? result.templateName : lines.join(QStringLiteral(" · "))));
}

} // namespace ovra
