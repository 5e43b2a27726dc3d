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
    void addProfile(Profile profile);
    void setProfile(Profile profile);
    QCoro::Task<> deleteProfile(QString id);
    QCoro::Task<> deleteAllProfiles();
    QCoro::Task<> updateProfile(Profile profile);
    QCoro::Task<> autoUpdateProfiles();
    QCoro::Task<bool> autoAddProfileFromURL();
    QCoro::Task<bool> replaceProfileFromSubscription(QString token, qint64 planId);
    QCoro::Task<> recordSyncedPlanId(qint64 planId);
    static bool isSubscriptionValid(const AccountSubscription &subscription,
                                    std::optional<qint64> nowMs = std::nullopt);
    static bool isTrialSubscription(const AccountSubscription &subscription);
    QString subscriptionLink(const QString &token) const;

    QCoro::Task<> showReloginPromptIfNeeded(std::optional<QString> message);
    void resetReloginPrompt() { m_reloginPromptShown = false; }
    bool isReloginPromptShown() const { return m_reloginPromptShown; }
    bool hasPendingProfileAdds() const { return !m_pendingProfileAdds.empty(); }
    bool isSubscriptionReplaceRunning() const { return m_pendingSubscriptionReplace.has_value(); }

    void clearUserSession();
    void initLink();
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
