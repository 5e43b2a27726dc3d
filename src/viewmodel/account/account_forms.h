#pragma once

#include <memory>

#include <QObject>

#include "viewmodel/account/forget_password_view_model.h"
#include "viewmodel/account/login_view_model.h"
#include "viewmodel/account/register_view_model.h"
#include "panel/sign_in_host.h"

namespace ovra {

class PanelAccount;
class Preferences;

// What the signed-out forms keep for the whole run: the sign-in and password-reset logic and
// the panel's public configuration. One per account, its child.
class AccountForms : public QObject
{
    Q_OBJECT

public:
    // `host` is what a sign-in asks of the running application.
    AccountForms(PanelAccount &account, Preferences &preferences, std::unique_ptr<SignInHost> host);

    // The account's forms if they have been made.
    static AccountForms *find(PanelAccount &account);

    SignInHost &host() { return *m_host; }
    LoginViewModel &login() { return m_login; }
    ForgetPasswordViewModel &forgetPassword() { return m_forgetPassword; }
    GuestConfigProvider &guestConfig() { return m_guestConfig; }

    // The signed-in account changed (a sign-in, a sign-out, a session end): no typed password,
    // reset code or new password is left behind.
    void accountChanged();

private:
    std::unique_ptr<SignInHost> m_host;
    LoginViewModel m_login;
    ForgetPasswordViewModel m_forgetPassword;
    GuestConfigProvider m_guestConfig;
};

} // namespace ovra
