/*
 * Runs a loopback HTTP server that logs every request and answers it from, in turn, a queued reply
 * for its method and path, a handler or fixed route set by the test, or a built-in demo of the
 * panel's API. The demo's replies are built from public JSON fields that seedDemo fills at
 * construction, and orders and recharge cards change as requests arrive. A reply can be held until
 * releaseHeld or delayed by a timer. Held responders live in shared Held records, so a late answer
 * can tell whether the client already closed the socket. Demo endpoints under /api/v1/user/ demand
 * a session token.
 */
#include "fakes/fake_panel.h"

#include <QDateTime>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrlQuery>

namespace ovra::test {
namespace {

using Json = FakePanel::Json;

// Any method not listed here is logged and keyed as OTHER.
QByteArray methodName(QHttpServerRequest::Method method)
{
    switch (method) {
    case QHttpServerRequest::Method::Get:
        return "GET";
    case QHttpServerRequest::Method::Post:
        return "POST";
    case QHttpServerRequest::Method::Put:
        return "PUT";
    case QHttpServerRequest::Method::Delete:
        return "DELETE";
    case QHttpServerRequest::Method::Head:
        return "HEAD";
    case QHttpServerRequest::Method::Options:
        return "OPTIONS";
    case QHttpServerRequest::Method::Patch:
        return "PATCH";
    default:
        return "OTHER";
    }
}

// Builds the route key as method, one space, path: GET and /update.json give "GET /update.json".
// The query is left out, so a route matches whatever query a request carries.
QString routeKey(const QByteArray &method, const QString &path)
{
    return QString::fromLatin1(method) + u' ' + path;
}

// The JSON library works on std::string, and toStdString gives UTF-8.
std::string text(const QString &value)
{
    return value.toStdString();
}

// Whole seconds since the epoch, the unit the demo's created_at and expiry fields use.
qint64 now()
{
    return QDateTime::currentSecsSinceEpoch();
}

} // namespace

// Keeps a responder alive after the handler returns; m_held and any delay timer share one record.
struct FakePanel::Held
{
    explicit Held(QHttpServerResponder &&r)
        : responder(std::move(r))
        , socket(responder.socket())
    {}
    QHttpServerResponder responder;
    // QPointer turns null once the socket object is destroyed, which respond checks before
    // writing.
    QPointer<QTcpSocket> socket;
    // Set by the first respond, so a reply reached both by a timer and by releaseHeld is written
    // only once.
    bool answered = false;
};

FakePanel::Reply::Reply(int status, QByteArray body, QByteArray contentType)
    : status(status)
    , body(std::move(body))
    , contentType(std::move(contentType))
{}

// A held reply is never sent on its own; the request waits until releaseHeld answers it with a
// 503.
FakePanel::Reply FakePanel::Reply::held()
{
    Reply reply;
    reply.hold = true;
    return reply;
}

// Returns a copy, so one base reply can be served both with and without a delay.
FakePanel::Reply FakePanel::Reply::withDelay(std::chrono::milliseconds delay) const
{
    Reply reply = *this;
    reply.delay = delay;
    return reply;
}

// Headers accumulate, so chained calls add several; respond writes them after Content-Type.
FakePanel::Reply FakePanel::Reply::withHeader(const QByteArray &name, const QByteArray &value) const
{
    Reply reply = *this;
    reply.headers.push_back({name, value});
    return reply;
}

// dump() with no arguments gives compact JSON with no indentation.
FakePanel::Reply FakePanel::Reply::json(const Json &body, int status)
{
    Reply reply;
    reply.status = status;
    reply.body = QByteArray::fromStdString(body.dump());
    return reply;
}

// Wraps the payload in the panel's envelope: status success, an empty message and the payload
// under data.
FakePanel::Reply FakePanel::Reply::success(const Json &data)
{
    Json body = Json::object();
    body["status"] = "success";
    body["message"] = "";
    body["data"] = data;
    return json(body);
}

// The failure envelope carries status fail and the message, with no data key.
FakePanel::Reply FakePanel::Reply::failure(int status, const QString &message)
{
    Json body = Json::object();
    body["status"] = "fail";
    body["message"] = text(message);
    return json(body, status);
}

// Matches the name case-insensitively and returns the first hit, or nullopt when the header is
// absent.
std::optional<QByteArray> FakePanel::Request::header(const QByteArray &name) const
{
    for (const auto &[key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return std::nullopt;
}

FakePanel::Json FakePanel::Request::json() const
{
    // The false argument turns off exceptions, so an empty or malformed body yields a discarded
    // value rather than throwing; the demo reads fields only after checking is_object.
    return Json::parse(body.constData(), body.constData() + body.size(), nullptr, false);
}

FakePanel::FakePanel(QObject *parent)
    : QObject(parent)
{
    // All dispatch happens in this lambda: it records the request, picks a reply, then sends,
    // holds or delays it.
    m_server.setMissingHandler(
        [this](const QHttpServerRequest &request, QHttpServerResponder &&responder) {
            Request seen;
            seen.method = methodName(request.method());
            seen.path = request.url().path();
            seen.query = request.url().query(QUrl::FullyEncoded);
            seen.headers = request.headers();
            seen.body = request.body();
            // The request is logged before a reply is chosen, so requestsTo also sees calls that
            // are held, delayed or answered with a failure.
            m_log.push_back(seen);

            // Shared ownership lets the held list and a delay timer both reach the responder after
            // this lambda returns.
            auto held = std::make_shared<Held>(std::move(responder));
            // The answer goes out in several small writes; without this each waits for an ACK.
            if (held->socket)
                held->socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
            // A queued reply is used once and removed, then the handler is tried, then the demo.
            // For example, two replies queued for POST /x serve the first two calls, and later
            // calls fall to the handler or demo.
            Reply reply;
            const QString key = routeKey(seen.method, seen.path);
            const auto route = m_routes.find(key);
            if (route != m_routes.end() && !route->second.queued.empty()) {
                reply = route->second.queued.front();
                route->second.queued.pop_front();
            } else if (route != m_routes.end() && route->second.handler) {
                reply = route->second.handler(seen);
            } else {
                reply = demoReply(seen);
            }

            // Emitted before anything is written, so a test waiting on this signal sees the path
            // even when the reply is held.
            emit requestReceived(seen.path);
            if (reply.hold) {
                m_held.push_back(held);
            } else if (reply.delay.count() > 0) {
                // A delayed reply also sits in m_held, so releaseHeld can answer it early. When
                // the timer then fires, respond finds answered set and writes nothing, and
                // removeOne finds nothing to remove.
                m_held.push_back(held);
                // The timer has this object as context, so it does not fire after the panel is
                // destroyed; held and reply are captured by value.
                QTimer::singleShot(reply.delay, this, [this, held, reply] {
                    respond(held, reply);
                    m_held.removeOne(held);
                });
            } else {
                respond(held, reply);
            }
        });
    // Port 0 lets the system choose a free port, and listen returns the chosen one. seedDemo must
    // run after this, because it builds baseUrl into several fields.
    m_port = m_server.listen(QHostAddress::LocalHost, 0);
    seedDemo();
}

FakePanel::~FakePanel() = default;

QString FakePanel::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_port);
}

QString FakePanel::url(const QString &pathAndQuery) const
{
    return baseUrl() + pathAndQuery;
}

void FakePanel::setRoute(const QByteArray &method, const QString &path, Reply reply)
{
    // Wraps a fixed reply in a handler. It replaces any earlier handler for that route but leaves
    // queued replies, which are still served first.
    setHandler(method, path, [reply](const Request &) { return reply; });
}

void FakePanel::setHandler(const QByteArray &method, const QString &path, Handler handler)
{
    // operator[] creates the route entry if it is absent, keeping any queued replies already
    // there.
    m_routes[routeKey(method, path)].handler = std::move(handler);
}

void FakePanel::queueReply(const QByteArray &method, const QString &path, Reply reply)
{
    // Replies queue per route and are served first in, first out.
    m_routes[routeKey(method, path)].queued.push_back(std::move(reply));
}

void FakePanel::clearRoutes()
{
    // Drops handlers and queued replies alike, leaving the demo to answer everything; demo state
    // is not reset.
    m_routes.clear();
}

void FakePanel::releaseHeld()
{
    // The list is swapped out before answering, so timer callbacks that remove entries cannot
    // change what is being iterated.
    const auto held = std::exchange(m_held, {});
    for (const auto &entry : held)
        respond(entry, Reply::failure(503, QStringLiteral("released")));
}

// Matches the exact path, ignoring the query, and keeps arrival order.
QList<FakePanel::Request> FakePanel::requestsTo(const QString &path) const
{
    QList<Request> out;
    for (const Request &request : m_log)
        if (request.path == path)
            out.push_back(request);
    return out;
}

// The only place replies are written. It sends the status line, an optional Content-Type, the
// extra headers, then a Content-Length taken from the body size, then the body.
void FakePanel::respond(std::shared_ptr<Held> held, const Reply &reply)
{
    // The client may have given up and closed the connection meanwhile.
    if (held->answered || !held->socket || !held->socket->isOpen())
        return;
    // Marked before writing, so a second call from a timer or releaseHeld returns at the check
    // above.
    held->answered = true;
    QHttpServerResponder &responder = held->responder;
    responder.writeStatusLine(static_cast<QHttpServerResponder::StatusCode>(reply.status));
    if (!reply.contentType.isEmpty())
        responder.writeHeader("Content-Type", reply.contentType);
    for (const auto &[name, value] : reply.headers)
        responder.writeHeader(name, value);
    responder.writeHeader("Content-Length", QByteArray::number(reply.body.size()));
    responder.writeBody(reply.body);
}

// Runs answer only when isSessionToken accepts the Authorization header, which may be absent;
// otherwise it gives a 403 in the failure envelope.
FakePanel::Reply FakePanel::authorised(const Request &request,
                                       const std::function<Reply()> &answer) const
{
    if (!isSessionToken(request.header("Authorization")))
        return Reply::failure(403, QStringLiteral("Not signed in, or the session has expired"));
    return answer();
}

// Routes in order: the bootstrap files and guest config need no token; then accountReply; then the
// subscription download, checked by its query token; then /chat/ pages, the gateway icon, and
// /pay/ or /order/ pages. Anything else outside /api/v1/user/ is a 404, and the remaining paths
// need a session token.
FakePanel::Reply FakePanel::demoReply(const Request &request)
{
    const QString key = routeKey(request.method, request.path);
    const Json body = request.json();
    // Reads one key of the body, giving null when the body is absent, is not an object, or lacks
    // the key.
    auto field = [&body](const char *name) -> Json {
        return body.is_object() && body.contains(name) ? body[name] : Json();
    };
    // Returns a pointer into orders so a caller can change the stored order in place, or null when
    // no trade_no matches.
    auto order = [this](const std::string &tradeNo) -> Json * {
        for (Json &entry : orders)
            if (entry.value("trade_no", std::string()) == tradeNo)
                return &entry;
        return nullptr;
    };

    if (key == QLatin1String("GET /config.json")) {
        // Each candidate base URL becomes an object with a single url field.
        Json list = Json::array();
        for (const QString &candidate : candidates)
            list.push_back(Json::object({{"url", text(candidate)}}));
        return Reply::json(list);
    }
    if (key == QLatin1String("GET /update.json"))
        return Reply::json(manifest);
    if (key == QLatin1String("GET /api/v1/guest/comm/config"))
        return Reply::success(guestConfig);

    // Whatever accountReply answers is returned before any token check.
    if (std::optional<Reply> reply = accountReply(request))
        return *reply;

    if (key == QLatin1String("GET /api/v1/client/subscribe")) {
        // This download is authorised only by its token query, not by Authorization; any other
        // token gets a plain-text 403.
        const QString token = QUrlQuery(request.query).queryItemValue(QStringLiteral("token"));
        if (token != kSubscriptionToken)
            return Reply(403, "invalid token", "text/plain");
        Reply reply;
        reply.body = subscriptionYaml;
        reply.contentType = "text/yaml; charset=utf-8";
        reply.headers = {{"subscription-userinfo", subscriptionUserInfo},
                         {"content-disposition", "attachment; filename*=UTF-8''Ovra%20Demo.yaml"},
                         {"profile-update-interval", "24"}};
        return reply;
    }

    // /chat/ pages are tried without a token check. If accountPagesReply has nothing, the path
    // falls through and ends as a 404, since it lies outside /api/v1/user/.
    if (request.path.startsWith(QLatin1String("/chat/")))
        if (auto reply = accountPagesReply(request))
            return *reply;

    if (request.path == QLatin1String(kGatewayIconPath))
        return Reply(200, kGatewayIconSvg, "image/svg+xml");

    if (request.path.startsWith(QLatin1String("/pay/")) ||
        request.path.startsWith(QLatin1String("/order/")))
        return gatewayReply(request);

    if (!request.path.startsWith(QLatin1String("/api/v1/user/")))
        return Reply::failure(404, QStringLiteral("Not found"));

    return authorised(request, [&]() -> Reply {
        // Inside the token check the same page handler is tried first, so it can also serve
        // user-API paths that need a session.
        if (auto reply = accountPagesReply(request))
            return *reply;
        if (key == QLatin1String("GET /api/v1/user/info"))
            return Reply::success(userInfo);
        if (key == QLatin1String("GET /api/v1/user/getSubscribe")) {
            // The stored subscription keeps an empty token and URL. Both are filled on each reply,
            // so the URL carries this server's port.
            Json served = subscription;
            served["token"] = text(kSubscriptionToken);
            served["subscribe_url"] =
                text(url(QStringLiteral("/api/v1/client/subscribe?token=") + kSubscriptionToken));
            return Reply::success(served);
        }
        if (key == QLatin1String("POST /api/v1/user/update"))
            return Reply::success(true);
        if (key == QLatin1String("GET /api/v1/user/plan/fetch"))
            return Reply::success(plans);

        // The price is the matching plan's field named by period; for example, plan 1 with
        // month_price gives 1500. With no matching plan, the entry is named Deposit. When the
        // period field is missing or null, deposit_amount (or 0) is kept. The order is stored with
        // status 0.
        if (key == QLatin1String("POST /api/v1/user/order/save")) {
            const qint64 planId =
                field("plan_id").is_number_integer() ? field("plan_id").get<qint64>() : 0;
            const std::string period =
                field("period").is_string() ? field("period").get<std::string>() : "";
            Json planEntry = Json::object({{"id", planId}, {"name", "Deposit"}});
            double total =
                field("deposit_amount").is_number() ? field("deposit_amount").get<double>() : 0;
            for (const Json &plan : plans) {
                if (plan.value("id", qint64(-1)) != planId)
                    continue;
                planEntry = Json::object({{"id", planId},
                                          {"name", plan.value("name", std::string())},
                                          {"onetime_price", plan.value("onetime_price", Json())},
                                          {"content", plan.value("content", Json())}});
                if (plan.contains(period) && plan[period].is_number())
                    total = plan[period].get<double>();
            }
            // The demo coupon takes ten percent off, as its check says.
            if (field("coupon_code") == text(kCouponCode))
                total = total * 0.9;
            // The trade number is DEMO followed by 1000 plus the counter, which recharge-card
            // creation also advances.
            const std::string tradeNo = "DEMO" + std::to_string(1000 + m_nextOrder++);
            orders.push_back(Json::object({{"plan_id", planId},
                                           {"trade_no", tradeNo},
                                           {"total_amount", total},
                                           {"period", period},
                                           {"status", 0},
                                           {"created_at", now()},
                                           {"plan", planEntry}}));
            return Reply::success(tradeNo);
        }
        if (key == QLatin1String("POST /api/v1/user/coupon/check")) {
            // Only the demo coupon passes; its value of 10 matches the ten percent that order/save
            // takes off.
            if (field("code") != text(kCouponCode))
                return Reply::failure(400, QStringLiteral("The coupon is not valid"));
            return Reply::success(
                Json::object({{"name", "Demo ten percent"}, {"type", 2}, {"value", 10}}));
        }
        if (key == QLatin1String("POST /api/v1/user/order/cancel")) {
            // A missing or non-string trade_no is looked up as an empty string, which no stored
            // order has, so it fails.
            Json *found =
                order(field("trade_no").is_string() ? field("trade_no").get<std::string>() : "");
            if (!found)
                return Reply::failure(400, QStringLiteral("Order not found"));
            (*found)["status"] = 2;
            return Reply::success(true);
        }
        if (key == QLatin1String("GET /api/v1/user/order/fetch"))
            return Reply::success(orders);
        if (key == QLatin1String("GET /api/v1/user/order/detail")) {
            const QString tradeNo =
                QUrlQuery(request.query).queryItemValue(QStringLiteral("trade_no"));
            Json *found = order(text(tradeNo));
            return found ? Reply::success(*found)
                         : Reply::failure(400, QStringLiteral("Order not found"));
        }
        if (key == QLatin1String("GET /api/v1/user/order/getPaymentMethod")) {
            // Icons given as a path are pictures of this panel.
            Json served = paymentMethods;
            for (Json &method : served) {
                const Json icon = method.value("icon", Json());
                // Only string icons beginning with a slash are turned into URLs on this server;
                // full URLs and other values pass unchanged.
                if (icon.is_string() && icon.get<std::string>().starts_with('/'))
                    method["icon"] = text(url(QString::fromStdString(icon.get<std::string>())));
            }
            return Reply::success(served);
        }
        if (key == QLatin1String("GET /api/v1/user/comm/config"))
            return Reply::success(Json::object(
                {{"currency", "CNY"}, {"currency_symbol", "¥"}, {"payment_min_amount", 200}}));
        if (key == QLatin1String("POST /api/v1/user/order/checkout"))
            return checkoutReply(body);
        if (key == QLatin1String("GET /api/v1/user/invite/save"))
            return Reply::success(true);
        if (key == QLatin1String("GET /api/v1/user/invite/fetch"))
            return Reply::success(inviteData);
        if (key == QLatin1String("POST /api/v1/user/gift-card/check")) {
            // An unknown code still gets a success envelope with can_redeem false; only redeem
            // answers an unknown code with a 400.
            if (field("code") != "GIFTDEMO")
                return Reply::success(Json::object({{"code_info", nullptr},
                                                    {"can_redeem", false},
                                                    {"reason", "Unknown code"},
                                                    {"reward_preview", nullptr}}));
            return Reply::success(Json::object(
                {{"code_info",
                  Json::object({{"template", Json::object({{"name", "Demo gift"},
                                                           {"description", "Ten yuan of balance"},
                                                           {"type_name", "balance"}})}})},
                 {"can_redeem", true},
                 {"reason", nullptr},
                 {"reward_preview", Json::object({{"balance", 1000}})}}));
        }
        if (key == QLatin1String("POST /api/v1/user/gift-card/redeem")) {
            if (field("code") != "GIFTDEMO")
                return Reply::failure(400, QStringLiteral("Unknown code"));
            return Reply::success(Json::object(
                {{"template_name", "Demo gift"}, {"rewards", Json::object({{"balance", 1000}})}}));
        }
        if (key == QLatin1String("GET /api/v1/user/recharge-card/list"))
            return Reply::success(rechargeCards);
        if (key == QLatin1String("GET /api/v1/user/recharge-card/config"))
            return Reply::success(rechargeConfig);
        if (key == QLatin1String("POST /api/v1/user/recharge-card/redeem")) {
            // Redeems the first unused card with a matching code. Redeeming the same code again
            // fails, because its status is now redeemed.
            for (Json &card : rechargeCards) {
                if (card.value("code", std::string()) == field("code") &&
                    card.value("status", std::string()) == "unused") {
                    card["status"] = "redeemed";
                    return Reply::success(Json::object({{"amount", card.value("amount", 0)}}));
                }
            }
            return Reply::failure(400, QStringLiteral("Unknown card"));
        }
        if (key == QLatin1String("POST /api/v1/user/recharge-card/create")) {
            // The code depends only on the counter, so a given counter value always yields the
            // same code. It is RC plus 16 characters, character i being alphabet[(serial*7 + i*3)
            // mod 31]; for serial 0 the first three are A, D and G.
            static const char alphabet[] = "ABCDEFGHJKMNPQRSTUVWXYZ23456789";
            std::string code = "RC";
            const int serial = m_nextOrder++;
            for (int i = 0; i < 16; ++i)
                code += alphabet[(serial * 7 + i * 3) % (sizeof(alphabet) - 1)];
            // The amount is copied from the request as it came, null when absent, and the card
            // expires thirty days from now.
            const Json card = Json::object({{"code", code},
                                            {"amount", field("amount")},
                                            {"status", "unused"},
                                            {"expires_at", now() + 30 * 86400}});
            rechargeCards.push_back(card);
            return Reply::success(card);
        }
        // Any other path under the user API is a 404 in the failure envelope.
        return Reply::failure(404, QStringLiteral("Not found"));
    });
}

// Resets all demo state to fixed values. Times are relative to now: last login an hour ago,
// account created ninety days ago, expiry thirty days ahead. Several fields embed baseUrl, so
// m_port must already be set.
void FakePanel::seedDemo()
{
    const qint64 t = now();
    candidates = {baseUrl()};
    accounts = {{kEmail, kPassword}};
    guestConfig = Json::object({{"tos_url", text(url(QStringLiteral("/tos")))},
                                {"is_email_verify", 0},
                                {"is_invite_force", 0},
                                {"email_whitelist_suffix", Json::array()},
                                {"is_recaptcha", 0},
                                {"recaptcha_site_key", ""},
                                {"app_description", "Ovra demo panel"},
                                {"app_url", text(baseUrl())},
                                {"logo", nullptr}});
    userInfo = Json::object({{"email", text(kEmail)},
                             {"transfer_enable", 107374182400LL},
                             {"last_login_at", t - 3600},
                             {"created_at", t - 90 * 86400},
                             {"banned", 0},
                             {"auto_renewal", 0},
                             {"remind_expire", 1},
                             {"remind_traffic", 1},
                             {"expired_at", t + 30 * 86400},
                             {"balance", 1250},
                             {"commission_balance", 300},
                             {"plan_id", 1},
                             {"discount", nullptr},
                             {"commission_rate", nullptr},
                             {"telegram_id", nullptr},
                             {"uuid", "5b0f9d8e-1c2a-4e8b-9f3d-0a7c6b5e4d21"},
                             {"avatar_url", ""}});
    const Json standard =
        Json::object({{"id", 1},
                      {"group_id", 1},
                      {"transfer_enable", 100},
                      {"name", "Standard"},
                      {"speed_limit", nullptr},
                      {"show", 1},
                      {"sell", 1},
                      {"renew", 1},
                      {"sort", 1},
                      {"content", "<p>100 GB a month, <b>every</b> region &amp; device</p>"},
                      {"month_price", 1500},
                      {"quarter_price", 4000},
                      {"half_year_price", nullptr},
                      {"year_price", 15000},
                      {"two_year_price", nullptr},
                      {"three_year_price", nullptr},
                      {"onetime_price", nullptr},
                      {"reset_price", 1000},
                      {"device_limit", 3},
                      {"created_at", t - 86400},
                      {"updated_at", t - 86400}});
    // Trial copies Standard, then clears its recurring prices and sets a one-time price of 0; the
    // other period prices are already null in Standard.
    Json trial = standard;
    trial["id"] = 2;
    trial["name"] = "Trial";
    trial["transfer_enable"] = 5;
    trial["content"] = "<p>Five gigabytes to try</p>";
    trial["month_price"] = nullptr;
    trial["quarter_price"] = nullptr;
    trial["year_price"] = nullptr;
    trial["onetime_price"] = 0;
    plans = Json::array({standard, trial});
    Json subscriptionPlan = standard;
    // Here show and renew become booleans, while the plan list keeps 1.
    subscriptionPlan["show"] = true;
    subscriptionPlan["renew"] = true;
    subscriptionPlan["prices"] =
        Json::object({{"monthly", 1500}, {"quarterly", 4000}, {"yearly", 15000}});
    // The subscription's plan carries its prices only in the prices object, not as per-period
    // fields.
    for (const char *drop : {"month_price", "quarter_price", "half_year_price", "year_price",
                             "two_year_price", "three_year_price", "onetime_price", "reset_price"})
        subscriptionPlan.erase(drop);
    // u, d and transfer_enable match the upload, download and total in subscriptionUserInfo.
    subscription = Json::object({{"plan_id", 1},
                                 {"token", ""},
                                 {"expired_at", t + 30 * 86400},
                                 {"u", 1073741824LL},
                                 {"d", 5368709120LL},
                                 {"transfer_enable", 107374182400LL},
                                 {"email", text(kEmail)},
                                 {"uuid", "5b0f9d8e-1c2a-4e8b-9f3d-0a7c6b5e4d21"},
                                 {"plan", subscriptionPlan},
                                 {"subscribe_url", ""},
                                 {"reset_day", 12}});
    orders = Json::array();
    // The icon is a path, so getPaymentMethod serves it as a full URL on this server.
    paymentMethods = Json::array({Json::object(
        {{"id", 1}, {"name", "Demo gateway"}, {"payment", "demo"}, {"icon", kGatewayIconPath}})});
    inviteData = Json::object({{"codes", Json::array({Json::object({{"user_id", 1},
                                                                    {"code", "DEMOINVITE"},
                                                                    {"pv", 3},
                                                                    {"status", 0},
                                                                    {"created_at", t - 86400},
                                                                    {"updated_at", t - 86400}})})},
                               {"stat", Json::array({2, 1500, 300, 10, 1200})}});
    rechargeCards = Json::array({Json::object({{"code", "RCABCDEFGHJKMNPQRS"},
                                               {"amount", 5000},
                                               {"status", "unused"},
                                               {"expires_at", t + 30 * 86400}})});
    rechargeConfig = Json::object(
        {{"enable", true}, {"min", 100}, {"max", 35000}, {"daily_limit", 20}, {"expire_days", 30}});
    const Json release =
        Json::object({{"buildNumber", 42},
                      {"version", "0.2.0"},
                      {"downloadUrl", text(url(QStringLiteral("/download/ovra-0.2.0.exe")))},
                      {"size", "48.2 MB"},
                      {"releaseNotes", "Faster start; fixes."},
                      {"hash", "sha256:0f1e2d3c"}});
    manifest =
        Json::object({{"platforms", Json::object({{"windows", release}, {"macos", release}})}});
    // Served verbatim as the body of the subscription download.
    subscriptionYaml = "mixed-port: 7890\n"
                       "mode: rule\n"
                       "proxies:\n"
                       "  - {name: Demo Loopback A, type: socks5, server: 127.0.0.1, port: 1080}\n"
                       "  - {name: Demo Loopback B, type: http, server: 127.0.0.1, port: 8080}\n"
                       "proxy-groups:\n"
                       "  - name: Proxy\n"
                       "    type: select\n"
                       "    proxies: [Demo Loopback A, Demo Loopback B, DIRECT]\n"
                       "rules:\n"
                       "  - MATCH,Proxy\n";
    // Uses the same numbers as the subscription's u, d and transfer_enable, with the same
    // thirty-day expiry, written in header form.
    subscriptionUserInfo =
        QByteArray("upload=1073741824; download=5368709120; total=107374182400; expire=") +
        QByteArray::number(t + 30 * 86400);
}

} // namespace ovra::test
