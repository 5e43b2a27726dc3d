#pragma once

#include <optional>

#include <QString>

#include <qcoro/qcorotask.h>

#include "model/record.h"

namespace ovra {

// The account's subscription as the application core reads it: the panel's subscription record
// reduced to plain values, so this layer does not depend on the panel above it.
struct AccountSubscription
{
    // 0: no plan.
    qint64 planId = 0;
    QString token;
    // Seconds since the epoch; 0: never expires.
    qint64 expiredAt = 0;
    // Bytes used up and down, and bytes allowed (below 1: unlimited).
    qint64 u = 0;
    qint64 d = 0;
    qint64 transferEnable = 0;
    QString planName;
};

// One platform's release of the update manifest, as far as the update check reads it.
struct UpdateRelease
{
    QString version;
    QString releaseNotes;
    QString downloadUrl;
};

// What the application core asks of the account panel and of the first-connection state, which
// sit above it. The program installs an implementation at start-up; tests install a fake.
// Without one there is no subscription and the other steps do nothing.
class AppAccount
{
public:
    virtual ~AppAccount() = default;

    // The panel's current subscription; none while none is loaded.
    virtual std::optional<AccountSubscription> currentSubscription() const = 0;
    // Forgets the panel's user information and subscription.
    virtual void clearUserSession() {}
    // Tells the first-connection state that the subscription could not become a profile.
    virtual void reportProfileFetchFailure() {}
    // The "windows" entry of an update manifest. Throws when the manifest does not read (no
    // "platforms" object, a field of the wrong type); none when it has no "windows" entry.
    virtual std::optional<UpdateRelease> windowsRelease(const Json &manifest) const = 0;
};

// The installed interface, none before the program installs one.
AppAccount *appAccount();
void setAppAccount(AppAccount *account);

} // namespace ovra
