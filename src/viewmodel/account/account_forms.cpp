#include "viewmodel/account/account_forms.h"

#include "app/global_state.h"
#include "panel/panel_account.h"

namespace ovra {

AccountForms::AccountForms(PanelAccount &account, GlobalState &state)
    : QObject(&account)
    , m_host(state)
    , m_login(state.preferences(), account.userInfo(), account.userSubscribe(), m_host)
{
    connect(&state, &GlobalState::loginStateChanged, &m_login, &LoginViewModel::accountChanged);
    // A finished reset leaves no code or password behind, and neither does a change of account.
    connect(&state, &GlobalState::loginStateChanged, &m_forgetPassword,
            &ForgetPasswordViewModel::clearSecrets);
}

AccountForms &AccountForms::of(PanelAccount &account, GlobalState &state)
{
    if (auto *forms = account.findChild<AccountForms *>(QString(), Qt::FindDirectChildrenOnly))
        return *forms;
    return *new AccountForms(account, state);
}

} // namespace ovra
