/*
 * Stores the installed AppAccount pointer; appAccount returns whatever setAppAccount last stored.
 */
#include "app/app_account.h"

namespace ovra {
namespace {
AppAccount *g_appAccount = nullptr;
} // namespace

AppAccount *appAccount()
{
    return g_appAccount;
}

void setAppAccount(AppAccount *account)
{
    g_appAccount = account;
}

} // namespace ovra
