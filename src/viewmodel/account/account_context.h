#pragma once

#include "panel/purchase_context.h"

namespace ovra {

class AccountForms;
class AccountSession;
class PanelAccount;

// What the account pages are built with: the session they read and ask, the purchase pages'
// context and the signed-out forms kept for the run. Everything it refers to outlives the pages.
struct AccountContext
{
    AccountSession &session;
    PurchaseContext purchase;
    AccountForms &forms;
};

} // namespace ovra
