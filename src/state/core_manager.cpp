/*
 * Registers with the core's event manager for its whole life and turns each event into a state
 * change, a notifier or a debounced group refresh. The controller is held through a QPointer and
 * checked at every use, including inside deferred calls, since it can go away first. The two
 * coroutines are started by the listener methods and not awaited.
 */
#include "state/core_manager.h"

#include <utility>

#include "app/app_controller.h"
#include "app/group_selection.h"
#include "app/app_core.h"
#include "app/app_ui.h"
#include "app/global_state.h"
#include "state/derived_notifiers.h"
#include "state/setting_notifiers.h"

namespace ovra {

CoreManager::CoreManager(GlobalState &state, AppController &controller, CoreEventManager &events,
                         DerivedNotifiers &derived, SettingNotifiers &settings,
                         Debouncer &debouncer, QObject *parent)
    : QObject(parent)
    , m_state(state)
    , m_controller(&controller)
    , m_events(events)
    , m_debouncer(debouncer)
    , m_settings(settings)
{
    // Paired with removeListener in the destructor, so no event reaches a destroyed manager.
    m_events.addListener(this);
    // Both values signal only when they differ from the last one, never at creation.
    connect(&derived.needSetup, &Observable::changed, this, [this] {
        if (m_controller)
            m_controller->handleChangeProfile();
    });
    connect(&derived.updateParams, &Observable::changed, this, [this] {
        if (m_controller)
            m_controller->updateClashConfigDebounce();
    });
    // Caching the flag first lets later setting changes send the switch only when openLogs itself
    // changes; the call below sends the starting state.
    m_openLogs = m_settings.appSetting.value().openLogs;
    connect(&m_settings.appSetting, &Observable::changed, this, &CoreManager::onAppSettingChanged);
    sendLogSwitch();
}

void CoreManager::sendLogSwitch()
{
    if (m_openLogs)
        m_state.core().startLog();
    else
        m_state.core().stopLog();
}

void CoreManager::onAppSettingChanged()
{
    const bool openLogs = m_settings.appSetting.value().openLogs;
    if (openLogs == m_openLogs)
        return;
    m_openLogs = openLogs;
    sendLogSwitch();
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
    // Only error-level lines also raise a notifier, carrying the line's payload.
    if (log.logLevel == LogLevel::error)
        m_state.showNotifier(log.payload);
}

void CoreManager::onDelay(const Delay &delay)
{
    if (!m_controller)
        return;
    m_controller->groupSelection().setDelay(delay);
    // The delay is stored at once, but the group refresh is deferred; the lambda checks its own
    // copy of the pointer when it runs.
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
    handleLoaded(providerName);
}

void CoreManager::onCrash(const QString &message)
{
    handleCrash(message);
}

QCoro::Task<> CoreManager::handleLoaded(QString providerName)
{
    // After the co_await this object may be destroyed, so self is checked before any member is
    // touched.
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
    // A read that gives no provider still schedules the refresh.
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
    // A crash during a requested restart, or while the interface is not resumed, shows nothing;
    // the restart flag is cleared here so it covers one crash only.
    if (!m_state.coreRestarting && ui && ui->isResumed())
        m_state.showNotifier(message);
    m_state.coreRestarting = false;
    if (m_state.appState.coreStatus != CoreStatus::connected)
        co_return;
    m_state.appState.coreStatus = CoreStatus::disconnected;
    m_state.notifyChanged();
    co_await m_state.core().shutdown();
}

} // namespace ovra
