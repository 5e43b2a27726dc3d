#pragma once

#include <QObject>

#include "viewmodel/account/forget_password_view_model.h"
#include "viewmodel/account/login_view_model.h"
#include "viewmodel/account/register_view_model.h"
#include "panel/sign_in_host.h"

namespace ovra {

class GlobalState;
class PanelAccount;

// What the signed-out forms keep for the whole run: the sign-in and password-reset logic and
// the panel's public configuration. One per account, its child.
class AccountForms : public QObject
{
    Q_OBJECT

public:
    AccountForms(PanelAccount &account, GlobalState &state);

    // The account's forms, made on first use.
    static AccountForms &of(PanelAccount &account, GlobalState &state);

    SignInHost &host() { return m_host; }
    LoginViewModel &login() { return m_login; }
    ForgetPasswordViewModel &forgetPassword() { return m_forgetPassword; }
    GuestConfigProvider &guestConfig() { return m_guestConfig; }

private:
    GlobalStateSignInHost m_host;
    LoginViewModel m_login;
    ForgetPasswordViewModel m_forgetPassword;
    GuestConfigProvider m_guestConfig;
};

} // namespace ovra
