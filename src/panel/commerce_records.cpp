/*
 * Reads and writes the panel's shop and account records as JSON with the panel_json helpers:
 * plans, orders, invite codes and stats, gift cards and recharge cards. It also holds text helpers
 * for card codes and yuan amounts. Readers differ in strictness: some keys are required and
 * strictly typed, while others fall back to a default or to none when missing or of another kind.
 * Plan content arrives as HTML and is reduced to its body text. toJson writes it back as HTML
 * chosen so that reading it again gives the same text.
 */
#include "panel/commerce_records.h"

#include <QRegularExpression>

#include "l10n/app_localizations.h"
#include "panel/html_text.h"
#include "panel/panel_json.h"

namespace ovra {

using namespace panel_json;

namespace {

// Record readers call this first, so a non-object input fails before any key is read.
void requireObject(const Json &json)
{
    if (!json.is_object())
        throwJsonKind("object", json);
}

std::optional<double> priceAt(const Json &json, const char *key)
{
    return optionalAt<double>(json, key, &strictNumber);
}

// A float, text or null value gives none instead of an error.
std::optional<qint64> integerOrNone(const Json &json, const char *key)
{
    try {
        const Json &value = at(json, key);
        return value.is_number_integer() ? std::optional(strictInt(value)) : std::nullopt;
    } catch (const JsonTypeError &) {
        return std::nullopt; // beyond the 64-bit range
    }
}

// A missing key gives the fallback; the value itself is read with strictText.
QString textOr(const Json &json, const char *key, const QString &fallback)
{
    return optionalAt<QString>(json, key, &strictText).value_or(fallback);
}

// Plain text as HTML that `htmlBodyText` reads back unchanged. The reader trims the HTML, turns
// every carriage return into a line feed and skips blank text before the body: so a carriage
// return and the white space at either end go as character references, and a text of blanks
// only opens the body first.
QString htmlForText(const QString &text)
{
    // first and last bound the text without its outer white space: for "  a " they end as 2 and 3.
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text[first].isSpace())
        ++first;
    while (last > first && text[last - 1].isSpace())
        --last;
    auto reference = [](QChar c) { return QStringLiteral("&#%1;").arg(c.unicode()); };
    QString out;
    // For a text of blanks only, first reaches the end: "  " becomes "<body>&#32;&#32;", so the
    // reader cannot skip the blanks as text before the body.
    if (first == text.size() && !text.isEmpty())
        out += QStringLiteral("<body>");
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // Characters outside the trimmed span, and each carriage return inside it, become numeric
        // references: " a\r" gives "&#32;a&#13;". The other four characters are escaped as markup.
        if (i < first || i >= last || c == u'\r')
            out += reference(c);
        else if (c == u'<')
            out += QStringLiteral("&lt;");
        else if (c == u'>')
            out += QStringLiteral("&gt;");
        else if (c == u'&')
            out += QStringLiteral("&amp;");
        else if (c == u'"')
            out += QStringLiteral("&quot;");
        else
            out += c;
    }
    return out;
}

} // namespace

namespace shop {

Plan Plan::fromJson(const Json &json)
{
    requireObject(json);
    Plan plan;
    plan.id = intOrZero(at(json, "id"));
    plan.groupId = intOrZero(at(json, "group_id"));
    const Json &transfer = at(json, "transfer_enable");
    // Any non-number transfer_enable, including text holding digits, becomes 0.
    plan.transferEnable = transfer.is_number() ? transfer.get<double>() : 0;
    const Json &name = at(json, "name");
    // A non-string name is stored as kNoName. shownName replaces it with the localized
    // unknown-plan text, while toJson writes the marker back as is.
    plan.name = name.is_string() ? strictText(name) : kNoName;
    plan.speedLimit = intOrZero(at(json, "speed_limit"));
    plan.show = lenientFlag(at(json, "show"));
    // A missing sell key means the plan is on sale; a present one goes through lenientFlag like
    // show.
    plan.sell = json.contains("sell") ? lenientFlag(json["sell"]) : true;
    plan.sort = intOrZero(at(json, "sort"));
    plan.deviceLimit = integerOrNone(json, "device_limit");
    plan.resetPrice = priceAt(json, "reset_price");
    // Blank HTML skips htmlBodyText. content also stays none when the body text comes out empty,
    // so toJson then writes null.
    const QString html = textOr(json, "content", QString()).trimmed();
    const QString text = html.isEmpty() ? QString() : htmlBodyText(html);
    if (!text.isEmpty())
        plan.content = text;
    plan.onetimePrice = priceAt(json, "onetime_price");
    plan.monthPrice = priceAt(json, "month_price");
    plan.quarterPrice = priceAt(json, "quarter_price");
    plan.halfYearPrice = priceAt(json, "half_year_price");
    plan.yearPrice = priceAt(json, "year_price");
    plan.twoYearPrice = priceAt(json, "two_year_price");
    plan.threeYearPrice = priceAt(json, "three_year_price");
    plan.createdAt = integerOrNone(json, "created_at");
    plan.updatedAt = integerOrNone(json, "updated_at");
    return plan;
}

QString Plan::shownName() const
{
    // The comparison is on the marker value, so a panel name equal to kNoName is also shown as
    // unknown.
    return name == kNoName ? appLocalizations.orderUnknownPlan() : name;
}

Json Plan::toJson() const
{
    Json json = Json::object();
    json["id"] = id;
    json["group_id"] = groupId;
    json["transfer_enable"] = transferEnable;
    json["name"] = name.toStdString();
    json["speed_limit"] = speedLimit;
    json["show"] = show;
    json["sell"] = sell;
    json["sort"] = sort;
    json["device_limit"] = optionalJson(deviceLimit);
    json["reset_price"] = optionalJson(resetPrice);
    // Read back as HTML, so written as HTML that reads back as this text.
    json["content"] = content ? Json(htmlForText(*content).toStdString()) : Json();
    json["onetime_price"] = optionalJson(onetimePrice);
    json["month_price"] = optionalJson(monthPrice);
    json["quarter_price"] = optionalJson(quarterPrice);
    json["half_year_price"] = optionalJson(halfYearPrice);
    json["year_price"] = optionalJson(yearPrice);
    json["two_year_price"] = optionalJson(twoYearPrice);
    json["three_year_price"] = optionalJson(threeYearPrice);
    json["created_at"] = optionalJson(createdAt);
    json["updated_at"] = optionalJson(updatedAt);
    return json;
}

} // namespace shop

OrderPlan OrderPlan::fromJson(const Json &json)
{
    requireObject(json);
    // The id is checked for presence and type but not kept; a bad id fails the whole order plan.
    requiredAt<qint64>(json, "id", &strictInt);
    OrderPlan plan;
    plan.name = requiredAt<QString>(json, "name", &strictText);
    // Both optional keys are type-checked only; neither value is kept.
    optionalAt<double>(json, "onetime_price", &strictNumber);
    optionalAt<QString>(json, "content", &strictText);
    return plan;
}

Order Order::fromJson(const Json &json)
{
    requireObject(json);
    Order order;
    optionalAt<qint64>(json, "plan_id", &strictInt); // checked, not kept
    order.tradeNo = optionalAt<QString>(json, "trade_no", &strictText);
    order.totalAmount = optionalAt<double>(json, "total_amount", &strictNumber);
    order.period = optionalAt<QString>(json, "period", &strictText);
    order.status = optionalAt<qint64>(json, "status", &strictInt);
    order.createdAt = optionalAt<qint64>(json, "created_at", &strictInt);
    order.plan = optionalAt<OrderPlan>(json, "plan", &OrderPlan::fromJson);
    return order;
}

QString orderStatusText(std::optional<qint64> status)
{
    // A missing status maps to -1 and so to the unknown text, like any code outside 0 to 4.
    switch (status.value_or(-1)) {
    case 0:
        return appLocalizations.orderStatusPending();
    case 1:
        return appLocalizations.orderStatusProvisioning();
    case 2:
        return appLocalizations.orderStatusCancelled();
    case 3:
        return appLocalizations.orderStatusCompleted();
    case 4:
        return appLocalizations.orderStatusOffset();
    default:
        return appLocalizations.orderStatusUnknown();
    }
}

InviteCode InviteCode::fromJson(const Json &json)
{
    requireObject(json);
    InviteCode code;
    code.userId = requiredAt<qint64>(json, "user_id", &strictInt);
    code.code = requiredAt<QString>(json, "code", &strictText);
    code.pv = requiredAt<qint64>(json, "pv", &strictInt);
    // status alone goes through tolerantInt; every other key is required and strictly typed.
    code.status = tolerantInt(at(json, "status"));
    code.createdAt = requiredAt<qint64>(json, "created_at", &strictInt);
    code.updatedAt = requiredAt<qint64>(json, "updated_at", &strictInt);
    return code;
}

Json InviteCode::toJson() const
{
    Json json = Json::object();
    json["user_id"] = userId;
    json["code"] = code.toStdString();
    json["pv"] = pv;
    json["status"] = status;
    json["created_at"] = createdAt;
    json["updated_at"] = updatedAt;
    return json;
}

InviteStat InviteStat::fromJson(const Json &stat)
{
    if (!stat.is_array())
        throwJsonKind("array", stat);
    // Fewer than five entries fail before any is read; entries beyond the fifth are ignored.
    if (stat.size() < 5)
        throw JsonTypeError("", "expected at least 5 entries, got " + std::to_string(stat.size()));
    auto element = [&](std::size_t index) {
        try {
            return strictInt(stat[index]);
        } catch (const JsonTypeError &error) {
            // The failure is rethrown through atIndex with the entry's position.
            throw error.atIndex(index);
        }
    };
    // Positions 0 to 4 follow the order toList writes, so toList output reads back into the same
    // fields.
    return InviteStat{element(0), element(1), element(2), element(3), element(4)};
}

// Writes an object with named keys, which fromJson, reading only arrays, does not accept back;
// InviteCodesData::toJson uses toList instead.
Json InviteStat::toJson() const
{
    Json json = Json::object();
    json["invitedCount"] = invitedCount;
    json["totalCommission"] = totalCommission;
    json["pendingCommission"] = pendingCommission;
    json["commissionRate"] = commissionRate;
    json["commissionBalance"] = commissionBalance;
    return json;
}

Json InviteStat::toList() const
{
    return Json::array(
        {invitedCount, totalCommission, pendingCommission, commissionRate, commissionBalance});
}

InviteCodesData InviteCodesData::fromJson(const Json &json)
{
    requireObject(json);
    InviteCodesData data;
    data.codes = requiredAt<std::vector<InviteCode>>(json, "codes", [](const Json &codes) {
        if (!codes.is_array())
            throwJsonKind("array", codes);
        std::vector<InviteCode> out;
        for (std::size_t i = 0; i < codes.size(); ++i) {
            try {
                out.push_back(InviteCode::fromJson(codes[i]));
            } catch (const JsonTypeError &error) {
                // The code's position in the list goes into the rethrown error.
                throw error.atIndex(i);
            }
        }
        return out;
    });
    data.stat = requiredAt<InviteStat>(json, "stat", &InviteStat::fromJson);
    return data;
}

Json InviteCodesData::toJson() const
{
    Json list = Json::array();
    for (const InviteCode &code : codes)
        list.push_back(code.toJson());
    Json json = Json::object();
    json["codes"] = std::move(list);
    // The list form is written because InviteStat::fromJson accepts only an array.
    json["stat"] = stat.toList();
    return json;
}

GiftCardRewards GiftCardRewards::fromJson(const Json &json)
{
    GiftCardRewards rewards;
    // A non-object value, such as null rewards, yields all defaults instead of failing.
    if (!json.is_object())
        return rewards;
    rewards.balance = lenientInt(at(json, "balance"));
    rewards.expireDays = lenientInt(at(json, "expire_days"));
    rewards.transferEnable = lenientInt(at(json, "transfer_enable"));
    rewards.deviceLimit = lenientInt(at(json, "device_limit"));
    rewards.resetPackage = lenientFlag(at(json, "reset_package"));
    const Json &plan = at(json, "plan_id");
    // An integer plan_id goes through lenientInt, a floating one through truncated; any other kind
    // leaves planId at its default.
    if (plan.is_number())
        rewards.planId =
            plan.is_number_integer() ? lenientInt(plan) : truncated(plan.get<double>());
    rewards.planValidityDays = lenientInt(at(json, "plan_validity_days"));
    return rewards;
}

GiftCardCheckResult GiftCardCheckResult::fromJson(const Json &json)
{
    requireObject(json);
    GiftCardCheckResult result;
    const Json &info = at(json, "code_info");
    const Json &templ = at(info, "template");
    if (templ.is_object()) {
        result.name = textOr(templ, "name", QString());
        result.description = textOr(templ, "description", QString());
        optionalAt<QString>(templ, "type_name", &strictText); // checked, not kept
    }
    const Json &canRedeem = at(json, "can_redeem");
    // Only a JSON true gives true; the text "true" or the number 1 give false.
    result.canRedeem = canRedeem.is_boolean() && canRedeem.get<bool>();
    const Json &reason = at(json, "reason");
    // An empty reason text is treated as no reason.
    if (reason.is_string() && !reason.get_ref<const std::string &>().empty())
        result.reason = strictText(reason);
    result.rewardPreview = GiftCardRewards::fromJson(at(json, "reward_preview"));
    return result;
}

GiftCardRedeemResult GiftCardRedeemResult::fromJson(const Json &json)
{
    requireObject(json);
    GiftCardRedeemResult result;
    result.templateName = textOr(json, "template_name", QString());
    result.rewards = GiftCardRewards::fromJson(at(json, "rewards"));
    return result;
}

RechargeCardStatus rechargeCardStatusFromJson(const Json &value)
{
    if (value.is_string()) {
        const std::string &text = value.get_ref<const std::string &>();
        // The unknown member is skipped, so it is reached only as the fallback. Non-string or
        // unmatched values also give unknown.
        for (const RechargeCardStatus status : enumValues<RechargeCardStatus>())
            if (status != RechargeCardStatus::unknown && enumName(status) == text)
                return status;
    }
    return RechargeCardStatus::unknown;
}

RechargeCardItem RechargeCardItem::fromJson(const Json &json)
{
    requireObject(json);
    RechargeCardItem item;
    item.code = textOr(json, "code", QString());
    item.amount = lenientInt(at(json, "amount"));
    item.status = rechargeCardStatusFromJson(at(json, "status"));
    item.expiresAt = lenientInt(at(json, "expires_at"));
    return item;
}

RechargeCardConfig RechargeCardConfig::fromJson(const Json &json)
{
    requireObject(json);
    RechargeCardConfig config;
    const Json &enable = at(json, "enable");
    // Only an explicit false disables; a missing, null or non-boolean value counts as enabled.
    config.enable = !(enable.is_boolean() && !enable.get<bool>());
    config.min = lenientInt(at(json, "min"), 100);
    config.max = lenientInt(at(json, "max"), 35000);
    config.dailyLimit = lenientInt(at(json, "daily_limit"), 20);
    config.expireDays = lenientInt(at(json, "expire_days"), 30);
    return config;
}

RechargeCardCreateResult RechargeCardCreateResult::fromJson(const Json &json)
{
    requireObject(json);
    RechargeCardCreateResult result;
    result.code = textOr(json, "code", QString());
    result.amount = lenientInt(at(json, "amount"));
    return result;
}

QString normalizeCardCode(const QString &text)
{
    return text.trimmed().toUpper();
}

bool isRechargeCardCode(const QString &text)
{
    // The input is trimmed and upper-cased first. A code is RC plus 16 characters from a set
    // without I, L, O, 0 and 1.
    static const QRegularExpression pattern(QStringLiteral("^RC[A-HJKMNP-Z2-9]{16}$"));
    return pattern.match(normalizeCardCode(text)).hasMatch();
}

std::optional<qint64> parseYuanToCents(const QString &text)
{
    // Digits with at most two decimals and no sign or separators: "12.5" gives whole 12 and
    // fraction "5", padded to "50".
    static const QRegularExpression pattern(QStringLiteral("^(\\d+)(?:\\.(\\d{1,2}))?$"));
    const QRegularExpressionMatch match = pattern.match(text.trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    const QString whole = match.captured(1);
    const QString fraction = match.captured(2).leftJustified(2, u'0');
    bool ok = false;
    const qint64 yuan = whole.toLongLong(&ok);
    // A whole part too long for 64 bits makes toLongLong fail, giving none.
    if (!ok)
        return std::nullopt;
    qint64 cents = 0;
    // An overflow in yuan times 100 plus the fraction gives none rather than a wrapped value;
    // "12.5" gives 1200 + 50 = 1250.
    if (__builtin_mul_overflow(yuan, qint64(100), &cents) ||
        __builtin_add_overflow(cents, qint64(fraction.toInt()), &cents))
        return std::nullopt;
    // Zero, such as "0.00", is rejected; negatives cannot match the pattern.
    if (cents <= 0)
        return std::nullopt;
    return cents;
}

} // namespace ovra
