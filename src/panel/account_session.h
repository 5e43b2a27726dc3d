#pragma once

#include <optional>

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

namespace ovra {

class GlobalState;
class PanelAccount;
class PanelAppBridge;
class Preferences;
class UserInfoNotifier;
class UserSubscribeNotifier;

// What the account pages read and ask of the running application: the signed-in flag and the
// in-memory access token, the account state, the settings store, sign-out and the profiles.
// The application gives one over the global state; tests give a recording one.
class AccountSession : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    virtual bool isLoggedIn() const = 0;
    virtual std::optional<QString> accessToken() const = 0;
    // The panel API base URL the application holds.
    virtual QString apiBaseUrl() const = 0;
    // The current message locale ("zh_CN", "en").
    virtual QString localeName() const = 0;

    virtual UserInfoNotifier &userInfo() = 0;
    virtual UserSubscribeNotifier &userSubscribe() = 0;
    virtual PanelAppBridge &bridge() = 0;
    virtual Preferences &preferences() = 0;

    // Signs out: clears the token and the flag, removes the sign-out keys and the account state.
    virtual void logout() = 0;
    // Deletes every proxy profile with its files; completes when all are gone.
    virtual QCoro::Task<void> deleteAllProfiles() = 0;
    // Shows the user centre, which holds the sign-in form while nobody is signed in.
    virtual void openSignIn() = 0;

signals:
    // The signed-in flag changed.
    void loginChanged();
};

// The session of the running application.
class GlobalAccountSession final : public AccountSession
{
    Q_OBJECT

public:
    GlobalAccountSession(GlobalState &state, PanelAccount &account, QObject *parent = nullptr);

    bool isLoggedIn() const override;
    std::optional<QString> accessToken() const override;
    QString apiBaseUrl() const override;
    QString localeName() const override;
    UserInfoNotifier &userInfo() override;
    UserSubscribeNotifier &userSubscribe() override;
    PanelAppBridge &bridge() override;
    Preferences &preferences() override;
    void logout() override;
    QCoro::Task<void> deleteAllProfiles() override;
    void openSignIn() override;

private:
    GlobalState &m_state;
    PanelAccount &m_account;
};

} // namespace ovra
