/*
 * Implements the running application's account session by forwarding each query. The sign-in flag,
 * access token, API base URL and preferences come from the global state. The user info,
 * subscription notifiers and app bridge come from the panel account, and the locale comes from the
 * message lookup. Both are held by reference, so the session must not outlive them. The global
 * state's login signal is relayed as loginChanged.
 */
#include "panel/account_session.h"

#include <QPointer>

#include "app/app_controller.h"
#include "app/profile_sync.h"
#include "app/global_state.h"
#include "l10n/message_lookup.h"
#include "panel/panel_account.h"

namespace ovra {

GlobalAccountSession::GlobalAccountSession(GlobalState &state, PanelAccount &account,
                                           QObject *parent)
    : AccountSession(parent)
    , m_state(state)
    , m_account(account)
{
    // Signal-to-signal connection: each loginStateChanged of the state is re-emitted as
    // loginChanged with no slot in between.
    connect(&state, &GlobalState::loginStateChanged, this, &AccountSession::loginChanged);
}

bool GlobalAccountSession::isLoggedIn() const
{
    return m_state.isLoggedIn;
}

std::optional<QString> GlobalAccountSession::accessToken() const
{
    return m_state.accessToken;
}

QString GlobalAccountSession::apiBaseUrl() const
{
    return m_state.apiBaseUrl;
}

QString GlobalAccountSession::localeName() const
{
    return intl::currentLocale();
}

UserInfoNotifier &GlobalAccountSession::userInfo()
{
    return m_account.userInfo();
}

UserSubscribeNotifier &GlobalAccountSession::userSubscribe()
{
    return m_account.userSubscribe();
}

PanelAppBridge &GlobalAccountSession::bridge()
{
    return m_account.bridge();
}

Preferences &GlobalAccountSession::preferences()
{
    return m_state.preferences();
}

void GlobalAccountSession::logout()
{
    // The bridge's sign-out also removes the user token.
    m_account.bridge().signOut();
}

void GlobalAccountSession::openSignIn()
{
    // A null controller makes this a no-op; no sign-in page is shown.
    if (AppController *controller = m_state.appController())
        controller->toPage(PageLabel::userInfo);
}

QCoro::Task<void> GlobalAccountSession::deleteAllProfiles()
{
    // With a null controller the task completes at once and no profile is deleted.
    QPointer<AppController> controller = m_state.appController();
    if (controller)
        co_await controller->profileSync().deleteAllProfiles();
}

} // namespace ovra
