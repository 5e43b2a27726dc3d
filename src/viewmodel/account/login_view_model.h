#pragma once

#include <optional>

#include <QObject>
#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

#include "panel/panel_services.h"
#include "viewmodel/account/field_message.h"

namespace ovra {

class Preferences;
class SignInHost;
class UserInfoNotifier;
class UserSubscribeNotifier;

struct LoginState
{
    bool isLoading = false;
    // The last failure's message, shown under the sign-in button.
    std::optional<QString> errorMessage;

    bool operator==(const LoginState &) const = default;
};

// The sign-in form's logic. One lives for the whole run (the form resets it each time it is
// shown), so a sign-in outlives a form that goes away meanwhile; such a sign-in changes nothing
// on screen when it ends.
class LoginViewModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY stateChanged)
    Q_PROPERTY(QString errorMessage READ errorText NOTIFY stateChanged)

public:
    LoginViewModel(Preferences &preferences, UserInfoNotifier &userInfo,
                   UserSubscribeNotifier &userSubscribe, SignInHost &host,
                   QObject *parent = nullptr);

    const LoginState &state() const { return m_state; }
    bool isLoading() const { return m_state.isLoading; }
    QString errorText() const { return m_state.errorMessage.value_or(QString()); }

    // The e-mail field's message for this text; none when it passes.
    static std::optional<FieldMessage> validateEmail(const QString &email);

    // The remembered e-mail (empty when none); forgets any remembered password on the way.
    QCoro::Task<QString> loadRemembered();

    // The form's submit: nothing while a sign-in runs; the e-mail field's message when the
    // e-mail does not pass (nothing is sent); otherwise starts a sign-in with the e-mail trimmed
    // and the password exactly as typed.
    std::optional<FieldMessage> submit(QPointer<QObject> form, const QString &email,
                                       const QString &password, bool remember);

    // One sign-in. `form` is the form that asked; once it is gone the sign-in still completes
    // but leaves the state and the screen alone. Never fails: errors end in the state.
    QCoro::Task<void> login(QPointer<QObject> form, QString email, QString password,
                            bool remember);
    // Not loading, no error.
    void resetState();
    // No error; a sign-in that runs goes on.
    void clearError();
    // The same, unless the application holds an access token.
    void resetIfSignedOut();
    // The signed-in account changed (a sign-in, a sign-out, a session end): a password typed
    // earlier must not stay in a form that is kept.
    void accountChanged();

signals:
    void stateChanged();
    // The form drops its password.
    void passwordDropped();

private:
    void setState(LoginState state);
    QCoro::Task<void> finishSignIn(QPointer<QObject> form, Json data);

    Preferences &m_preferences;
    UserInfoNotifier &m_userInfo;
    UserSubscribeNotifier &m_userSubscribe;
    SignInHost &m_host;
    AuthService m_auth;
    LoginState m_state;
};

} // namespace ovra
