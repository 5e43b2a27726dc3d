/*
 * Keeps the proxies screen's data in the store and turns the user's choices into core calls.
 * Groups and providers are read from the core into `appState`; the chosen group, proxy and
 * unfolded groups go into a copy of the current profile that the controller's profile store saves;
 * the mode and the tray switches are flipped in `config`. Each write ends in `notifyChanged`, so
 * the state layer compares and signals. Proxy changes are debounced per group and group refreshes
 * through the shared debouncer; the coroutines check a `QPointer` after each await because the
 * object can be destroyed while they are suspended.
 */
#include "app/group_selection.h"

#include <utility>

#include <QPointer>
#include <QTimer>

#include "app/app_controller.h"
#include "app/app_core.h"
#include "app/global_state.h"
#include "app/profile_sync.h"
#include "common/async.h"

namespace ovra {

// Parented to the controller, so it is deleted with it; the references to the store and the
// debouncer must outlive it.
GroupSelection::GroupSelection(GlobalState &state, Debouncer &debouncer, AppController &owner)
    : QObject(&owner)
    , m_state(state)
    , m_debouncer(debouncer)
    , m_owner(owner)
{}

// Each attempt rebuilds its arguments from the configuration of that moment. Any exception ends in
// an empty list, which is still written and replaces the groups shown before.
QCoro::Task<> GroupSelection::updateGroups()
{
    appLog(AppLogLevel::info, QStringLiteral("updateGroups"));
    QPointer<GroupSelection> self(this);
    QList<Group> groups;
    try {
        // The core may not have built its groups yet: up to three reads while none come back.
        for (int attempt = 0; attempt < 3 && groups.isEmpty(); ++attempt) {
            const Config &config = m_state.config;
            const std::optional<Profile> profile = currentProfile(config);
            // Asks with the test URL, the measured delays, the current profile's chosen proxies
            // (an empty map when there is no current profile) and the sort order.
            auto read = m_state.core().getProxiesGroups(
                config.appSetting.testUrl, m_state.appState.delayMap,
                profile ? profile->selectedMap : SelectedMap{}, config.proxiesStyle.sortType);
            groups = co_await std::move(read);
            // Past the await `this` may be gone; touching `m_state` then would read a freed
            // member.
            if (!self)
                co_return;
        }
    } catch (...) {
        groups.clear();
    }
    if (!self)
        co_return;
    m_state.appState.groups = std::move(groups);
    m_state.notifyChanged();
}

// Hands the refresh to the shared debouncer under its updateGroups tag; the captured `QPointer`
// drops the refresh if this object is gone when the callback runs.
void GroupSelection::updateGroupsDebounce()
{
    m_debouncer.call(
        FunctionTag::updateGroups,
        [self = QPointer<GroupSelection>(this)] {
            if (self)
                runDetached(self->updateGroups(), QStringLiteral("updateGroups"));
        },
        timing::kUpdateGroupsDebounce);
}

std::optional<QString> GroupSelection::getCurrentGroupName() const
{
    const std::optional<Profile> profile = currentProfile(m_state.config);
    return profile ? profile->currentGroupName : std::nullopt;
}

// `currentProfile` gives a copy, so the change reaches the store only through `setProfile`; an
// unchanged name writes nothing.
void GroupSelection::updateCurrentGroupName(const QString &groupName)
{
    std::optional<Profile> profile = currentProfile(m_state.config);
    if (!profile || profile->currentGroupName == groupName)
        return;
    profile->currentGroupName = groupName;
    m_owner.profileSync().setProfile(*profile);
}

void GroupSelection::updateCurrentSelectedMap(const QString &groupName, const QString &proxyName)
{
    std::optional<Profile> profile = currentProfile(m_state.config);
    if (!profile)
        return;
    // A null pointer means the group has no choice stored yet; an equal choice writes nothing.
    const QString *chosen = profile->selectedMap.find(groupName);
    if (chosen && *chosen == proxyName)
        return;
    profile->selectedMap.insert(groupName, proxyName);
    m_owner.profileSync().setProfile(*profile);
}

void GroupSelection::updateCurrentUnfoldSet(const OrderedSet<QString> &unfoldSet)
{
    // Unlike the other setters, the set is written without comparing it with the stored one.
    std::optional<Profile> profile = currentProfile(m_state.config);
    if (!profile)
        return;
    profile->unfoldSet = unfoldSet;
    m_owner.profileSync().setProfile(*profile);
}

void GroupSelection::changeProxyDebounce(const QString &groupName, const QString &proxyName)
{
    // A new group gets a null entry here and its timer is made once; as a child of this object it
    // is deleted with it.
    QTimer *&timer = m_changeProxyTimers[groupName];
    if (!timer) {
        timer = new QTimer(this);
        timer->setSingleShot(true);
    }
    // Dropping the earlier connection leaves only the latest proxy to send, and `start` restarts
    // the countdown: choosing A then B in one group within the debounce time sends only B, while a
    // choice in another group keeps its own timer.
    timer->disconnect();
    connect(timer, &QTimer::timeout, this,
            [this, groupName, proxyName] { changeProxyAndRefresh(groupName, proxyName); });
    timer->start(timing::kChangeProxyDebounce.get());
}

QCoro::Task<> GroupSelection::changeProxyAndRefresh(QString groupName, QString proxyName)
{
    QPointer<GroupSelection> self(this);
    // The groups are read again only after the core has answered and only if this object still
    // exists.
    co_await changeProxy(std::move(groupName), std::move(proxyName));
    if (self)
        updateGroupsDebounce();
}

QCoro::Task<> GroupSelection::changeProxy(QString groupName, QString proxyName)
{
    QPointer<GroupSelection> self(this);
    ChangeProxyParams params{std::move(groupName), std::move(proxyName)};
    // The answer is not examined: the profile keeps the user's choice either way.
    co_await m_state.core().changeProxy(std::move(params));
    if (!self)
        co_return;
    // Existing connections are closed only when the setting asks for it; an IP check is requested
    // in every case.
    if (m_state.config.appSetting.closeConnections)
        m_state.core().closeConnections();
    m_owner.addCheckIpNumDebounce();
}

void GroupSelection::changeMode(Mode mode)
{
    m_state.config.patchClashConfig.mode = mode;
    m_state.notifyChanged();
    // Global mode also points the current profile's group at the core's "GLOBAL" group.
    if (mode == Mode::global)
        updateCurrentGroupName(QStringLiteral("GLOBAL"));
    m_owner.addCheckIpNumDebounce();
}

void GroupSelection::updateMode()
{
    // Cycles rule to global to direct and back to rule; a mode outside this list is left as it is
    // and nothing is announced.
    static const Mode order[] = {Mode::rule, Mode::global, Mode::direct};
    Mode &mode = m_state.config.patchClashConfig.mode;
    for (int i = 0; i < 3; ++i) {
        if (order[i] == mode) {
            mode = order[(i + 1) % 3];
            m_state.notifyChanged();
            return;
        }
    }
}

// Each changed value bumps `delayRevision`; a value equal to the stored one returns before the
// bump and before any notice.
void GroupSelection::setDelay(const Delay &delay)
{
    // Written in place (a test of a large group writes thousands of values in a burst); the
    // store is told once per event-loop turn, however many values arrived in it.
    DelayMap &map = m_state.appState.delayMap;
    auto byUrl = map.find(delay.url);
    if (byUrl == map.end())
        byUrl = map.insert(delay.url, {});
    const auto stored = byUrl->constFind(delay.name);
    if (stored != byUrl->constEnd() && *stored == delay.value)
        return;
    byUrl->insert(delay.name, delay.value);
    ++m_state.appState.delayRevision;
    if (m_delayNotifyPending)
        return;
    m_delayNotifyPending = true;
    // The queued call has this object as its context, so Qt drops it if the object is destroyed
    // first; the flag is cleared before notifying so the next turn's delays queue a fresh notice.
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_delayNotifyPending = false;
            m_state.notifyChanged();
        },
        Qt::QueuedConnection);
}

QString GroupSelection::getRealTestUrl(const QString &url) const
{
    // An empty URL means the configured test URL.
    return url.isEmpty() ? m_state.config.appSetting.testUrl : url;
}

int GroupSelection::addSortNum()
{
    // Answers the value before the increment: with `sortNum` at 4 it returns 4 and stores 5.
    const int previous = m_state.appState.sortNum++;
    m_state.notifyChanged();
    return previous;
}

QCoro::Task<> GroupSelection::updateProviders()
{
    QPointer<GroupSelection> self(this);
    QList<ExternalProvider> providers = co_await m_state.core().getExternalProviders();
    if (!self)
        co_return;
    m_state.appState.providers = std::move(providers);
    m_state.notifyChanged();
}

void GroupSelection::setProvider(const ExternalProvider &provider)
{
    // Matched by name only; a provider with no matching name is ignored and nothing is announced.
    for (ExternalProvider &existing : m_state.appState.providers) {
        if (existing.name == provider.name) {
            existing = provider;
            m_state.notifyChanged();
            return;
        }
    }
}

void GroupSelection::updateTun()
{
    auto &tun = m_state.config.patchClashConfig.tun;
    // The tray switches only flip a stored flag and announce it; nothing is sent to the core here.
    tun.enable = !tun.enable;
    m_state.notifyChanged();
}

void GroupSelection::updateSystemProxy()
{
    auto &network = m_state.config.networkProps;
    network.systemProxy = !network.systemProxy;
    m_state.notifyChanged();
}

void GroupSelection::updateAutoLaunch()
{
    auto &setting = m_state.config.appSetting;
    setting.autoLaunch = !setting.autoLaunch;
    m_state.notifyChanged();
}

} // namespace ovra
