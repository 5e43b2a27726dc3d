#pragma once

#include <optional>
#include <vector>

#include <QString>

#include "common/enum_table.h"
#include "model/record.h"

// The panel's shop records: the plans on sale, orders, invitations, gift and recharge cards.
// Reading follows each field's rule; strict fields throw JsonTypeError on a wrong kind.

namespace ovra {

namespace shop {

// A plan of the plan list ("/api/v1/user/plan/fetch", cached under "purchase_plans"); not the
// subscription's plan (account::Plan).
struct Plan
{
    // What "name" reads as when the panel gives no text: the record format's placeholder, kept
    // in the cache as it is. Never shown: see shownName().
    static inline const QString kNoName = QStringLiteral("未知");

    qint64 id = 0;                     // integer, else 0
    qint64 groupId = 0;                // integer, else 0
    double transferEnable = 0;         // number, else 0
    QString name = kNoName;            // text, else kNoName
    qint64 speedLimit = 0;             // integer, else 0
    bool show = false;                 // JSON true or the integer 1
    bool sell = true;                  // as show, but a missing key reads true
    qint64 sort = 0;                   // integer, else 0
    std::optional<qint64> deviceLimit; // integer, else none
    // Prices in cents; none means not sold for that period. Another kind fails the read.
    std::optional<double> resetPrice;
    // The description as plain text (the HTML's body text); none when empty.
    std::optional<QString> content;
    std::optional<double> onetimePrice;
    std::optional<double> monthPrice;
    std::optional<double> quarterPrice;
    std::optional<double> halfYearPrice;
    std::optional<double> yearPrice;
    std::optional<double> twoYearPrice;
    std::optional<double> threeYearPrice;
    std::optional<qint64> createdAt; // integer, else none
    std::optional<qint64> updatedAt;

    bool operator==(const Plan &) const = default;
    // The name as a user reads it: the placeholder of a plan without a name shows as the
    // catalogue's "Unknown plan" in the language of the moment.
    QString shownName() const;
    static Plan fromJson(const Json &json);
    // All twenty keys; "content" as the plain text, HTML-escaped so that it reads back the same.
    Json toJson() const;
};

} // namespace shop

// The plan of an order: only the name is kept; "id" and "name" are required.
struct OrderPlan
{
    QString name;

    bool operator==(const OrderPlan &) const = default;
    static OrderPlan fromJson(const Json &json);
};

// An entry of "/api/v1/user/order/fetch".
struct Order
{
    std::optional<QString> tradeNo;
    std::optional<double> totalAmount; // cents
    // One of the plan list's seven price keys, or "deposit" for a balance top-up.
    std::optional<QString> period;
    std::optional<qint64> status; // see orderStatusText
    std::optional<qint64> createdAt;
    std::optional<OrderPlan> plan;

    bool operator==(const Order &) const = default;
    static Order fromJson(const Json &json);
};

// The shown text of an order status: pending payment (0), provisioning (1), cancelled (2),
// completed (3), credited (4), otherwise unknown.
QString orderStatusText(std::optional<qint64> status);

struct InviteCode
{
    qint64 userId = 0;
    QString code;
    qint64 pv = 0; // how often the invitation link was opened
    qint64 status = 0;
    qint64 createdAt = 0;
    qint64 updatedAt = 0;

    bool operator==(const InviteCode &) const = default;
    static InviteCode fromJson(const Json &json);
    Json toJson() const;
};

// Read by position from the five first integers of "stat".
struct InviteStat
{
    qint64 invitedCount = 0;
    qint64 totalCommission = 0;   // cents
    qint64 pendingCommission = 0; // cents
    qint64 commissionRate = 0;
    qint64 commissionBalance = 0; // cents

    bool operator==(const InviteStat &) const = default;
    static InviteStat fromJson(const Json &stat);
    // An object with the five names as keys.
    Json toJson() const;
    // The list form of "stat".
    Json toList() const;
};

// The "data" of "/api/v1/user/invite/fetch" (cached under "user_invite").
struct InviteCodesData
{
    std::vector<InviteCode> codes;
    InviteStat stat;

    bool operator==(const InviteCodesData &) const = default;
    static InviteCodesData fromJson(const Json &json);
    Json toJson() const;
};

// What a gift card gives; all zero when the object is absent or not an object.
struct GiftCardRewards
{
    qint64 balance = 0; // cents
    qint64 expireDays = 0;
    qint64 transferEnable = 0; // bytes
    qint64 deviceLimit = 0;
    bool resetPackage = false;
    std::optional<qint64> planId;
    qint64 planValidityDays = 0;

    bool operator==(const GiftCardRewards &) const = default;
    static GiftCardRewards fromJson(const Json &json);
};

struct GiftCardCheckResult
{
    QString name;
    QString description;
    bool canRedeem = false;
    std::optional<QString> reason;
    GiftCardRewards rewardPreview;

    bool operator==(const GiftCardCheckResult &) const = default;
    static GiftCardCheckResult fromJson(const Json &json);
};

struct GiftCardRedeemResult
{
    QString templateName;
    GiftCardRewards rewards;

    bool operator==(const GiftCardRedeemResult &) const = default;
    static GiftCardRedeemResult fromJson(const Json &json);
};

OVRA_ENUM(RechargeCardStatus, unused, redeemed, expired, refunded, unknown)

// "unused", "redeemed", "expired", "refunded"; anything else unknown.
RechargeCardStatus rechargeCardStatusFromJson(const Json &value);

struct RechargeCardItem
{
    QString code;
    qint64 amount = 0; // cents
    RechargeCardStatus status = RechargeCardStatus::unknown;
    qint64 expiresAt = 0;

    bool operator==(const RechargeCardItem &) const = default;
    static RechargeCardItem fromJson(const Json &json);
};

struct RechargeCardConfig
{
    bool enable = true;
    qint64 min = 100;   // cents
    qint64 max = 35000; // cents
    qint64 dailyLimit = 20;
    qint64 expireDays = 30;

    bool operator==(const RechargeCardConfig &) const = default;
    static RechargeCardConfig fromJson(const Json &json);
};

struct RechargeCardCreateResult
{
    QString code;
    qint64 amount = 0; // cents

    bool operator==(const RechargeCardCreateResult &) const = default;
    static RechargeCardCreateResult fromJson(const Json &json);
};

// Surrounding white space removed, upper case.
QString normalizeCardCode(const QString &text);
// "RC" and sixteen of the letters and digits without I, L, O, 0 and 1, after normalising.
bool isRechargeCardCode(const QString &text);
// "12", "12.3", "12.34" (trimmed) in cents when above 0; none for any other text or an amount
// whose cents do not fit 64 bits.
std::optional<qint64> parseYuanToCents(const QString &text);

} // namespace ovra
