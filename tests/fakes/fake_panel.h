#pragma once

#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include <QByteArray>
#include <QHttpServer>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QUrl>

#ifndef Q_MOC_RUN // moc needs nothing from this large header
#include <nlohmann/json.hpp>
#endif

namespace ovra::test {

// A scripted account panel on 127.0.0.1 (port chosen by the OS). By default it plays one demo
// account: it serves the candidate list ("/config.json", naming itself), the update manifest
// ("/update.json"), the guest configuration, every panel API operation the client uses and the
// subscription YAML. Each route's answer can be replaced (status, body, content type and charset,
// any extra or repeated header, a delay, or no answer at all), and every request is logged with
// its method, path, query, headers and body.
class FakePanel : public QObject
{
    Q_OBJECT

public:
    using Json = nlohmann::ordered_json;

    struct Reply
    {
        int status = 200;
        QByteArray body;
        // Sent as the Content-Type header when not empty.
        QByteArray contentType = "application/json";
        // Sent in this order after Content-Type; a name given twice is sent twice.
        QList<QPair<QByteArray, QByteArray>> headers;
        // Answer after this long (the test scales it itself).
        std::chrono::milliseconds delay{0};
        // Never answer (until the fake goes away).
        bool hold = false;

        Reply() = default;
        Reply(int status, QByteArray body = {}, QByteArray contentType = "application/json");
        // A reply that never comes.
        static Reply held();
        Reply withDelay(std::chrono::milliseconds delay) const;
        Reply withHeader(const QByteArray &name, const QByteArray &value) const;

        // A JSON body with the given status.
        static Reply json(const Json &body, int status = 200);
        // The panel's envelope: {"status": "success", "message": "", "data": data}.
        static Reply success(const Json &data);
        // {"status": "fail", "message": message}.
        static Reply failure(int status, const QString &message);
    };

    struct Request
    {
        QByteArray method;
        QString path;
        QString query; // without "?"
        QList<QPair<QByteArray, QByteArray>> headers;
        QByteArray body;

        // The value of the header (any letter case); none when it was not sent.
        std::optional<QByteArray> header(const QByteArray &name) const;
        // The body as JSON (discarded value when it is not JSON).
        Json json() const;
    };

    using Handler = std::function<Reply(const Request &)>;

    // The demo account.
    static inline const QString kEmail = QStringLiteral("demo@ovra.test");
    static inline const QString kPassword = QStringLiteral("demo-password");
    static inline const QString kAccessToken = QStringLiteral("demo-auth-data-7f3a");
    static inline const QString kUserToken = QStringLiteral("demo-user-token-91c2");
    static inline const QString kSubscriptionToken = QStringLiteral("demo-sub-token-5d0e");
    static inline const QString kCouponCode = QStringLiteral("DEMO10");
    // The demo gateway's picture (a green card on a rounded square), served by the panel.
    static constexpr const char *kGatewayIconPath = "/assets/demo-gateway.svg";
    static inline const QByteArray kGatewayIconSvg =
        "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 40 40\">"
        "<rect width=\"40\" height=\"40\" rx=\"8\" fill=\"#1b8a3c\"/>"
        "<rect x=\"7\" y=\"12\" width=\"26\" height=\"17\" rx=\"3\" fill=\"#ffffff\"/>"
        "<rect x=\"7\" y=\"16\" width=\"26\" height=\"4\" fill=\"#1b8a3c\"/></svg>";

    explicit FakePanel(QObject *parent = nullptr);
    ~FakePanel() override;

    quint16 port() const { return m_port; }
    // "http://127.0.0.1:<port>"
    QString baseUrl() const;
    QString url(const QString &pathAndQuery) const;

    // Answers every request to the route (method and path, without the query) with `reply`, or
    // with what `handler` gives, in place of the demo answer.
    void setRoute(const QByteArray &method, const QString &path, Reply reply);
    void setHandler(const QByteArray &method, const QString &path, Handler handler);
    // Answers the next request to the route with `reply`, once, before the route's own answer.
    void queueReply(const QByteArray &method, const QString &path, Reply reply);
    // Back to the demo answers everywhere.
    void clearRoutes();
    // Answers every request still held, with 503.
    void releaseHeld();

    // Every request received, oldest first.
    const QList<Request> &log() const { return m_log; }
    QList<Request> requestsTo(const QString &path) const;
    void clearLog() { m_log.clear(); }

    // The demo content, as JSON the tests may change. `candidates` is the candidate list's
    // addresses (this panel alone by default).
    QStringList candidates;
    Json guestConfig;
    Json userInfo;
    Json subscription; // "token" and "subscribe_url" are filled in when served
    Json plans;
    Json orders;
    Json paymentMethods;
    Json inviteData;
    Json rechargeCards;
    Json rechargeConfig;
    Json manifest;
    QByteArray subscriptionYaml;
    // "upload=...; download=...; total=...; expire=..."
    QByteArray subscriptionUserInfo;
    // The gateway page presses Pay by itself once loaded (for runs without a person).
    bool gatewayAutoPay = false;

    // Marks the order paid as its gateway would: a plan order moves the subscription to its
    // plan and extends the expiry, a top-up adds its amount to the balance. False for an
    // unknown or settled order.
    bool payOrder(const QString &tradeNo);

    // The accounts that can sign in, e-mail to password: the demo account, then every
    // registration. A password reset changes them.
    std::map<QString, QString> accounts;
    // The verification code last sent to each address (used up by a reset).
    std::map<QString, QString> verificationCodes;

signals:
    void requestReceived(const QString &path);
    // A line for the person running the demo, such as a verification code "sent" by e-mail.
    void notice(const QString &line);

private:
    struct Route
    {
        Handler handler;
        std::deque<Reply> queued;
    };
    struct Held;

    Reply demoReply(const Request &request);
    // The routes of the user centre, invitation, card and support chat pages, or none.
    std::optional<Reply> accountPagesReply(const Request &request);
    // The passport routes and the own data of registered accounts; none for other requests.
    std::optional<Reply> accountReply(const Request &request);
    // The access token of the demo account or of a registered account's sign-in.
    bool isSessionToken(const std::optional<QByteArray> &token) const;
    // The demo payment gateway ("/pay/<trade>" with Pay and Cancel) and its return page.
    Reply gatewayReply(const Request &request);
    Reply checkoutReply(const Json &body);
    Json *findOrder(const std::string &tradeNo);
    Reply authorised(const Request &request, const std::function<Reply()> &answer) const;
    void respond(std::shared_ptr<Held> held, const Reply &reply);
    void seedDemo();

    QHttpServer m_server;
    quint16 m_port = 0;
    std::map<QString, Route> m_routes; // "GET /path"
    QList<Request> m_log;
    QList<std::shared_ptr<Held>> m_held;
    int m_nextOrder = 1;
    // Access tokens of registered accounts' sign-ins, to their e-mail.
    std::map<QString, QString> m_sessions;
};

// Points the panel's deployment values at the fake (candidate list, fallback, built-in and web
// site) and forgets any earlier base-URL choice. These three live with the launch over the panel
// (panel_launch.cpp): the demo panel executable leaves them out.
void usePanel(const FakePanel &panel);
// The same with explicit addresses.
void usePanelAddresses(const QString &candidateList, const QString &fallback,
                       const QString &builtIn = QStringLiteral("https://builtin.ovra.test"));
// Back to the deployment file's values; forgets the choice and the session-end callbacks.
void resetPanel();

// The scripted panel, chosen as the program's panel (usePanel) for its life.
class ChosenPanel : public FakePanel
{
public:
    ChosenPanel() { usePanel(*this); }
    ~ChosenPanel() override { resetPanel(); }
};

} // namespace ovra::test
