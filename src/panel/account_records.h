#pragma once

#include <optional>

#include <QString>
#include <QStringList>

#include "common/enum_table.h"
#include "model/record.h"
#include "panel/panel_json.h"

// The panel's records of the signed-in account. Reading is strict about types unless a field says
// otherwise (a wrong kind fails the whole read with JsonTypeError); absent keys (missing or null)
// keep the defaults. Writing and reading again gives the same record.

namespace ovra {

// The account information ("/api/v1/user/info", cached under "user_info").
struct UserInfo
{
    QString email;
    double transferEnable = 0;
    std::optional<qint64> lastLoginAt;
    qint64 createdAt = 0;
    bool banned = false; // flags: JSON true or the integer 1
    bool autoRenewal = false;
    bool remindExpire = false;
    bool remindTraffic = false;
    std::optional<qint64> expiredAt;
    double balance = 0;           // cents
    double commissionBalance = 0; // cents
    qint64 planId = 0;
    std::optional<double> discount;
    std::optional<double> commissionRate;
    std::optional<qint64> telegramId;
    QString uuid;
    QString avatarUrl;

    OVRA_RECORD(UserInfo)
    static auto fields()
    {
        using namespace panel_json;
        using R = UserInfo;
        return std::tuple{field("email", &R::email),
                          field("transfer_enable", &R::transferEnable),
                          field("last_login_at", &R::lastLoginAt).readWith(&optionalInt),
                          field("created_at", &R::createdAt).readWith(&strictInt),
                          field("banned", &R::banned).readWith(&lenientFlag),
                          field("auto_renewal", &R::autoRenewal).readWith(&lenientFlag),
                          field("remind_expire", &R::remindExpire).readWith(&lenientFlag),
                          field("remind_traffic", &R::remindTraffic).readWith(&lenientFlag),
                          field("expired_at", &R::expiredAt).readWith(&optionalInt),
                          field("balance", &R::balance),
                          field("commission_balance", &R::commissionBalance),
                          field("plan_id", &R::planId).readWith(&strictInt),
                          field("discount", &R::discount),
                          field("commission_rate", &R::commissionRate),
                          field("telegram_id", &R::telegramId).readWith(&optionalInt),
                          field("uuid", &R::uuid),
                          field("avatar_url", &R::avatarUrl)};
    }
};

namespace account {

// The subscription plan's prices; each reads leniently and never fails (a number, a text holding
// one, else 0).
struct Price
{
    double yearly = 0;
    double monthly = 0;
    double onetime = 0;
    double quarterly = 0;
    double twoYearly = 0;
    double halfYearly = 0;
    double threeYearly = 0;
    double resetTraffic = 0;

    OVRA_RECORD(Price)
    static auto fields()
    {
        using panel_json::lenientAmount;
        using R = Price;
        return std::tuple{field("yearly", &R::yearly).readWith(&lenientAmount),
                          field("monthly", &R::monthly).readWith(&lenientAmount),
                          field("onetime", &R::onetime).readWith(&lenientAmount),
                          field("quarterly", &R::quarterly).readWith(&lenientAmount),
                          field("two_yearly", &R::twoYearly).readWith(&lenientAmount),
                          field("half_yearly", &R::halfYearly).readWith(&lenientAmount),
                          field("three_yearly", &R::threeYearly).readWith(&lenientAmount),
                          field("reset_traffic", &R::resetTraffic).readWith(&lenientAmount)};
    }
};

// The plan inside a subscription (not the plan list's record, see shop::Plan).
struct Plan
{
    qint64 id = 0;
    qint64 groupId = 0;
    qint64 transferEnable = 0;
    QString name;
    Price prices;
    bool sell = false; // JSON true or the integer 1
    std::optional<qint64> speedLimit;
    std::optional<qint64> deviceLimit;
    bool show = false;
    qint64 sort = 0;
    bool renew = false;
    QString content;
    std::optional<qint64> resetTrafficMethod;
    std::optional<qint64> capacityLimit;
    qint64 createdAt = 0;
    qint64 updatedAt = 0;

    OVRA_RECORD(Plan)
    static auto fields()
    {
        using namespace panel_json;
        using R = Plan;
        return std::tuple{
            field("id", &R::id).readWith(&strictInt),
            field("group_id", &R::groupId).readWith(&strictInt),
            field("transfer_enable", &R::transferEnable).readWith(&strictInt),
            field("name", &R::name),
            field("prices", &R::prices),
            field("sell", &R::sell).readWith(&lenientFlag),
            field("speed_limit", &R::speedLimit).readWith(&optionalInt),
            field("device_limit", &R::deviceLimit).readWith(&optionalInt),
            field("show", &R::show),
            field("sort", &R::sort).readWith(&strictInt),
            field("renew", &R::renew),
            field("content", &R::content),
            field("reset_traffic_method", &R::resetTrafficMethod).readWith(&optionalInt),
            field("capacity_limit", &R::capacityLimit).readWith(&optionalInt),
            field("created_at", &R::createdAt).readWith(&strictInt),
            field("updated_at", &R::updatedAt).readWith(&strictInt)};
    }
};

} // namespace account

// The subscription ("/api/v1/user/getSubscribe", cached under "user_subscribe").
struct UserSubscribe
{
    qint64 planId = 0;
    QString token;             // the subscription token
    qint64 expiredAt = 0;      // Unix seconds; 0 never expires
    qint64 u = 0;              // bytes uploaded
    qint64 d = 0;              // bytes downloaded
    qint64 transferEnable = 0; // bytes allowed; 0 no limit
    QString email;
    QString uuid;
    account::Plan plan;
    QString subscribeUrl;
    qint64 resetDay = 0;

    OVRA_RECORD(UserSubscribe)
    static auto fields()
    {
        using namespace panel_json;
        using R = UserSubscribe;
        return std::tuple{field("plan_id", &R::planId).readWith(&strictInt),
                          field("token", &R::token).hidden(),
                          field("expired_at", &R::expiredAt).readWith(&strictInt),
                          field("u", &R::u).readWith(&strictInt),
                          field("d", &R::d).readWith(&strictInt),
                          field("transfer_enable", &R::transferEnable).readWith(&strictInt),
                          field("email", &R::email),
                          field("uuid", &R::uuid),
                          field("plan", &R::plan),
                          field("subscribe_url", &R::subscribeUrl).hidden(),
                          field("reset_day", &R::resetDay).readWith(&strictInt)};
    }
};

// The public panel configuration read before sign-in ("/api/v1/guest/comm/config").
struct GuestConfig
{
    std::optional<QString> tosUrl;
    qint64 isEmailVerify = 0; // a value that is not an integer reads 0
    qint64 isInviteForce = 0;
    QStringList emailWhitelistSuffix; // each entry's text form
    qint64 isRecaptcha = 0;
    QString recaptchaSiteKey;
    QString appDescription;
    QString appUrl;
    std::optional<QString> logo;

    OVRA_RECORD(GuestConfig)
    static auto fields()
    {
        using namespace panel_json;
        using R = GuestConfig;
        return std::tuple{
            field("tos_url", &R::tosUrl),
            field("is_email_verify", &R::isEmailVerify).readWith(&intOrZero),
            field("is_invite_force", &R::isInviteForce).readWith(&intOrZero),
            field("email_whitelist_suffix", &R::emailWhitelistSuffix).readWith(&textFormList),
            field("is_recaptcha", &R::isRecaptcha).readWith(&intOrZero),
            field("recaptcha_site_key", &R::recaptchaSiteKey),
            field("app_description", &R::appDescription),
            field("app_url", &R::appUrl),
            field("logo", &R::logo)};
    }
};

OVRA_ENUM(SubscriptionUsability, usable, expired, trafficExhausted)

// Traffic is tested first: used up (u + d reaching a non-zero allowance) is trafficExhausted;
// else an expiry before `nowMs` is expired; a subscription expiring exactly now is still usable.
SubscriptionUsability subscriptionUsability(const UserSubscribe &subscription, qint64 nowMs);
SubscriptionUsability subscriptionUsability(const UserSubscribe &subscription);

// Only a usable subscription may become or replace the proxy profile.
bool isSubscriptionValid(const UserSubscribe &subscription);
// The plan's name, in lower case, contains "试用", "体验" or "trial".
bool isTrialSubscription(const UserSubscribe &subscription);

} // namespace ovra
