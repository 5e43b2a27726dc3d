// The controller's operations that its parts carry out: the group selection (proxies screen,
// mode cards, tray, hot keys), the profile sync and the update check.

#include <utility>

#include "app/app_controller.h"
#include "app/group_selection.h"
#include "app/profile_sync.h"
#include "app/update_check.h"

namespace ovra {

// Hands back the group selection's own task, so a caller that awaits it waits for that refresh and
// receives any exception it throws; the controller adds no handling of its own.
QCoro::Task<> AppController::updateGroups()
{
    return m_groups->updateGroups();
}

// Any merging of repeated calls happens inside the group selection, not here.
void AppController::updateGroupsDebounce()
{
    m_groups->updateGroupsDebounce();
}

// Gives whatever the group selection reports, including none.
std::optional<QString> AppController::getCurrentGroupName() const
{
    return m_groups->getCurrentGroupName();
}

// The selection state lives in the group selection; the controller keeps no copy of it.
void AppController::updateCurrentGroupName(const QString &groupName)
{
    m_groups->updateCurrentGroupName(groupName);
}

// Passes the group and proxy names through unchanged. What else follows from the choice is decided
// by the group selection.
void AppController::updateCurrentSelectedMap(const QString &groupName, const QString &proxyName)
{
    m_groups->updateCurrentSelectedMap(groupName, proxyName);
}

void AppController::updateCurrentUnfoldSet(const OrderedSet<QString> &unfoldSet)
{
    m_groups->updateCurrentUnfoldSet(unfoldSet);
}

// Same pair of names as changeProxy. The merging of quick repeats is the group selection's.
void AppController::changeProxyDebounce(const QString &groupName, const QString &proxyName)
{
    m_groups->changeProxyDebounce(groupName, proxyName);
}

// The names are taken by value and moved on, so the coroutine keeps its own copies across its
// suspensions.
QCoro::Task<> AppController::changeProxy(QString groupName, QString proxyName)
{
    return m_groups->changeProxy(std::move(groupName), std::move(proxyName));
}

// The mode change is carried out wholly by the group selection.
void AppController::changeMode(Mode mode)
{
    m_groups->changeMode(mode);
}

void AppController::updateMode()
{
    m_groups->updateMode();
}

// A delay result goes to the group selection, which holds the delays shown on the proxies screen.
void AppController::setDelay(const Delay &delay)
{
    m_groups->setDelay(delay);
}

// The URL passed in is not interpreted here; the group selection decides the test URL actually
// used.
QString AppController::getRealTestUrl(const QString &url) const
{
    return m_groups->getRealTestUrl(url);
}

// Each call returns the group selection's next number. The counter is there, not in the
// controller.
int AppController::addSortNum()
{
    return m_groups->addSortNum();
}

// As with updateGroups, the returned task is the group selection's own, exceptions included.
QCoro::Task<> AppController::updateProviders()
{
    return m_groups->updateProviders();
}

void AppController::setProvider(const ExternalProvider &provider)
{
    m_groups->setProvider(provider);
}

// TUN, the system proxy and start at login are all brought in line by the group selection, not by
// the controller.
void AppController::updateTun()
{
    m_groups->updateTun();
}

void AppController::updateSystemProxy()
{
    m_groups->updateSystemProxy();
}

void AppController::updateAutoLaunch()
{
    m_groups->updateAutoLaunch();
}

// One run of the update check per call; its result handling lives in UpdateCheck.
QCoro::Task<> AppController::autoCheckUpdate()
{
    return m_updateCheck->run();
}

// Needs no instance: the comparison is UpdateCheck's static rule, including what its sign means.
int AppController::compareVersion(const QString &local, const QString &remote)
{
    return UpdateCheck::compareVersion(local, remote);
}

// The four options pass through untouched. Sharing of a running download by URL is done by the
// profile sync.
QCoro::Task<bool> AppController::addProfileFormURL(QString url, bool navigate, ReplaceScope replace,
                                                   bool showReloginOnFail)
{
    return m_profiles->addProfileFormURL(std::move(url), navigate, replace, showReloginOnFail);
}

void AppController::addProfile(Profile profile)
{
    m_profiles->addProfile(std::move(profile));
}

void AppController::setProfile(Profile profile)
{
    m_profiles->setProfile(std::move(profile));
}

QCoro::Task<> AppController::deleteProfile(QString id)
{
    return m_profiles->deleteProfile(std::move(id));
}

QCoro::Task<> AppController::deleteAllProfiles()
{
    return m_profiles->deleteAllProfiles();
}

// The returned task is the profile sync's, so a failed download reaches the awaiting caller.
QCoro::Task<> AppController::updateProfile(Profile profile)
{
    return m_profiles->updateProfile(std::move(profile));
}

QCoro::Task<> AppController::autoUpdateProfiles()
{
    return m_profiles->autoUpdateProfiles();
}

QCoro::Task<bool> AppController::autoAddProfileFromURL()
{
    return m_profiles->autoAddProfileFromURL();
}

// The token and plan id are moved on unchanged; any sharing between concurrent calls happens in
// the profile sync.
QCoro::Task<bool> AppController::replaceProfileFromSubscription(QString token, qint64 planId)
{
    return m_profiles->replaceProfileFromSubscription(std::move(token), planId);
}

QCoro::Task<> AppController::recordSyncedPlanId(qint64 planId)
{
    return m_profiles->recordSyncedPlanId(planId);
}

// Static: only the subscription and the optional clock value decide the answer.
bool AppController::isSubscriptionValid(const AccountSubscription &subscription,
                                        std::optional<qint64> nowMs)
{
    return ProfileSync::isSubscriptionValid(subscription, nowMs);
}

bool AppController::isTrialSubscription(const AccountSubscription &subscription)
{
    return ProfileSync::isTrialSubscription(subscription);
}

// Built by the profile sync from the token alone.
QString AppController::subscriptionLink(const QString &token) const
{
    return m_profiles->subscriptionLink(token);
}

// Whether the prompt actually appears is decided by the profile sync.
QCoro::Task<> AppController::showReloginPromptIfNeeded(std::optional<QString> message)
{
    return m_profiles->showReloginPromptIfNeeded(std::move(message));
}

void AppController::resetReloginPrompt()
{
    m_profiles->resetReloginPrompt();
}

bool AppController::isReloginPromptShown() const
{
    return m_profiles->isReloginPromptShown();
}

// Both queries report in-flight work held by the profile sync.
bool AppController::hasPendingProfileAdds() const
{
    return m_profiles->hasPendingProfileAdds();
}

bool AppController::isSubscriptionReplaceRunning() const
{
    return m_profiles->isSubscriptionReplaceRunning();
}

void AppController::clearUserSession()
{
    m_profiles->clearUserSession();
}

// Registration of the deep-link receiver is the profile sync's.
void AppController::initLink()
{
    m_profiles->initLink();
}

QCoro::Task<> AppController::handleInstallConfigLink(QString url)
{
    return m_profiles->handleInstallConfigLink(std::move(url));
}

} // namespace ovra
