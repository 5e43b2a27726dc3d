#pragma once

#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

namespace ovra {

class AuthResponseHandler;
class PanelAppBridge;
class Preferences;

// The account panel's keys in the settings store. The two tokens are credentials: the store keeps
// them in the secret store, never in the settings file.
namespace panel_keys {
inline const QString accessToken = QStringLiteral("access_token");
inline const QString userToken = QStringLiteral("user_token");
inline const QString isLoggedIn = QStringLiteral("is_logged_in");
inline const QString rememberedEmail = QStringLiteral("remembered_email");
inline const QString rememberedPassword = QStringLiteral("remembered_password");
inline const QString userInfo = QStringLiteral("user_info");
inline const QString userSubscribe = QStringLiteral("user_subscribe");
inline const QString lastSyncedPlanId = QStringLiteral("last_synced_plan_id");
inline const QString userInvite = QStringLiteral("user_invite");
inline const QString purchasePlans = QStringLiteral("purchase_plans");

// What every sign-out removes: both tokens, the signed-in flag and the account's caches
// ("user_subscribe" and "purchase_plans" stay).
const QStringList &signOutKeys();
} // namespace panel_keys

// Stores the tokens of a successful sign-in, the user token first. Throws PanelError when the
// store does not take them.
QCoro::Task<void> storeSessionTokens(Preferences &preferences, QString userToken,
                                     QString accessToken);
// Removes both tokens; a failure of the store is logged, not thrown.
QCoro::Task<void> clearSessionTokens(Preferences &preferences);
// Removes every sign-out key (tokens included).
QCoro::Task<void> clearSignOutKeys(Preferences &preferences);

// Installs the session end: stop the proxy, remove both tokens, sign out, and show the
// `sessionExpiredNotice` text. The bridge and the store must outlive the installed callbacks.
void installSessionEndHandler(AuthResponseHandler &handler, PanelAppBridge &bridge,
                              Preferences &preferences);

} // namespace ovra
