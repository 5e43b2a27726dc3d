#pragma once

#include <functional>
#include <map>
#include <optional>

#include <QList>
#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include "app/app_account.h"
#include "common/async.h"
#include "model/enums.h"
#include "model/profile.h"

namespace ovra {

class AppController;
class GlobalState;

// The controller's profiles: adding from a URL with the replacement of older ones, deleting,
// updating, install-config links, and turning the account's subscription into the profile.
class ProfileSync : public QObject
{
public:
    using ListenLinks = std::function<void(std::function<void(QString)>)>;

    // `owner`: the controller, for the checked runs, the navigation, the proxy's stop and the
    // next apply; this object is its child.
    ProfileSync(GlobalState &state, ListenLinks listenLinks, AppController &owner);

    // Only one download runs per URL: a second call for the same URL waits for the first and
    // answers its result.
    QCoro::Task<bool> addProfileFormURL(QString url, bool navigate = true,
                                        ReplaceScope replace = ReplaceScope::all,
                                        bool showReloginOnFail = false);
    // Stores the profile and makes it current.
    void addProfile(Profile profile);
    // Stores the profile: replaces the one with its id or appends it; a label another profile
    // bears gets a numbered suffix.
    void setProfile(Profile profile);
    QCoro::Task<> deleteProfile(QString id);
    QCoro::Task<> deleteAllProfiles();
    QCoro::Task<> updateProfile(Profile profile);
    // Downloads again every profile whose update interval has passed, one after the other.
    QCoro::Task<> autoUpdateProfiles();
    // Turns the signed-in account's subscription into the profile, replacing the subscription
    // profiles of the current panel host. False when there is nothing usable to add.
    QCoro::Task<bool> autoAddProfileFromURL();
    // The same for a given subscription token and plan, without checking them. Only one runs
    // at a time: a call while one runs answers that one's result.
    QCoro::Task<bool> replaceProfileFromSubscription(QString token, qint64 planId);
    // Remembers the plan last synced into a profile (a plan id of 0 is not recorded).
    QCoro::Task<> recordSyncedPlanId(qint64 planId);
    static bool isSubscriptionValid(const AccountSubscription &subscription,
                                    std::optional<qint64> nowMs = std::nullopt);
    static bool isTrialSubscription(const AccountSubscription &subscription);
    // "<apiBaseUrl>/api/v1/client/subscribe?token=<token>"
    QString subscriptionLink(const QString &token) const;

    // Asks the user once (until reset) to sign in again; awaited until the prompt closes.
    QCoro::Task<> showReloginPromptIfNeeded(std::optional<QString> message = std::nullopt);
    void resetReloginPrompt() { m_reloginPromptShown = false; }
    bool isReloginPromptShown() const { return m_reloginPromptShown; }
    // Whether a profile download or a subscription replacement is running.
    bool hasPendingProfileAdds() const { return !m_pendingProfileAdds.empty(); }
    bool isSubscriptionReplaceRunning() const { return m_pendingSubscriptionReplace.has_value(); }

    // Forgets the panel's user information and subscription.
    void clearUserSession();
    // Starts listening for install-config deep links.
    void initLink();
    // Asks whether to import the profile of an install-config link, and imports it if so.
    QCoro::Task<> handleInstallConfigLink(QString url);

private:
    // deleteProfile without a wait: callers in a loop need no check that this object still
    // exists between two removals.
    void removeProfile(const QString &id);
    QCoro::Task<bool> _doAddProfileFormURL(QString url, bool navigate, ReplaceScope replace,
                                           bool showReloginOnFail);
    QCoro::Task<> runAddProfile(QString url, bool navigate, ReplaceScope replace,
                                bool showReloginOnFail, Completer<bool> done);
    QCoro::Task<> runReplace(QString token, qint64 planId, Completer<bool> done);
    QList<Profile> _profilesToReplace(const Profile &added, const QList<Profile> &profiles,
                                      ReplaceScope scope) const;
    QCoro::Task<> clearEffect(QString id);

    GlobalState &m_state;
    ListenLinks m_listenLinks;
    AppController &m_owner;
    bool m_reloginPromptShown = false;
    // Running downloads by URL, and the running subscription replacement.
    std::map<QString, Completer<bool>> m_pendingProfileAdds;
    std::optional<Completer<bool>> m_pendingSubscriptionReplace;
};

} // namespace ovra
