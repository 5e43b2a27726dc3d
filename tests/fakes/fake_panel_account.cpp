// The demo answers of the user centre, invitation, card and support chat pages.

#include "fakes/fake_panel.h"

#include <QDateTime>
#include <QUrlQuery>

namespace ovra::test {
namespace {

using Json = FakePanel::Json;

// Truncates a JSON number toward zero; any non-number, including the null of a missing field,
// reads as 0 instead of throwing.
qint64 demoAmount(const Json &value)
{
    return value.is_number() ? static_cast<qint64>(value.get<double>()) : 0;
}

// The query values below come straight from the request, so they are escaped before being placed
// in the page's HTML.
QString htmlEscaped(const QString &text)
{
    return text.toHtmlEscaped();
}

} // namespace

std::optional<FakePanel::Reply> FakePanel::accountPagesReply(const Request &request)
{
    // Routes are matched on "METHOD /path" with the query left out.
    const QString key = QString::fromLatin1(request.method) + u' ' + request.path;
    const Json body = request.json();
    // Missing fields and non-object bodies give a null Json, which never equals a string code in
    // the comparisons below.
    auto field = [&body](const char *name) -> Json {
        return body.is_object() && body.contains(name) ? body[name] : Json();
    };

    // The support chat page echoes website_id and locale into elements with ids "site" and
    // "locale", so the values the client sent can be read back from the page.
    if (key == QLatin1String("GET /chat/embed/")) {
        const QUrlQuery query(request.query);
        const QString site = query.queryItemValue(QStringLiteral("website_id"));
        const QString locale = query.queryItemValue(QStringLiteral("locale"));
        Reply reply;
        reply.contentType = "text/html; charset=utf-8";
        reply.body =
            QStringLiteral("<!doctype html><html><head><title>Demo support</title></head>"
                           "<body style=\"font-family:sans-serif\"><h2>Demo support chat</h2>"
                           "<p>Site <code id=\"site\">%1</code>, locale <code id=\"locale\">%2"
                           "</code>.</p><p>Write to us: <a href=\"mailto:help@ovra.test\">"
                           "help@ovra.test</a> or read <a href=\"https://example.com/help\">"
                           "the help pages</a>.</p></body></html>")
                .arg(htmlEscaped(site), htmlEscaped(locale))
                .toUtf8();
        return reply;
    }

    // Accepts exactly one key per request and only the three toggle names. The stored value is 1
    // when the sent value equals JSON true and 0 for anything else.
    if (key == QLatin1String("POST /api/v1/user/update")) {
        if (!body.is_object() || body.size() != 1)
            return Reply::failure(422, QStringLiteral("One setting at a time"));
        const auto entry = body.begin();
        if (entry.key() != "auto_renewal" && entry.key() != "remind_expire" &&
            entry.key() != "remind_traffic")
            return Reply::failure(422, QStringLiteral("Unknown setting"));
        userInfo[entry.key()] = entry.value() == true ? 1 : 0;
        return Reply::success(true);
    }

    // A code is made only when the list is empty, so repeated calls keep a single code. The number
    // comes from the shared m_nextOrder counter: counter 3 gives "DEMO4003" and moves the counter
    // to 4.
    if (key == QLatin1String("GET /api/v1/user/invite/save")) {
        Json &codes = inviteData["codes"];
        if (!codes.is_array())
            codes = Json::array();
        if (codes.empty()) {
            const qint64 t = QDateTime::currentSecsSinceEpoch();
            codes.push_back(Json::object({{"user_id", 1},
                                          {"code", "DEMO" + std::to_string(4000 + m_nextOrder++)},
                                          {"pv", 0},
                                          {"status", 0},
                                          {"created_at", t},
                                          {"updated_at", t}}));
        }
        return Reply::success(true);
    }

    // Checks run in order: enabled flag (default true), face value within min..max (defaults 100
    // and 35000), then funds. The amount comes from balance first and the rest from commission:
    // balance 300, commission 500 and amount 600 leave 0 and 200.
    if (key == QLatin1String("POST /api/v1/user/recharge-card/create")) {
        const qint64 amount = demoAmount(field("amount"));
        if (rechargeConfig.value("enable", true) != true)
            return Reply::failure(400, QStringLiteral("Recharge cards are not enabled"));
        if (amount < rechargeConfig.value("min", qint64(100)) ||
            amount > rechargeConfig.value("max", qint64(35000)))
            return Reply::failure(400, QStringLiteral("The face value is out of bounds"));
        qint64 balance = demoAmount(userInfo.value("balance", Json(0)));
        qint64 commission = demoAmount(userInfo.value("commission_balance", Json(0)));
        if (balance + commission < amount)
            return Reply::failure(400, QStringLiteral("Not enough funds"));
        const qint64 fromBalance = std::min(balance, amount);
        userInfo["balance"] = balance - fromBalance;
        userInfo["commission_balance"] = commission - (amount - fromBalance);
        // The code is "RC" plus 16 of these 31 symbols picked by (serial*7 + i*3) mod 31, so it
        // depends only on the serial: serial 1 picks indices 7, 10, 13 and so on.
        static const char alphabet[] = "ABCDEFGHJKMNPQRSTUVWXYZ23456789";
        std::string code = "RC";
        const int serial = m_nextOrder++;
        for (int i = 0; i < 16; ++i)
            code += alphabet[(serial * 7 + i * 3) % (sizeof(alphabet) - 1)];
        // Expiry is the current time plus expire_days (default 30) times 86400 seconds.
        const Json card = Json::object(
            {{"code", code},
             {"amount", amount},
             {"status", "unused"},
             {"expires_at", QDateTime::currentSecsSinceEpoch() +
                                rechargeConfig.value("expire_days", qint64(30)) * 86400}});
        rechargeCards.push_back(card);
        return Reply::success(Json::object({{"code", code}, {"amount", amount}}));
    }

    if (key == QLatin1String("POST /api/v1/user/recharge-card/redeem")) {
        // A card redeems once: the first matching "unused" card turns "redeemed" and its amount
        // joins the balance, so a second try finds no unused match and fails.
        for (Json &card : rechargeCards) {
            if (card.value("code", std::string()) == field("code") &&
                card.value("status", std::string()) == "unused") {
                card["status"] = "redeemed";
                const qint64 amount = demoAmount(card.value("amount", Json(0)));
                userInfo["balance"] = demoAmount(userInfo.value("balance", Json(0))) + amount;
                return Reply::success(Json::object({{"amount", amount}}));
            }
        }
        return Reply::failure(400, QStringLiteral("Unknown card"));
    }

    // The gift code only credits 1000 to the balance and still returns none, which leaves the
    // reply itself to the caller.
    if (key == QLatin1String("POST /api/v1/user/gift-card/redeem") && field("code") == "GIFTDEMO")
        userInfo["balance"] = demoAmount(userInfo.value("balance", Json(0))) + 1000;
    return std::nullopt;
}

} // namespace ovra::test
