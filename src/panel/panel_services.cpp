/*
 * Wraps the panel's HTTP endpoints in small service classes. Each coroutine builds a JSON body,
 * sends it through m_http with a header set and reads the answer. Calls made with a user token
 * mostly pass through callAuthAware, while the auth service's calls use guest headers. Answers are
 * checked to different degrees: some are returned as raw JSON, others must carry "data" of a given
 * kind and are built into records. A bad list entry raises a JsonTypeError tagged with its index
 * and the "data" key. purchaseService() returns one process-wide instance whose token source is
 * set from outside.
 */
#include "panel/panel_services.h"

#include <QUrl>

#include "common/app_log.h"
#include "panel/auth_response_handler.h"
#include "panel/panel_json.h"
#include "services/deployment_settings.h"

namespace ovra {

using namespace panel_json;

namespace {

// QString::toStdString yields UTF-8, which nlohmann::json expects for its strings.
std::string utf8(const QString &text)
{
    return text.toStdString();
}

// A JSON object from key, value, key, value...; built outside the coroutines, where g++ 12
// rejects braced lists holding string literals.
inline void addEntries(Json &) {}
// Each step sets one key and recurses on the rest until the empty overload ends the chain. For
// example, object("a", 1, "b", 2) gives {"a":1,"b":2}. A repeated key keeps its last value.
template <class V, class... Rest>
void addEntries(Json &json, const char *key, V &&value, Rest &&...rest)
{
    json[key] = Json(std::forward<V>(value));
    addEntries(json, std::forward<Rest>(rest)...);
}
template <class... Args> Json object(Args &&...args)
{
    Json json = Json::object();
    addEntries(json, std::forward<Args>(args)...);
    return json;
}

// For an answer that is not an object, at returns null, so the result is false.
bool isSuccess(const Json &answer)
{
    const Json &status = at(answer, "status");
    return status.is_string() && status.get_ref<const std::string &>() == "success";
}

// The "data" object of an answer, read as a card record; anything else is the service's error.
template <class R> R cardRecord(const Json &answer, const char *what)
{
    // The error text includes the whole dumped answer.
    const Json &data = at(answer, "data");
    if (!data.is_object())
        throw PanelError(QStringLiteral("Unexpected %1 response: %2")
                             .arg(QLatin1String(what), QString::fromStdString(answer.dump())));
    return R::fromJson(data);
}

} // namespace

// ---- AuthService ----

QCoro::Task<Json> AuthService::login(QString email, QString password)
{
    // Guest headers carry no token, and the raw answer is returned without checking its status.
    co_return co_await m_http.postRequest(QStringLiteral("/api/v1/passport/auth/login"),
                                          object("email", utf8(email), "password", utf8(password)),
                                          HeaderSet::guest());
}

QCoro::Task<Json> AuthService::registerAccount(QString email, QString password, QString inviteCode,
                                               QString emailCode)
{
    co_return co_await m_http.postRequest(QStringLiteral("/api/v1/passport/auth/register"),
                                          object("email", utf8(email), "password", utf8(password),
                                                 "invite_code", utf8(inviteCode), "email_code",
                                                 utf8(emailCode)),
                                          HeaderSet::guest());
}

QCoro::Task<Json> AuthService::resetPassword(QString email, QString password, QString emailCode)
{
    co_return co_await m_http.postRequest(
        QStringLiteral("/api/v1/passport/auth/forget"),
        object("email", utf8(email), "password", utf8(password), "email_code", utf8(emailCode)),
        HeaderSet::guest());
}

QCoro::Task<Json> AuthService::sendVerificationCode(QString email)
{
    co_return co_await m_http.postRequest(QStringLiteral("/api/v1/passport/comm/sendEmailVerify"),
                                          object("email", utf8(email)), HeaderSet::guest());
}

QCoro::Task<GuestConfig> AuthService::fetchGuestConfig()
{
    const Json answer =
        co_await m_http.getRequest(QStringLiteral("/api/v1/guest/comm/config"), HeaderSet::guest());
    // Checks only that "data" is present. An answer that is not an object has no "data" and also
    // throws.
    if (!answer.contains("data"))
        throw PanelError(QStringLiteral("Failed to retrieve guest config"));
    co_return GuestConfig::fromJson(answer["data"]);
}

// ---- UserService ----

QCoro::Task<UserInfo> UserService::fetchUserInfo(QString token)
{
    const Json answer = co_await callAuthAware(
        m_http.getRequest(QStringLiteral("/api/v1/user/info"), HeaderSet::token(token)));
    if (!answer.contains("data"))
        throw PanelError(QStringLiteral("Failed to retrieve user info"));
    co_return UserInfo::fromJson(answer["data"]);
}

QCoro::Task<UserSubscribe> UserService::getSubscriptionInfo(QString token)
{
    const Json answer = co_await callAuthAware(
        m_http.getRequest(QStringLiteral("/api/v1/user/getSubscribe"), HeaderSet::token(token)));
    // Requires both a "success" status and an object under "data".
    if (!isSuccess(answer) || !at(answer, "data").is_object())
        throw PanelError(QStringLiteral("Failed to retrieve subscribe info"));
    co_return UserSubscribe::fromJson(answer["data"]);
}

QCoro::Task<Json> UserService::updateInfo(QString token, QString key, bool value)
{
    // The key comes from the caller, so any single boolean field can be sent in the body.
    Json payload = Json::object();
    payload[utf8(key)] = value;
    co_return co_await callAuthAware(m_http.postRequest(
        QStringLiteral("/api/v1/user/update"), std::move(payload), HeaderSet::tokenJsonApp(token)));
}

// ---- PlanService ----

QCoro::Task<std::vector<shop::Plan>> PlanService::fetchPlanData(QString token)
{
    const Json answer = co_await callAuthAware(
        m_http.getRequest(QStringLiteral("/api/v1/user/plan/fetch"), HeaderSet::tokenApp(token)));
    const Json &data = at(answer, "data");
    if (!data.is_array())
        throw JsonTypeError("data", std::string("expected array, got ") + jsonKindName(data));
    std::vector<shop::Plan> plans;
    // An indexed loop is used so a failure can be tagged with its position. For example, a bad
    // field in entry 3 becomes an error at data, index 3, then that field.
    for (std::size_t i = 0; i < data.size(); ++i) {
        try {
            plans.push_back(shop::Plan::fromJson(data[i]));
        } catch (const JsonTypeError &error) {
            throw error.atIndex(i).atKey("data");
        }
    }
    co_return plans;
}

// ---- OrderService ----

QCoro::Task<Json> OrderService::createOrder(QString token, qint64 planId, QString period,
                                            std::optional<QString> couponCode,
                                            std::optional<qint64> depositAmount, bool deferBalance)
{
    // An absent coupon code or deposit amount is sent as JSON null, not left out.
    co_return co_await callAuthAware(m_http.postRequest(
        QStringLiteral("/api/v1/user/order/save"),
        object("plan_id", planId, "period", utf8(period), "coupon_code", optionalJson(couponCode),
               "deposit_amount", optionalJson(depositAmount), "defer_balance", deferBalance),
        HeaderSet::tokenJson(token)));
}

QCoro::Task<Json> OrderService::couponCheck(QString token, qint64 planId, QString period,
                                            QString code)
{
    co_return co_await callAuthAware(
        m_http.postRequest(QStringLiteral("/api/v1/user/coupon/check"),
                           object("plan_id", planId, "period", utf8(period), "code", utf8(code)),
                           HeaderSet::tokenJson(token)));
}

QCoro::Task<Json> OrderService::cancelOrder(QString tradeNo, QString token)
{
    co_return co_await callAuthAware(m_http.postRequest(QStringLiteral("/api/v1/user/order/cancel"),
                                                        object("trade_no", utf8(tradeNo)),
                                                        HeaderSet::tokenJson(token)));
}

QCoro::Task<std::vector<Order>> OrderService::fetchUserOrders(QString token)
{
    const Json answer = co_await callAuthAware(
        m_http.getRequest(QStringLiteral("/api/v1/user/order/fetch"), HeaderSet::token(token)));
    // The failure text carries the message's text form; a missing message shows as "null".
    if (!isSuccess(answer))
        throw PanelError(QStringLiteral("Failed to fetch user orders: ") +
                         textForm(at(answer, "message")));
    const Json &data = at(answer, "data");
    if (!data.is_array())
        throw JsonTypeError("data", std::string("expected array, got ") + jsonKindName(data));
    std::vector<Order> orders;
    for (std::size_t i = 0; i < data.size(); ++i) {
        try {
            orders.push_back(Order::fromJson(data[i]));
        } catch (const JsonTypeError &error) {
            throw error.atIndex(i).atKey("data");
        }
    }
    co_return orders;
}

QCoro::Task<Json> OrderService::getOrderDetails(QString tradeNo, QString token)
{
    co_return co_await callAuthAware(m_http.getRequest(
        QStringLiteral("/api/v1/user/order/detail?trade_no=") + tradeNo, HeaderSet::token(token)));
}

// ---- PurchaseService ----

PurchaseService::PurchaseService(OrderService orders, TokenSource accessToken)
    : m_orders(std::move(orders))
    , m_accessToken(std::move(accessToken))
{}

QCoro::Task<std::vector<shop::Plan>> PurchaseService::fetchPlanData()
{
    // With no token source, or a source that yields none, the call logs, returns an empty list and
    // sends no request. A fresh PlanService is made for each call.
    const std::optional<QString> token = m_accessToken ? m_accessToken() : std::nullopt;
    if (!token) {
        appLog(QStringLiteral("No access token found."));
        co_return std::vector<shop::Plan>{};
    }
    PlanService plans;
    co_return co_await plans.fetchPlanData(*token);
}

QCoro::Task<Json> PurchaseService::createOrder(qint64 planId, QString period, QString token,
                                               std::optional<QString> couponCode,
                                               std::optional<qint64> depositAmount,
                                               bool deferBalance)
{
    co_return co_await m_orders.createOrder(std::move(token), planId, std::move(period),
                                            std::move(couponCode), depositAmount, deferBalance);
}

QCoro::Task<Json> PurchaseService::couponCheck(QString token, qint64 planId, QString period,
                                               QString code)
{
    co_return co_await m_orders.couponCheck(std::move(token), planId, std::move(period),
                                            std::move(code));
}

PurchaseService &purchaseService()
{
    // A function-local static, created on the first call and shared after that.
    static PurchaseService instance;
    return instance;
}

// ---- PaymentService ----

QCoro::Task<Json> PaymentService::getPaymentMethods(QString token)
{
    const Json answer = co_await m_http.getRequest(
        QStringLiteral("/api/v1/user/order/getPaymentMethod"), HeaderSet::token(token));
    const Json &data = at(answer, "data");
    if (!data.is_array())
        throw JsonTypeError("data", std::string("expected array, got ") + jsonKindName(data));
    co_return data;
}

QCoro::Task<qint64> PaymentService::getPaymentMinAmount(QString token)
{
    // Any failure, or an amount that is not a number, gives this default. An integer amount goes
    // through lenientInt and a real one is truncated, so 150.9 gives 150.
    constexpr qint64 kDefaultMinimum = 200;
    try {
        const Json answer = co_await m_http.getRequest(QStringLiteral("/api/v1/user/comm/config"),
                                                       HeaderSet::token(token));
        const Json &amount = at(at(answer, "data"), "payment_min_amount");
        if (amount.is_number())
            co_return amount.is_number_integer() ? lenientInt(amount)
                                                 : truncated(amount.get<double>());
    } catch (const std::exception &) {
    }
    co_return kDefaultMinimum;
}

QCoro::Task<Json> PaymentService::submitOrder(QString tradeNo, QString method, QString token,
                                              bool useBalance)
{
    co_return co_await m_http.postRequest(
        QStringLiteral("/api/v1/user/order/checkout"),
        object("trade_no", utf8(tradeNo), "method", utf8(method), "use_balance", useBalance),
        HeaderSet::tokenJson(token));
}

// ---- InviteCodeService ----

QCoro::Task<bool> InviteCodeService::generateInviteCode(QString token)
{
    // The answer is discarded, so the call yields true whenever no exception is thrown.
    co_await callAuthAware(
        m_http.getRequest(QStringLiteral("/api/v1/user/invite/save"), HeaderSet::token(token)));
    co_return true;
}

QCoro::Task<Json> InviteCodeService::fetchInviteCodes(QString token)
{
    co_return co_await callAuthAware(
        m_http.getRequest(QStringLiteral("/api/v1/user/invite/fetch"), HeaderSet::token(token)));
}

QString InviteCodeService::getInviteLink(const QString &code)
{
    // The code is percent-encoded so that characters such as & or # cannot change the link's
    // fragment.
    return deploymentSettings().panelWebsiteUrl + QStringLiteral("/#/register?code=") +
           QString::fromLatin1(QUrl::toPercentEncoding(code));
}

// ---- GiftCardService ----

QCoro::Task<GiftCardCheckResult> GiftCardService::check(QString token, QString code)
{
    const Json answer = co_await callAuthAware(
        m_http.postRequest(QStringLiteral("/api/v1/user/gift-card/check"),
                           object("code", utf8(code)), HeaderSet::tokenJsonApp(token)));
    co_return cardRecord<GiftCardCheckResult>(answer, "gift card");
}

QCoro::Task<GiftCardRedeemResult> GiftCardService::redeem(QString token, QString code)
{
    const Json answer = co_await callAuthAware(
        m_http.postRequest(QStringLiteral("/api/v1/user/gift-card/redeem"),
                           object("code", utf8(code)), HeaderSet::tokenJsonApp(token)));
    co_return cardRecord<GiftCardRedeemResult>(answer, "gift card");
}

// ---- RechargeCardService ----

QCoro::Task<std::vector<RechargeCardItem>> RechargeCardService::fetchMyCards(QString token)
{
    const Json answer = co_await callAuthAware(m_http.getRequest(
        QStringLiteral("/api/v1/user/recharge-card/list"), HeaderSet::tokenJsonApp(token)));
    // Reads leniently: "data" that is not an array gives an empty list, and entries that are not
    // objects are skipped.
    std::vector<RechargeCardItem> cards;
    const Json &data = at(answer, "data");
    if (!data.is_array())
        co_return cards;
    for (const Json &entry : data)
        if (entry.is_object())
            cards.push_back(RechargeCardItem::fromJson(entry));
    co_return cards;
}

QCoro::Task<RechargeCardConfig> RechargeCardService::fetchConfig(QString token)
{
    const Json answer = co_await callAuthAware(m_http.getRequest(
        QStringLiteral("/api/v1/user/recharge-card/config"), HeaderSet::tokenJsonApp(token)));
    co_return cardRecord<RechargeCardConfig>(answer, "recharge card");
}

QCoro::Task<qint64> RechargeCardService::redeem(QString token, QString code)
{
    const Json answer = co_await callAuthAware(m_http.postRequest(
        QStringLiteral("/api/v1/user/recharge-card/redeem"),
        object("code", utf8(normalizeCardCode(code))), HeaderSet::tokenJsonApp(token)));
    const Json &data = at(answer, "data");
    if (!data.is_object())
        throw PanelError(QStringLiteral("Unexpected recharge card response: ") +
                         QString::fromStdString(answer.dump()));
    const Json &amount = at(data, "amount");
    // An object under "data" is required, but a missing or non-numeric amount yields 0. A real
    // amount is truncated, as in getPaymentMinAmount.
    if (!amount.is_number())
        co_return 0;
    co_return amount.is_number_integer() ? lenientInt(amount) : truncated(amount.get<double>());
}

QCoro::Task<RechargeCardCreateResult> RechargeCardService::create(QString token, qint64 amount)
{
    const Json answer = co_await callAuthAware(
        m_http.postRequest(QStringLiteral("/api/v1/user/recharge-card/create"),
                           object("amount", amount), HeaderSet::tokenJsonApp(token)));
    co_return cardRecord<RechargeCardCreateResult>(answer, "recharge card");
}

QString RechargeCardService::shareLink(const QString &code)
{
    // Built on the HTTP service's current base URL, not on the deployment's website URL that
    // invite links use.
    return HttpService::baseUrl() + QStringLiteral("/#/recharge-card?redeem=") +
           QString::fromLatin1(QUrl::toPercentEncoding(code));
}

} // namespace ovra
