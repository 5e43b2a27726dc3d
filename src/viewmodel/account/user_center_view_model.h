#pragma once

#include <optional>

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <qcoro/qcorotask.h>

#include "common/timing.h"
#include "panel/purchase_context.h"

namespace ovra {

class AccountSession;

namespace timing {
// How often the user centre refreshes the account from the panel while it is shown.
inline constexpr Interval kUserCenterRefresh{std::chrono::seconds(1800)};
} // namespace timing

// The smallest top-up, in yuan.
inline constexpr int kMinimumDepositYuan = 10;

// A top-up order opens the payment page with a PaymentRequest (panel/purchase_context.h).

// The user centre: the account figures and tags, the three account switches, the top-up, the
// timed refresh and the sign-out. One per shown page; destroying it ends every operation's
// effect on it.
class UserCenterViewModel : public QObject
{
    Q_OBJECT
    // Signed in with the account information at hand.
    Q_PROPERTY(bool signedIn READ signedIn NOTIFY signedInChanged)
    Q_PROPERTY(QString email READ email NOTIFY changed)

public:
    enum class View
    {
        loading, // no account information yet, and it is loading
        signIn,  // nobody signed in, or no account information
        account,
    };
    Q_ENUM(View)

    explicit UserCenterViewModel(AccountSession &session, QObject *parent = nullptr);

    // Starts the cached loads, the first refresh when signed in and the refresh timer.
    void start();

    View view() const;
    bool signedIn() const;
    // Loads the cached account information when signed in without it.
    void loadMissingAccount();
    QString email() const;
    // The e-mail's first character in upper case, "U" for an empty e-mail.
    QString avatarLetter() const;
    QString planTag() const;
    QString expiryTag() const;
    // "¥<balance> / <commission>", both in yuan.
    QString balanceText() const;
    QString trafficText() const;
    bool autoRenewal() const;
    bool remindExpire() const;
    bool remindTraffic() const;

    bool syncing() const { return m_syncing; }
    bool updatingSetting() const { return m_updatingSetting; }
    bool depositing() const { return m_depositing; }
    bool refreshTimerActive() const { return m_timer.isActive(); }

    // The outside links of the help card.
    static QString officialWebsiteUrl();
    static QString groupInviteUrl();
    static QString clientDownloadUrl();

    // Fetches account and subscription together, then makes sure the subscription's profile
    // exists. Does nothing while signed out, without a token, or while one runs. Never fails.
    QCoro::Task<void> syncUserDataFromRemote();
    // Sends one switch ("auto_renewal", "remind_expire", "remind_traffic") and refetches the
    // account on success; a refusal or failure is reported through `message`.
    QCoro::Task<void> updateSetting(QString key, bool value);
    // Creates a top-up order for the typed amount in yuan (at least 10) and asks for the
    // payment page through `paymentRequested`.
    QCoro::Task<void> recharge(QString amountText);
    // Signs out, clears the account and deletes every profile (after the user confirmed).
    QCoro::Task<void> logout();

    // The expiry text of a moment in seconds: none or 0 "No expiry", a past moment "Plan
    // expired…", else local "yyyy-MM-dd HH:mm".
    static QString formatTimestamp(std::optional<qint64> seconds);

signals:
    // Anything shown changed.
    void changed();
    void signedInChanged(bool signedIn);
    // A transient message for the user.
    void message(const QString &text);
    void paymentRequested(const PaymentRequest &request);

private:
    void onTimer();
    void setFlag(bool &flag, bool value);

    AccountSession &m_session;
    QTimer m_timer;
    bool m_syncing = false;
    bool m_updatingSetting = false;
    bool m_depositing = false;
    bool m_signedIn = false;
};

} // namespace ovra

