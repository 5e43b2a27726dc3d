/*
 * Builds the account pages' context from the account's session, purchase context and signed-out
 * forms.
 */
#include "viewmodel/account/account_context.h"

#include "viewmodel/account/account_forms.h"
#include "panel/panel_account.h"

namespace ovra {

AccountContext accountContext(PanelAccount &account, GlobalState &state)
{
    return {account.session(), account.purchaseContext(), AccountForms::of(account, state)};
}

} // namespace ovra
