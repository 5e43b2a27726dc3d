// The demo panel's accounts: sign-in, registration under the guest configuration's rules,
// verification codes and password resets, and the own account data of registered users.
#include "fakes/fake_panel.h"

#include <QDateTime>
#include <QRandomGenerator>

namespace ovra::test {
namespace {

using Json = FakePanel::Json;

// Non-string values (numbers, null, missing) become an empty QString, so a numeric password or
// e-mail reads as empty.
QString textOf(const Json &value)
{
    return value.is_string() ? QString::fromStdString(value.get<std::string>()) : QString();
}

// The part after the last "@", empty without one.
QString mailDomain(const QString &email)
{
    const qsizetype at = email.lastIndexOf(u'@');
    return at < 0 ? QString() : email.mid(at + 1);
}

// Registration needs eight characters, while a password reset needs only six.
constexpr int kAccountPasswordMin = 8;
constexpr int kResetPasswordMin = 6;

} // namespace

// Compares the raw header bytes with the demo access token and the keys of m_sessions, with no
// prefix stripped, so the token must be sent exactly as it was issued.
bool FakePanel::isSessionToken(const std::optional<QByteArray> &token) const
{
    if (!token)
        return false;
    const QString text = QString::fromUtf8(*token);
    return text == kAccessToken || m_sessions.count(text) > 0;
}

std::optional<FakePanel::Reply> FakePanel::accountReply(const Request &request)
{
    const QString key = QString::fromLatin1(request.method) + u' ' + request.path;
    const Json body = request.json();
    auto field = [&body](const char *name) -> QString {
        return body.is_object() && body.contains(name) ? textOf(body[name]) : QString();
    };
    // Builds the sign-in answer: "token" carries the user token and "auth_data" carries the access
    // token that later requests present.
    auto tokens = [](const QString &user, const QString &access) {
        return Reply::success(Json::object({{"token", user.toStdString()},
                                            {"is_admin", 0},
                                            {"auth_data", access.toStdString()}}));
    };

    // The demo account always gets the fixed kUserToken/kAccessToken pair. Any other account gets
    // a fresh pair numbered from m_nextOrder (counter 5 gives "session-auth-5"), and its earlier
    // sessions stay in m_sessions.
    if (key == QLatin1String("POST /api/v1/passport/auth/login")) {
        const auto account = accounts.find(field("email"));
        if (account == accounts.end() || account->second != field("password"))
            return Reply::failure(400, QStringLiteral("Incorrect email or password"));
        if (account->first == kEmail)
            return tokens(kUserToken, kAccessToken);
        const QString serial = QString::number(m_nextOrder++);
        const QString access = QStringLiteral("session-auth-") + serial;
        m_sessions[access] = account->first;
        return tokens(QStringLiteral("session-user-") + serial, access);
    }

    if (key == QLatin1String("POST /api/v1/passport/auth/register")) {
        const QString email = field("email");
        const QString password = field("password");
        const QString invite = field("invite_code");
        const int at = email.indexOf(u'@');
        if (at <= 0 || at != email.lastIndexOf(u'@') || !mailDomain(email).contains(u'.'))
            return Reply::failure(400, QStringLiteral("The email format is incorrect"));
        // An absent or empty whitelist admits every domain. Otherwise the domain must equal a
        // listed suffix exactly, so "example.com" does not admit "mail.example.com".
        const Json &whitelist = guestConfig.value("email_whitelist_suffix", Json::array());
        if (whitelist.is_array() && !whitelist.empty()) {
            bool listed = false;
            for (const Json &suffix : whitelist)
                listed = listed || textOf(suffix) == mailDomain(email);
            if (!listed)
                return Reply::failure(400, QStringLiteral("Email suffix is not in the Whitelist"));
        }
        const bool inviteForced = guestConfig.value("is_invite_force", 0) == 1;
        if (inviteForced && invite.isEmpty())
            return Reply::failure(400,
                                  QStringLiteral("You must use the invitation code to register"));
        // An unknown invitation code is rejected only when invitations are forced; otherwise it is
        // accepted and has no effect.
        if (!invite.isEmpty()) {
            bool known = false;
            for (const Json &code : inviteData.value("codes", Json::array()))
                known = known || textOf(code.value("code", Json())) == invite;
            if (!known && inviteForced)
                return Reply::failure(400, QStringLiteral("Invalid invitation code"));
        }
        if (password.size() < kAccountPasswordMin)
            return Reply::failure(
                400, QStringLiteral("The password must be at least %1 characters")
                         .arg(kAccountPasswordMin));
        // This check runs after every other rule, so a duplicate e-mail sent with a short password
        // reports the password first.
        if (accounts.count(email))
            return Reply::failure(400, QStringLiteral("Email already exists"));
        // The new account is signed in at once, with a session numbered the same way as a login's.
        accounts[email] = password;
        emit notice(QStringLiteral("registered %1").arg(email));
        const QString serial = QString::number(m_nextOrder++);
        const QString access = QStringLiteral("session-auth-") + serial;
        m_sessions[access] = email;
        return tokens(QStringLiteral("session-user-") + serial, access);
    }

    if (key == QLatin1String("POST /api/v1/passport/comm/sendEmailVerify")) {
        const QString email = field("email");
        if (!email.contains(u'@'))
            return Reply::failure(400, QStringLiteral("The email format is incorrect"));
        // Produces a six-digit code from 100000 to 999999 that replaces the address's earlier
        // code. A code is stored even for an address with no account.
        const QString code =
            QString::number(QRandomGenerator::global()->bounded(100000, 1000000));
        verificationCodes[email] = code;
        emit notice(QStringLiteral("verification code for %1: %2").arg(email, code));
        return Reply::success(true);
    }

    // The code is spent only on success: a wrong code, an unknown account or a short password
    // leaves it in place for another try.
    if (key == QLatin1String("POST /api/v1/passport/auth/forget")) {
        const QString email = field("email");
        const auto code = verificationCodes.find(email);
        if (code == verificationCodes.end() || code->second != field("email_code"))
            return Reply::failure(400, QStringLiteral("Incorrect email verification code"));
        if (!accounts.count(email))
            return Reply::failure(400,
                                  QStringLiteral("This email is not registered in the system"));
        if (field("password").size() < kResetPasswordMin)
            return Reply::failure(400, QStringLiteral("The password must be at least %1 characters")
                                           .arg(kResetPasswordMin));
        accounts[email] = field("password");
        verificationCodes.erase(code);
        emit notice(QStringLiteral("password changed for %1").arg(email));
        return Reply::success(true);
    }

    // The demo's IP check: the one plain-HTTP shape of the check's services.
    if (key == QLatin1String("GET /json"))
        return Reply::json(Json::object({{"query", "203.0.113.7"}, {"countryCode", "JP"}}));

    // A registered account has its own information and a trial subscription; everything else
    // is the demo's.
    const auto session = m_sessions.find(QString::fromUtf8(
        request.header("Authorization").value_or(QByteArray())));
    // Only registered accounts' sessions reach the overrides below. The demo access token has no
    // m_sessions entry, so its requests return none here.
    if (session == m_sessions.end())
        return std::nullopt;
    // Every read builds a fresh trial: plan 2, zero balances and usage, 5368709120 bytes (5 ×
    // 1073741824) and expiry seven days from now. The trial therefore never runs down between
    // calls.
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    if (key == QLatin1String("GET /api/v1/user/info")) {
        Json info = userInfo;
        info["email"] = session->second.toStdString();
        info["balance"] = 0;
        info["commission_balance"] = 0;
        info["plan_id"] = 2;
        info["created_at"] = now;
        info["expired_at"] = now + 7 * 86400;
        info["transfer_enable"] = 5368709120LL;
        return Reply::success(info);
    }
    if (key == QLatin1String("GET /api/v1/user/getSubscribe")) {
        Json served = subscription;
        served["plan_id"] = 2;
        served["email"] = session->second.toStdString();
        served["u"] = 0;
        served["d"] = 0;
        served["transfer_enable"] = 5368709120LL;
        served["expired_at"] = now + 7 * 86400;
        served["plan"]["id"] = 2;
        served["plan"]["name"] = "Trial";
        // The plan's own transfer_enable is 5 in gigabytes, while the subscription's
        // transfer_enable is in bytes.
        served["plan"]["transfer_enable"] = 5;
        // Every registered account is given the demo subscription token and a subscribe URL on
        // this fake built from it.
        served["token"] = kSubscriptionToken.toStdString();
        served["subscribe_url"] =
            url(QStringLiteral("/api/v1/client/subscribe?token=") + kSubscriptionToken)
                .toStdString();
        return Reply::success(served);
    }
    return std::nullopt;
}

} // namespace ovra::test
