#pragma once

#include <functional>
#include <optional>
#include <vector>

#include <QString>

#include <qcoro/qcorotask.h>

#include "model/record.h"
#include "panel/account_records.h"
#include "panel/commerce_records.h"
#include "panel/http_service.h"

// One service per area of the panel API. Every signed-in call takes the access token and sends it
// in "Authorization"; the calls marked "session-aware" run inside callAuthAware, so a 401 or 403
// answer also ends the session. Failures are those of HttpService, the record readers, and the
// services' own PanelError texts.

namespace ovra {

// Signed-out calls; none is session-aware.
class AuthService
{
public:
    // The answer object: "status" "success" with "data" {"token", "auth_data"} on success.
    QCoro::Task<Json> login(QString email, QString password);
    // ("register" is a C++ keyword.)
    QCoro::Task<Json> registerAccount(QString email, QString password, QString inviteCode,
                                      QString emailCode);
    QCoro::Task<Json> resetPassword(QString email, QString password, QString emailCode);
    QCoro::Task<Json> sendVerificationCode(QString email);
    QCoro::Task<GuestConfig> fetchGuestConfig();

private:
    HttpService m_http;
};

// Session-aware.
class UserService
{
public:
    QCoro::Task<UserInfo> fetchUserInfo(QString token);
    QCoro::Task<UserSubscribe> getSubscriptionInfo(QString token);
    // `key` is "remind_expire", "remind_traffic" or "auto_renewal".
    QCoro::Task<Json> updateInfo(QString token, QString key, bool value);

private:
    HttpService m_http;
};

// Session-aware.
class PlanService
{
public:
    QCoro::Task<std::vector<shop::Plan>> fetchPlanData(QString token);

private:
    HttpService m_http;
};

// Session-aware.
class OrderService
{
public:
    // A plan purchase: the plan's id, one of its price keys, the coupon or none, no deposit,
    // deferBalance true. A top-up: plan 0, "deposit", no coupon, the cents, deferBalance false.
    QCoro::Task<Json> createOrder(QString token, qint64 planId, QString period,
                                  std::optional<QString> couponCode,
                                  std::optional<qint64> depositAmount, bool deferBalance = false);
    QCoro::Task<Json> couponCheck(QString token, qint64 planId, QString period, QString code);
    QCoro::Task<Json> cancelOrder(QString tradeNo, QString token);
    QCoro::Task<std::vector<Order>> fetchUserOrders(QString token);
    QCoro::Task<Json> getOrderDetails(QString tradeNo, QString token);

private:
    HttpService m_http;
};

// The shared facade of the purchase pages.
class PurchaseService
{
public:
    using TokenSource = std::function<std::optional<QString>()>;

    explicit PurchaseService(OrderService orders = {}, TokenSource accessToken = {});

    // The in-memory access token's plans; an empty list without a token.
    QCoro::Task<std::vector<shop::Plan>> fetchPlanData();
    QCoro::Task<Json> createOrder(qint64 planId, QString period, QString token,
                                  std::optional<QString> couponCode,
                                  std::optional<qint64> depositAmount, bool deferBalance = false);
    QCoro::Task<Json> couponCheck(QString token, qint64 planId, QString period, QString code);

    void setAccessTokenSource(TokenSource source) { m_accessToken = std::move(source); }

private:
    OrderService m_orders;
    TokenSource m_accessToken;
};

// The one instance the pages share; the global state installs its token source.
PurchaseService &purchaseService();

// Checkout calls; none is session-aware.
class PaymentService
{
public:
    // The "data" list as it is (entries with "id", "name", "payment", "icon").
    QCoro::Task<Json> getPaymentMethods(QString token);
    // "payment_min_amount" truncated to whole cents; 200 on any failure. Never fails.
    QCoro::Task<qint64> getPaymentMinAmount(QString token);
    // `method` is the chosen method's id, or "0" when the balance pays everything.
    QCoro::Task<Json> submitOrder(QString tradeNo, QString method, QString token, bool useBalance);

private:
    HttpService m_http;
};

// The two requests are session-aware.
class InviteCodeService
{
public:
    // True for any 200 answer; the body is not read.
    QCoro::Task<bool> generateInviteCode(QString token);
    QCoro::Task<Json> fetchInviteCodes(QString token);
    // The provider's web site followed by "/#/register?code=" and the code.
    static QString getInviteLink(const QString &code);

private:
    HttpService m_http;
};

// Session-aware.
class GiftCardService
{
public:
    QCoro::Task<GiftCardCheckResult> check(QString token, QString code);
    QCoro::Task<GiftCardRedeemResult> redeem(QString token, QString code);

private:
    HttpService m_http;
};

// Session-aware.
class RechargeCardService
{
public:
    // The list's object entries; an answer without a list gives an empty list.
    QCoro::Task<std::vector<RechargeCardItem>> fetchMyCards(QString token);
    QCoro::Task<RechargeCardConfig> fetchConfig(QString token);
    // The cents credited. The code is sent normalised (trimmed, upper case).
    QCoro::Task<qint64> redeem(QString token, QString code);
    QCoro::Task<RechargeCardCreateResult> create(QString token, qint64 amount);

    // The API base URL followed by "/#/recharge-card?redeem=" and the URL-encoded code.
    static QString shareLink(const QString &code);

private:
    HttpService m_http;
};

} // namespace ovra
