#pragma once

#include <memory>
#include <optional>

#include <QStringList>
#include <QTemporaryDir>

#include "panel/account_session.h"
#include "panel/account_state.h"
#include "panel/panel_app_bridge.h"

namespace ovra {
class InMemorySecretStore;
}

namespace ovra::test {

// The application side of the account pages for tests: a settings store in a temporary folder,
// the two real account notifiers over it, and a bridge and a profile list that record what they
// are asked.
class FakeAccountSession final : public AccountSession, public PanelAppBridge
{
    Q_OBJECT

public:
    explicit FakeAccountSession(QObject *parent = nullptr);
    ~FakeAccountSession() override;

    // Stores the tokens as a sign-in does and raises the signed-in flag.
    QCoro::Task<void> signIn(QString accessToken);

    // AccountSession
    bool isLoggedIn() const override { return loggedIn; }
    std::optional<QString> accessToken() const override { return token; }
    QString apiBaseUrl() const override { return apiBase; }
    QString localeName() const override { return locale; }
    UserInfoNotifier &userInfo() override { return *m_userInfo; }
    UserSubscribeNotifier &userSubscribe() override { return *m_userSubscribe; }
    PanelAppBridge &bridge() override { return *this; }
    Preferences &preferences() override { return *m_preferences; }
    void logout() override;
    QCoro::Task<void> deleteAllProfiles() override;
    void openSignIn() override { ++openSignInCalls; }

    // PanelAppBridge
    QCoro::Task<void> stopProxy() override { co_return; }
    void signOut() override { logout(); }
    void showNotifier(const QString &text) override { notices << text; }
    QStringList profileUrls() const override { return profiles; }
    QCoro::Task<bool> autoAddProfileFromURL() override;
    QCoro::Task<bool> replaceProfileFromSubscription(UserSubscribe) override { co_return true; }
    QCoro::Task<void> recordSyncedPlanId(qint64) override { co_return; }

    bool loggedIn = false;
    std::optional<QString> token;
    QString apiBase;
    QString locale = QStringLiteral("en");
    // The profiles' subscription links; autoAddProfileFromURL adds the account's one.
    QStringList profiles;
    QStringList notices;
    int logoutCalls = 0;
    int autoAddCalls = 0;
    int deleteAllCalls = 0;
    int openSignInCalls = 0;

private:
    QTemporaryDir m_dir;
    std::shared_ptr<InMemorySecretStore> m_secrets;
    std::unique_ptr<Preferences> m_preferences;
    std::unique_ptr<UserInfoNotifier> m_userInfo;
    std::unique_ptr<UserSubscribeNotifier> m_userSubscribe;
};

} // namespace ovra::test
