/*
 * Manages the account's keys in the preferences store: the list removed at sign-out, storing and
 * removing the tokens, and wiring the session end into the auth response handler. Storing stops at
 * the first failed write and throws. Removal logs each failing key and carries on, so one failure
 * does not leave the other keys in place.
 */
#include "panel/panel_keys.h"

#include "common/app_log.h"
#include "l10n/app_localizations.h"
#include "panel/api_exception.h"
#include "panel/auth_response_handler.h"
#include "panel/panel_app_bridge.h"
#include "services/preferences.h"

namespace ovra {

const QStringList &panel_keys::signOutKeys()
{
    // The list is built once on first use, so the returned reference stays valid for the whole
    // run.
    static const QStringList keys{accessToken,      userToken,          isLoggedIn, userInfo,
                                  lastSyncedPlanId, rememberedPassword, userInvite};
    return keys;
}

QCoro::Task<void> storeSessionTokens(Preferences &preferences, QString userToken,
                                     QString accessToken)
{
    // The access token is written only after the user token's save reported true. A none or false
    // from either save leads to the throw.
    std::optional<bool> stored =
        co_await preferences.saveStringByKey(panel_keys::userToken, userToken);
    if (stored.value_or(false))
        stored = co_await preferences.saveStringByKey(panel_keys::accessToken, accessToken);
    if (!stored.value_or(false))
        throw PanelError(QStringLiteral("the session tokens could not be stored"));
}

QCoro::Task<void> clearSessionTokens(Preferences &preferences)
{
    for (const QString &key : {panel_keys::accessToken, panel_keys::userToken}) {
        try {
            co_await preferences.clearStringByKey(key);
        } catch (const std::exception &error) {
            appLog(AppLogLevel::warning, QStringLiteral("removing \"%1\" failed: %2")
                                             .arg(key, QString::fromUtf8(error.what())));
        }
    }
}

QCoro::Task<void> clearSignOutKeys(Preferences &preferences)
{
    for (const QString &key : panel_keys::signOutKeys()) {
        try {
            // The signed-in flag is removed through its own call rather than as a string key.
            if (key == panel_keys::isLoggedIn)
                co_await preferences.clearIsLoggedIn();
            else
                co_await preferences.clearStringByKey(key);
        } catch (const std::exception &error) {
            appLog(AppLogLevel::warning, QStringLiteral("removing \"%1\" failed: %2")
                                             .arg(key, QString::fromUtf8(error.what())));
        }
    }
}

// Each callback captures the bridge or the store by reference. They stay valid only while those
// objects live, so the owner must empty the callbacks before it is destroyed.
void installSessionEndHandler(AuthResponseHandler &handler, PanelAppBridge &bridge,
                              Preferences &preferences)
{
    handler.stopProxyCallback = [&bridge] { return bridge.stopProxy(); };
    handler.clearTokensCallback = [&preferences] { return clearSessionTokens(preferences); };
    handler.signOutCallback = [&bridge] { bridge.signOut(); };
    handler.noticeCallback = [&bridge] {
        bridge.showNotifier(appLocalizations.sessionExpiredNotice());
    };
}

} // namespace ovra
