#include "viewmodel/account/account_forms.h"

#include "panel/panel_account.h"

namespace ovra {

AccountForms::AccountForms(PanelAccount &account, Preferences &preferences,
                           std::unique_ptr<SignInHost> host)
    : QObject(&account)
    , m_host(std::move(host))
    , m_login(preferences, account.userInfo(), account.userSubscribe(), *m_host)
{}

AccountForms *AccountForms::find(PanelAccount &account)
{
    return account.findChild<AccountForms *>(QString(), Qt::FindDirectChildrenOnly);
}

void AccountForms::accountChanged()
{
    m_login.accountChanged();
    // A finished reset leaves no code or password behind, and neither does a change of account.
    m_forgetPassword.clearSecrets();
}

} // namespace ovra
