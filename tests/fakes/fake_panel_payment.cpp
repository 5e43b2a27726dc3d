/*
 * Handles an order's payment on the demo panel. checkoutReply settles an order from the balance
 * and commission when they cover it; otherwise it returns a gateway address. gatewayReply serves
 * that gateway's page, whose Pay and Cancel forms post back to it and are redirected to a return
 * page, and payOrder applies a paid order to the account. All three work on the shared orders,
 * plans, subscription and userInfo JSON, where order status 0 means awaiting payment, 2 cancelled
 * and 3 paid. Money is held in hundredths and shown divided by 100 on the gateway page.
 */
#include "fakes/fake_panel.h"

#include <algorithm>

#include <QDateTime>
#include <QUrlQuery>

// The demo panel's money: checkout from the balance, the payment gateway page and what a paid
// order changes in the account.

namespace ovra::test {
namespace {

using Json = FakePanel::Json;

constexpr qint64 kGigabyte = 1073741824LL;
constexpr qint64 kDay = 86400;

// How long a period buys, in days; none for a one-time plan (it never expires).
std::optional<qint64> periodDays(const std::string &period)
{
    // Unknown keys, such as "onetime_price" or "deposit", give none.
    static const std::map<std::string, qint64> days{
        {"month_price", 30},      {"quarter_price", 90},     {"half_year_price", 180},
        {"year_price", 365},      {"two_year_price", 730},   {"three_year_price", 1095}};
    const auto found = days.find(period);
    return found == days.end() ? std::nullopt : std::optional<qint64>(found->second);
}

double number(const Json &value)
{
    // Non-numbers, including the null of an absent field, count as 0.
    return value.is_number() ? value.get<double>() : 0;
}

QByteArray escaped(const std::string &text)
{
    return QString::fromStdString(text).toHtmlEscaped().toUtf8();
}

// The subscription's form of a plan-list entry: the prices under "prices".
Json subscriptionPlanOf(const Json &plan)
{
    // All other plan fields are kept. Only the monthly, quarterly, yearly and one-time prices are
    // carried into "prices", and all eight price keys are removed from the top level.
    Json out = plan;
    out["show"] = true;
    out["renew"] = true;
    out["prices"] = Json::object({{"monthly", plan.value("month_price", Json())},
                                  {"quarterly", plan.value("quarter_price", Json())},
                                  {"yearly", plan.value("year_price", Json())},
                                  {"onetime", plan.value("onetime_price", Json())}});
    for (const char *drop : {"month_price", "quarter_price", "half_year_price", "year_price",
                             "two_year_price", "three_year_price", "onetime_price", "reset_price"})
        out.erase(drop);
    return out;
}

// Builds a minimal rule-mode profile whose two proxies point at loopback ports 1080 and 8080, with
// names taken from the bought plan's name.
QByteArray profileYaml(const std::string &planName)
{
    const std::string a = planName + " Loopback A";
    const std::string b = planName + " Loopback B";
    return QByteArray::fromStdString("mixed-port: 7890\n"
                                     "mode: rule\n"
                                     "proxies:\n"
                                     "  - {name: " + a + ", type: socks5, server: 127.0.0.1, port: 1080}\n"
                                     "  - {name: " + b + ", type: http, server: 127.0.0.1, port: 8080}\n"
                                     "proxy-groups:\n"
                                     "  - name: Proxy\n"
                                     "    type: select\n"
                                     "    proxies: [" + a + ", " + b + ", DIRECT]\n"
                                     "rules:\n"
                                     "  - MATCH,Proxy\n");
}

} // namespace

Json *FakePanel::findOrder(const std::string &tradeNo)
{
    // Linear search: the first order with that trade_no wins, and nullptr means no order matched.
    for (Json &entry : orders)
        if (entry.value("trade_no", std::string()) == tradeNo)
            return &entry;
    return nullptr;
}

bool FakePanel::payOrder(const QString &tradeNo)
{
    Json *order = findOrder(tradeNo.toStdString());
    // Only status 0 can be paid, so a second call on the same order returns false and changes
    // nothing.
    if (!order || order->value("status", -1) != 0)
        return false;
    (*order)["status"] = 3;
    const std::string period = order->value("period", std::string());
    // This is what the gateway collected, the total minus the part already taken from the balance:
    // a total of 3000 with balance_amount 1000 credits 2000 to a top-up.
    const double paid = number(order->value("total_amount", Json())) -
                        number(order->value("balance_amount", Json()));
    if (period == "deposit") {
        userInfo["balance"] = number(userInfo["balance"]) + std::max(0.0, paid);
        return true;
    }
    // An order whose plan_id matches no plan is still marked paid and returns true, with the
    // account left unchanged.
    const qint64 planId = order->value("plan_id", qint64(0));
    for (const Json &plan : plans) {
        if (plan.value("id", qint64(-1)) != planId)
            continue;
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        const std::optional<qint64> days = periodDays(period);
        qint64 expiry = 0;
        if (days) {
            // The same plan with time left extends from its current expiry, so 10 days left plus a
            // month gives 40 days. Another plan counts 30 days from now, and a one-time plan gets
            // expiry 0.
            const qint64 current = subscription.value("expired_at", qint64(0));
            // The same plan extends; another starts from today.
            const qint64 from =
                subscription.value("plan_id", qint64(0)) == planId && current > now ? current : now;
            expiry = from + *days * kDay;
        }
        // A plan's transfer_enable is in gigabytes: 100 becomes 107374182400 bytes. Upload and
        // download usage restart at 0.
        const qint64 allowance = qint64(number(plan.value("transfer_enable", Json())) * kGigabyte);
        subscription["plan_id"] = planId;
        subscription["plan"] = subscriptionPlanOf(plan);
        subscription["expired_at"] = expiry;
        subscription["transfer_enable"] = allowance;
        subscription["u"] = 0;
        subscription["d"] = 0;
        userInfo["plan_id"] = planId;
        userInfo["expired_at"] = expiry;
        userInfo["transfer_enable"] = allowance;
        const std::string name = plan.value("name", std::string("Plan"));
        subscriptionYaml = profileYaml(name);
        // A one-time 100 GB plan gives "upload=0; download=0; total=107374182400; expire=0".
        subscriptionUserInfo = QByteArray("upload=0; download=0; total=") +
                               QByteArray::number(allowance) + "; expire=" +
                               QByteArray::number(expiry);
        return true;
    }
    return true;
}

FakePanel::Reply FakePanel::checkoutReply(const Json &body)
{
    // A missing, non-string or unknown trade_no all fail the same way.
    const Json tradeNo = body.is_object() ? body.value("trade_no", Json()) : Json();
    Json *found = tradeNo.is_string() ? findOrder(tradeNo.get<std::string>()) : nullptr;
    if (!found)
        return Reply::failure(400, QStringLiteral("Order not found"));
    if (found->value("status", -1) != 0)
        return Reply::failure(400, QStringLiteral("The order is not awaiting payment"));
    // use_balance counts only when it is exactly JSON true. Method "0" is treated as paying from
    // the balance alone.
    const bool useBalance = body.value("use_balance", Json()) == true;
    const std::string method = body.value("method", Json()).is_string()
                                   ? body.value("method", Json()).get<std::string>()
                                   : "";
    const double total = number(found->value("total_amount", Json()));
    // Top-ups never draw on the balance. For a total of 3000 with balance 1000 and commission 500,
    // taken is 1500, both funds are emptied, balance_amount becomes 1500 and the gateway asks for
    // the other 1500.
    if (useBalance && found->value("period", std::string()) != "deposit") {
        // The balance goes first, then the commission.
        const double balance = number(userInfo["balance"]);
        const double commission = number(userInfo["commission_balance"]);
        const double taken = std::min(total, balance + commission);
        // With method "0" a shortfall fails before anything is deducted. With another method the
        // partial amount is deducted and the order goes on to the gateway.
        if (method == "0" && taken < total)
            return Reply::failure(400, QStringLiteral("The balance does not cover the order"));
        const double fromBalance = std::min(taken, balance);
        userInfo["balance"] = balance - fromBalance;
        userInfo["commission_balance"] = commission - (taken - fromBalance);
        (*found)["balance_amount"] = taken;
        // A fully covered order is paid at once, and the client gets type -1 with no address.
        if (taken >= total) {
            payOrder(QString::fromStdString(tradeNo.get<std::string>()));
            return Reply::json(Json::object({{"type", -1}, {"data", true}}));
        }
    } else if (method == "0") {
        // Without the balance, method "0" leaves nothing to pay with.
        return Reply::failure(400, QStringLiteral("Choose a payment method"));
    }
    // Type 1 carries the absolute gateway URL, and "?auto=1" makes the page submit Pay by itself.
    QString address = QStringLiteral("/pay/") + QString::fromStdString(tradeNo.get<std::string>());
    if (gatewayAutoPay)
        address += QStringLiteral("?auto=1");
    return Reply::json(Json::object({{"type", 1}, {"data", url(address).toStdString()}}));
}

FakePanel::Reply FakePanel::gatewayReply(const Request &request)
{
    // The paths are "/pay/<trade>", "/pay/<trade>/pay", "/pay/<trade>/cancel" and
    // "/order/<trade>". Any first segment other than "order" is handled as the gateway.
    const QStringList parts = request.path.split(u'/', Qt::SkipEmptyParts);
    auto html = [](const QByteArray &title, const QByteArray &body) {
        Reply reply(200,
                    "<!doctype html><html><head><meta charset=\"utf-8\"><title>" + title +
                        "</title><style>body{font-family:sans-serif;margin:40px;}"
                        "button{font-size:16px;padding:8px 20px;margin-right:12px}</style>"
                        "</head><body>" +
                        body + "</body></html>",
                    "text/html; charset=utf-8");
        return reply;
    };
    if (parts.size() < 2)
        return Reply::failure(404, QStringLiteral("Not found"));
    const std::string tradeNo = parts[1].toStdString();
    const QByteArray trade = escaped(tradeNo);
    // The trade number is percent-encoded for the redirect target and HTML-escaped for the page
    // text.
    const QByteArray returnAddress = "/order/" + QUrl::toPercentEncoding(parts[1]);

    if (parts[0] == QLatin1String("order"))
        return html("Order " + trade, "<h1>Order " + trade + "</h1><p>Back to the shop.</p>");

    Json *order = findOrder(tradeNo);
    if (!order)
        return html("Unknown order", "<h1>Unknown order</h1>");
    // Both POSTs answer 303 to the return page whatever happened. Pay goes through payOrder, which
    // ignores orders not awaiting payment, and Cancel changes only an order with status 0.
    if (request.method == "POST" && parts.size() == 3) {
        if (parts[2] == QLatin1String("pay"))
            payOrder(parts[1]);
        else if (parts[2] == QLatin1String("cancel") && order->value("status", -1) == 0)
            (*order)["status"] = 2;
        // The content type is empty, so no Content-Type header is sent with the redirect.
        Reply reply(303, {}, {});
        reply.headers.push_back({"Location", returnAddress});
        return reply;
    }
    const double due = number(order->value("total_amount", Json())) -
                       number(order->value("balance_amount", Json()));
    // The amount is shown in whole units with two decimals: due 1500 displays as 15.00.
    const QByteArray amount = QByteArray::number(due / 100, 'f', 2);
    const QByteArray name = escaped(order->value("plan", Json::object()).value("name", std::string()));
    const bool autoPay = QUrlQuery(request.query).queryItemValue(QStringLiteral("auto")) ==
                         QLatin1String("1");
    QByteArray body = "<h1>Demo payment gateway</h1><p>Order " + trade + " &middot; " + name +
                      "</p><p>Amount due: &yen;" + amount + "</p>";
    // A paid or cancelled order gets no forms, so reloading the page after paying offers nothing
    // to press.
    if (order->value("status", -1) != 0) {
        body += "<p>This order is no longer awaiting payment.</p>";
    } else {
        body += "<form id=\"pay\" method=\"post\" action=\"/pay/" + trade +
                "/pay\"><button type=\"submit\">Pay</button></form>"
                "<form method=\"post\" action=\"/pay/" + trade +
                "/cancel\"><button type=\"submit\">Cancel</button></form>";
        // The script submits the form with id "pay" once the page has finished loading.
        if (autoPay)
            body += "<script>window.addEventListener('load',"
                    "function(){document.getElementById('pay').submit();});</script>";
    }
    return html("Pay " + trade, body);
}

} // namespace ovra::test
