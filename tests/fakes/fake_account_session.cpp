/*
 * Gives tests an account session whose settings file lives in a temporary folder with an in-memory
 * secret store, with the two account notifiers reading and clearing those settings. signIn writes
 * the tokens before raising the flag and signalling, and logout undoes each of those steps. The
 * profile calls only count themselves and edit the public profile list.
 */
#include "fakes/fake_account_session.h"

#include "panel/panel_keys.h"
#include "platform/secret_store.h"
#include "services/preferences.h"

namespace ovra::test {

// Initialisation follows declaration order: the preferences need the folder and secret store, and
// both notifiers need the preferences, so each is built after what it reads.
FakeAccountSession::FakeAccountSession(QObject *parent)
    : AccountSession(parent)
    , m_secrets(std::make_shared<InMemorySecretStore>())
    , m_preferences(std::make_unique<Preferences>(
          m_dir.filePath(QStringLiteral("shared_preferences.json")), m_secrets))
    , m_userInfo(std::make_unique<UserInfoNotifier>(*m_preferences))
    , m_userSubscribe(std::make_unique<UserSubscribeNotifier>(*m_preferences, *this))
{}

FakeAccountSession::~FakeAccountSession() = default;

QCoro::Task<void> FakeAccountSession::signIn(QString accessToken)
{
    // The notifiers read the stored token; the pages the in-memory one.
    co_await storeSessionTokens(*m_preferences, QStringLiteral("user-") + accessToken, accessToken);
    token = accessToken;
    loggedIn = true;
    emit loginChanged();
}

void FakeAccountSession::logout()
{
    ++logoutCalls;
    token.reset();
    loggedIn = false;
    // Stored keys are cleared before the notifiers reset, so neither notifier state outlives the
    // stored tokens; the signal comes last, once everything is cleared.
    clearSignOutKeys(*m_preferences);
    m_userInfo->clearUserInfo();
    m_userSubscribe->clearSubscription();
    emit loginChanged();
}

QCoro::Task<void> FakeAccountSession::deleteAllProfiles()
{
    ++deleteAllCalls;
    profiles.clear();
    co_return;
}

QCoro::Task<bool> FakeAccountSession::autoAddProfileFromURL()
{
    ++autoAddCalls;
    // With no subscription loaded yet, nothing is added and false comes back, but the call is
    // still counted.
    const auto &subscription = m_userSubscribe->state().subscription;
    if (!subscription)
        co_return false;
    profiles << subscriptionLink(apiBase, subscription->token);
    co_return true;
}

} // namespace ovra::test
