/*
 * Runs the proxy over the store. A start records the start time, starts the core's listeners and
 * then the update loop; a stop clears the time, stops the listeners and ends the loop. The loop is
 * a chain of passes: each pass runs every task once, and if the loop is still active it arms a
 * single-shot timer whose timeout starts the next pass. m_passRunning, m_loopActive and
 * m_pendingTasks decide what a start or stop does when it arrives while a pass is suspended.
 * setupConfig fills the generator inputs from the stored config and hands over to ConfigGenerator.
 */
#include "app/core_run.h"

#include <exception>
#include <stdexcept>
#include <utility>

#include <QDateTime>
#include <QPointer>

#include "app/app_core.h"
#include "app/config_generator.h"
#include "app/global_state.h"
#include "common/app_log.h"
#include "common/exception_text.h"
#include "common/timing.h"

namespace ovra {

CoreRun::CoreRun(GlobalState &state, QObject *parent)
    : QObject(parent)
    , m_state(state)
{
    m_updateTimer.setSingleShot(true);
    // The timeout passes no tasks, so the next pass reuses the current list.
    connect(&m_updateTimer, &QTimer::timeout, this, [this] { startUpdateTasks(); });
}

CoreRun::~CoreRun() = default;

QCoro::Task<> CoreRun::handleStart(std::optional<QList<UpdateTask>> tasks)
{
    // An existing start time is kept, so a repeated start does not reset the run's clock.
    if (!m_state.startTime)
        m_state.startTime = QDateTime::currentDateTime();
    QPointer<CoreRun> self(this);
    co_await m_state.core().startListener();
    // The loop starts only after the listeners are up, and only if this object survived the wait.
    if (self)
        startUpdateTasks(std::move(tasks));
}

QCoro::Task<> CoreRun::handleStop()
{
    m_state.startTime.reset();
    QPointer<CoreRun> self(this);
    co_await m_state.core().stopListener();
    if (self)
        stopUpdateTasks();
}

void CoreRun::startUpdateTasks(std::optional<QList<UpdateTask>> tasks)
{
    if (m_passRunning) {
        // A start that follows a stop during the pass keeps the loop going after it.
        m_loopActive = true;
        if (tasks)
            m_pendingTasks = std::move(tasks);
        return;
    }
    // While the next pass is already scheduled the call returns before storing any tasks.
    if (m_updateTimer.isActive())
        return;
    if (tasks)
        m_updateTasks = std::move(*tasks);
    // With an empty list no pass runs and the loop stays inactive.
    if (m_updateTasks.isEmpty())
        return;
    m_loopActive = true;
    runPass();
}

QCoro::Task<> CoreRun::runPass()
{
    m_passRunning = true;
    QPointer<CoreRun> self(this);
    co_await executorUpdateTask();
    if (!self)
        co_return;
    m_passRunning = false;
    if (m_pendingTasks) {
        // Tasks given during the pass apply from the next pass on. Example: a pass over [A], then
        // a stop and a start with [B] during it; afterwards the list is [B] and the timer is
        // armed.
        m_updateTasks = std::move(*m_pendingTasks);
        m_pendingTasks.reset();
    }
    // A stop during the pass left m_loopActive false, so no next pass is armed.
    if (m_loopActive && !m_updateTasks.isEmpty())
        m_updateTimer.start(timing::kUpdateLoopInterval.get());
}

void CoreRun::stopUpdateTasks()
{
    // A pass already running is not interrupted; only the chain after it ends.
    m_updateTimer.stop();
    m_loopActive = false;
    m_pendingTasks.reset();
}

QCoro::Task<> CoreRun::executorUpdateTask()
{
    // A copy: the pass runs the list it started with.
    const QList<UpdateTask> tasks = m_updateTasks;
    for (const UpdateTask &task : tasks) {
        try {
            co_await task();
        } catch (...) {
            appLog(AppLogLevel::warning, QStringLiteral("update task failed: %1")
                                             .arg(exceptionText(std::current_exception())));
        }
    }
}

QCoro::Task<QString> CoreRun::setupConfig(ClashConfig patch, SetupState setupState,
                                          std::function<void()> preloadInvoke)
{
    const GlobalStateServices &services = m_state.services();
    // Throws before reading any setting when there is no core to configure.
    if (!services.configCore)
        throw std::runtime_error("no core to set up");
    const Config &config = m_state.config;
    ConfigGeneratorInputs inputs;
    inputs.packageUserAgent = m_state.ua();
    inputs.routeMode = config.networkProps.routeMode;
    inputs.appendSystemDns = config.networkProps.appendSystemDns;
    inputs.profilesPath = services.profilesPath;
    inputs.configFilePath = services.configFilePath;
    ConfigGenerator generator(*services.configCore);
    // Read once the file is written, so a selection made meanwhile is sent.
    std::function<SetupParams()> setupParams = [state = QPointer<GlobalState>(&m_state)]() {
        SetupParams params;
        // With the state gone, the core gets default params.
        if (!state)
            return params;
        if (const auto profile = currentProfile(state->config))
            params.selectedMap = profile->selectedMap;
        params.testUrl = state->config.appSetting.testUrl;
        return params;
    };
    co_return co_await generator.setupConfig(std::move(patch), std::move(setupState),
                                             std::move(inputs), std::move(setupParams),
                                             std::move(preloadInvoke));
}

} // namespace ovra
