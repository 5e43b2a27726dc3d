/*
 * Connects the core's event stream and the stored settings to the rest of the app. As a registered
 * listener it adds log lines and connections to the shared state, and passes delays and loaded
 * providers to the controller's group selection, followed by a debounced group refresh. On each
 * state change it rebuilds three snapshots: the setup inputs, the runtime update params and the
 * log flag. It compares each with the stored one and acts only on a difference. The controller is
 * held through a QPointer, so every use first checks that it still exists.
 */
#include "app/core_manager.h"

#include <utility>

#include "app/app_controller.h"
#include "app/group_selection.h"
#include "app/app_core.h"
#include "app/app_ui.h"
#include "app/global_state.h"

namespace ovra {

CoreManager::CoreManager(GlobalState &state, AppController &controller, CoreEventManager &events,
                         Debouncer &debouncer, QObject *parent)
    : QObject(parent)
    , m_state(state)
    , m_controller(&controller)
    , m_events(events)
    , m_debouncer(debouncer)
{
    // Removed again in the destructor, so no event reaches a destroyed manager.
    m_events.addListener(this);
    // The snapshots start at the creation-time values, so the first state change acts only on what
    // really changed, not on the difference from defaults.
    m_needSetup = needSetup();
    m_updateParams = runtimeUpdateParams(m_state.config);
    m_openLogs = m_state.config.appSetting.openLogs;
    connect(&m_state, &GlobalState::changed, this, &CoreManager::onStateChanged);
    // Sent once here so the core's log state matches the setting before any change arrives.
    sendLogSwitch();
}

CoreManager::NeedSetup CoreManager::needSetup() const
{
    const Config &config = m_state.config;
    NeedSetup value;
    value.profileId = config.currentProfileId;
    // DNS counts only while the override is on; with it off, editing the DNS settings asks for no
    // new setup.
    if (config.overrideDns)
        value.dns = config.patchClashConfig.dns;
    value.appendSystemDns = config.networkProps.appendSystemDns;
    return value;
}

void CoreManager::sendLogSwitch()
{
    if (m_openLogs)
        m_state.core().startLog();
    else
        m_state.core().stopLog();
}

void CoreManager::onStateChanged()
{
    // Each value is taken before acting on it: the action may change the state again.
    NeedSetup setup = needSetup();
    if (!(setup == m_needSetup)) {
        // Stored before the controller is called, so a change raised by the handler compares
        // against the new snapshot and does not fire again.
        m_needSetup = std::move(setup);
        if (m_controller)
            m_controller->handleChangeProfile();
    }
    UpdateParams params = runtimeUpdateParams(m_state.config);
    if (!(params == m_updateParams)) {
        m_updateParams = std::move(params);
        if (m_controller)
            m_controller->updateClashConfigDebounce();
    }
    const bool openLogs = m_state.config.appSetting.openLogs;
    if (openLogs != m_openLogs) {
        m_openLogs = openLogs;
        sendLogSwitch();
    }
}

CoreManager::~CoreManager()
{
    m_events.removeListener(this);
}

void CoreManager::onLog(const Log &log)
{
    m_state.appState.logs.add(log);
    m_state.appState.logs = m_state.appState.logs.copyWith();
    m_state.notifyChanged();
    // Only error-level lines also raise a notifier; all levels go into the list.
    if (log.logLevel == LogLevel::error)
        m_state.showNotifier(log.payload);
}

void CoreManager::onDelay(const Delay &delay)
{
    if (!m_controller)
        return;
    m_controller->groupSelection().setDelay(delay);
    // All delay results share one tag, so a burst of them ends in a single group refresh after
    // kUpdateDelayDebounce.
    m_debouncer.call(
        FunctionTag::updateDelay,
        [controller = m_controller] {
            if (controller)
                controller->groupSelection().updateGroupsDebounce();
        },
        timing::kUpdateDelayDebounce);
}

void CoreManager::onRequest(const TrackerInfo &connection)
{
    m_state.appState.requests.add(connection);
    m_state.appState.requests = m_state.appState.requests.copyWith();
    m_state.notifyChanged();
}

void CoreManager::onLoaded(const QString &providerName)
{
    // The task is started and not awaited, so the listener returns at once.
    handleLoaded(providerName);
}

void CoreManager::onCrash(const QString &message)
{
    handleCrash(message);
}

QCoro::Task<> CoreManager::handleLoaded(QString providerName)
{
    // The manager may be destroyed while the read is awaited; self is checked after it resumes.
    QPointer<CoreManager> self(this);
    std::optional<ExternalProvider> provider;
    try {
        auto read = m_state.core().getExternalProvider(std::move(providerName));
        provider = co_await std::move(read);
    } catch (...) {
        // An answer that is not a provider: the list stays and no refresh follows.
        co_return;
    }
    if (!self || !m_controller)
        co_return;
    // With no provider in the answer nothing is set, but the refresh below is still scheduled.
    if (provider)
        m_controller->groupSelection().setProvider(*provider);
    m_debouncer.call(
        FunctionTag::loadedProvider,
        [controller = m_controller] {
            if (controller)
                controller->groupSelection().updateGroupsDebounce();
        },
        timing::kLoadedProviderDebounce);
}

QCoro::Task<> CoreManager::handleCrash(QString message)
{
    AppUi *ui = appUi();
    // No notifier for a crash expected during a restart, or while the UI is not resumed; the flag
    // covers only this one crash.
    if (!m_state.coreRestarting && ui && ui->isResumed())
        m_state.showNotifier(message);
    m_state.coreRestarting = false;
    // A crash report while not connected changes nothing more, so a repeated report does not shut
    // down twice.
    if (m_state.appState.coreStatus != CoreStatus::connected)
        co_return;
    m_state.appState.coreStatus = CoreStatus::disconnected;
    m_state.notifyChanged();
    co_await m_state.core().shutdown();
}

} // namespace ovra
