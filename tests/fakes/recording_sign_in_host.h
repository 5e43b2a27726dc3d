/*
 * Implements SignInHost for tests by keeping each request in a public field: the last access token
 * given to login, relogin prompt messages, a count of profile auto-adds, the pages visited and the
 * notices shown. Subscription validity and trial checks go to ProfileSync's static functions, so
 * their answers match the program's.
 */
#pragma once

#include <optional>

#include <QList>
#include <QString>
#include <QStringList>

#include "app/profile_sync.h"
#include "panel/sign_in_host.h"

namespace ovra::test {

// The application side of a sign-in, recording what it is asked; subscriptions are judged as the
// program judges them.
class RecordingSignInHost : public SignInHost
{
public:
    std::optional<QString> token;
    QStringList prompts;
    int autoAdds = 0;
    QList<PageLabel> pages;
    QStringList notices;

    void login(const QString &accessToken) override { token = accessToken; }
    std::optional<QString> accessToken() const override { return token; }
    QCoro::Task<void> showReloginPromptIfNeeded(QString message) override
    {
        prompts << message;
        co_return;
    }
    QCoro::Task<bool> autoAddProfileFromURL() override
    {
        // Always reports success, so the sign-in flow continues as if a profile was added.
        ++autoAdds;
        co_return true;
    }
    bool isSubscriptionValid(const AccountSubscription &subscription) const override
    {
        return ProfileSync::isSubscriptionValid(subscription);
    }
    bool isTrialSubscription(const AccountSubscription &subscription) const override
    {
        return ProfileSync::isTrialSubscription(subscription);
    }
    void toPage(PageLabel label) override { pages << label; }
    void showNotifier(const QString &text) override { notices << text; }
};

} // namespace ovra::test
