#include "app/app_controller.h"

#include <cstdlib>
#include <exception>
#include <memory>
#include <stdexcept>
#include <utility>

#include <QDateTime>
#include <QFile>

#include <qcoro/qcorotimer.h>

#include "app/app_core.h"
#include "app/app_ui.h"
#include "app/core_run.h"
#include "app/group_selection.h"
#include "app/global_state.h"
#include "app/profile_source.h"
#include "app/profile_sync.h"
#include "app/update_check.h"
#include "common/async.h"
#include "l10n/app_localizations.h"
#include "common/exception_text.h"
#include "common/process_exit.h"
#include "services/preferences.h"

namespace ovra {

QString safeRunErrorText(const std::exception_ptr &error)
{
    return exceptionText(error);
}

AppController::AppController(GlobalState &state, AppControllerHooks hooks, Debouncer &debouncer,
                             QObject *parent)
    : QObject(parent)
    , m_state(state)
    , m_hooks(std::move(hooks))
    , m_debouncer(debouncer)
    , m_run(new CoreRun(state, this))
    , m_groups(new GroupSelection(state, debouncer, *this))
    , m_profiles(new ProfileSync(state, m_hooks.listenInstallConfigLinks, *this))
    , m_updateCheck(new UpdateCheck(state, m_hooks.fetchUpdateManifest, this))
{}

QCoro::Task<> AppController::init()
{
    QPointer<AppController> self(this);
    updateTray();
    runDetached(m_profiles->autoUpdateProfiles(), QStringLiteral("autoUpdateProfiles"));
    if (m_hooks.syncAutoLaunch)
        m_hooks.syncAutoLaunch(m_state.config.appSetting.autoLaunch);
    // The window shows before the update answer is awaited: a slow or unreachable update
    // server would otherwise keep it hidden for up to the request's time limit.
    if (AppUi *ui = appUi())
        ui->setWindowVisible(!m_state.config.appSetting.silentLaunch);
    // A failed check counts as no update and never stops start-up.
    try {
        co_await m_updateCheck->run();
    } catch (...) {
        appLog(AppLogLevel::warning, QStringLiteral("update check failed: %1")
                                         .arg(safeRunErrorText(std::current_exception())));
    }
    if (!self)
        co_return;
    co_await _handlePreference();
    if (!self || m_exiting)
        co_return;
    co_await startCore(StartStep::initialStatus);
}

QCoro::Task<> AppController::startCore(StartStep step)
{
    QPointer<AppController> self(this);
    co_await _connectCore();
    if (!self)
        co_return;
    co_await _initCore();
    if (!self)
        co_return;
    if (step == StartStep::initialStatus) {
        co_await _initStatus();
        if (!self)
            co_return;
    }
    m_state.appState.isInit = true;
    m_state.notifyChanged();
    if (step == StartStep::resumeRun && m_state.appState.runTime)
        co_await m_run->handleStart();
}

QCoro::Task<> AppController::_handlePreference()
{
    QPointer<AppController> self(this);
    const bool ready = co_await m_state.preferences().isInit();
    if (ready || !self)
        co_return;
    const std::optional<bool> answer =
        co_await m_state.showMessage(appLocalizations.cacheCorrupt(), appLocalizations.tip());
    if (!self)
        co_return;
    const QString path = m_state.services().settingsFilePath;
    if (answer == true && !path.isEmpty() && QFile::exists(path))
        QFile::remove(path);
    co_await handleExit();
}

QCoro::Task<> AppController::_connectCore()
{
    QPointer<AppController> self(this);
    m_state.appState.coreStatus = CoreStatus::connecting;
    m_state.notifyChanged();
    auto preload = m_state.core().preload();
    if (!m_state.isService)
        co_await QCoro::sleepFor(timing::kConnectCoreMinimum.get());
    std::exception_ptr failure;
    try {
        co_await std::move(preload);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure) {
        // Left at connecting, the status control would spin for ever and offer no restart.
        m_state.appState.coreStatus = CoreStatus::disconnected;
        m_state.notifyChanged();
        m_state.showNotifier(safeRunErrorText(failure));
        std::rethrow_exception(failure);
    }
    m_state.appState.coreStatus = CoreStatus::connected;
    m_state.notifyChanged();
}

QCoro::Task<> AppController::_initCore()
{
    // Awaited apart from the condition: g++ 12 mis-compiles a co_await inside an if condition.
    QPointer<AppController> self(this);
    const bool coreIsInit = co_await m_state.core().isInit();
    if (!self)
        co_return;
    if (!coreIsInit) {
        auto init = m_state.core().init(m_state.appState.version);
        co_await std::move(init);
        if (!self)
            co_return;
    }
    co_await applyProfile();
}

QCoro::Task<> AppController::_initStatus()
{
    QPointer<AppController> self(this);
    const bool wanted = m_state.isStart() || m_state.config.appSetting.autoRun;
    co_await updateStatus(wanted);
    if (!wanted && self)
        addCheckIpNumDebounce();
}

QCoro::Task<> AppController::updateStatus(bool isStart)
{
    QPointer<AppController> self(this);
    if (isStart) {
        co_await tryStartCore();
        if (!self)
            co_return;
        QList<UpdateTask> tasks{[self]() -> QCoro::Task<> {
                                    if (self)
                                        self->updateRunTime();
                                    co_return;
                                },
                                [self]() -> QCoro::Task<> {
                                    if (self)
                                        co_await self->updateTraffic();
                                }};
        co_await m_run->handleStart(std::move(tasks));
        if (!self)
            co_return;
        const SetupState current = m_state.getSetupState(m_state.config.currentProfileId);
        if (current.needSetup(m_state.lastSetupState))
            applyProfileDebounce();
        else
            addCheckIpNumDebounce();
        co_return;
    }
    co_await m_run->handleStop();
    if (!self)
        co_return;
    m_state.core().resetTraffic();
    m_state.appState.traffics = FixedList<Traffic>(m_state.appState.traffics.maxLength());
    m_state.appState.totalTraffic = Traffic{};
    m_state.appState.runTime.reset();
    m_state.notifyChanged();
    addCheckIpNumDebounce();
}

void AppController::updateStart()
{
    runDetached(updateStatus(!m_state.appState.runTime.has_value()),
                QStringLiteral("updateStatus"));
}

QCoro::Task<> AppController::tryStartCore()
{
    if (m_state.core().isCompleted())
        co_return;
    m_state.coreRestarting = true;
    co_await startCore(StartStep::resumeRun);
}

QCoro::Task<> AppController::restartCore()
{
    QPointer<AppController> self(this);
    m_state.coreRestarting = true;
    auto shutdown = m_state.core().shutdown();
    co_await std::move(shutdown);
    if (!self)
        co_return;
    co_await startCore(StartStep::resumeRun);
}

void AppController::updateRunTime()
{
    if (!m_state.startTime)
        m_state.appState.runTime.reset();
    else
        m_state.appState.runTime =
            QDateTime::currentMSecsSinceEpoch() - m_state.startTime->toMSecsSinceEpoch();
    m_state.notifyChanged();
}

QCoro::Task<> AppController::updateTraffic()
{
    QPointer<AppController> self(this);
    const bool only = m_state.config.appSetting.onlyStatisticsProxy;
    // An answer that comes after a stop (or a stop and a new start) belongs to the old run: the
    // stop has emptied the samples and the totals, and they stay empty.
    const std::optional<QDateTime> run = m_state.startTime;
    // A tick that fires while a stop is under way (the timer ends only after the listener has
    // stopped) finds no run: nothing to sample.
    if (!run)
        co_return;
    const Traffic traffic = co_await m_state.core().getTraffic(only);
    if (!self || m_state.startTime != run)
        co_return;
    m_state.appState.traffics.add(traffic);
    // A new list object, so watchers see the change.
    m_state.appState.traffics = m_state.appState.traffics.copyWith();
    m_state.notifyChanged();
    const Traffic total = co_await m_state.core().getTotalTraffic(only);
    if (!self || m_state.startTime != run)
        co_return;
    m_state.appState.totalTraffic = total;
    m_state.notifyChanged();
}

QCoro::Task<bool> AppController::safeRunVoid(const std::function<QCoro::Task<>()> &task,
                                             bool needLoading, bool silence,
                                             std::optional<QString> title)
{
    // Only the global state is used after the run: the root view may replace this controller
    // meanwhile, and the indicator this run started must still be stopped.
    QPointer<GlobalState> state(&m_state);
    const bool effectiveSilence = needLoading ? true : silence;
    if (needLoading)
        state->setLoading(true);
    std::exception_ptr error;
    try {
        co_await task();
    } catch (...) {
        error = std::current_exception();
    }
    const QString text = error ? safeRunErrorText(error) : QString();
    if (error)
        appLog(AppLogLevel::warning,
               QStringLiteral("%1===> %2").arg(title.value_or(QStringLiteral("null")), text));
    if (!state)
        co_return !error;
    // The indicator is stopped on every path, also when this run did not start it.
    if (!error) {
        state->setLoading(false);
        co_return true;
    }
    try {
        if (effectiveSilence)
            state->showNotifier(text);
        else
            co_await state->showMessage(text, appLocalizations.tip());
    } catch (...) {
        if (state)
            state->setLoading(false);
        throw;
    }
    if (!state)
        co_return false;
    state->setLoading(false);
    co_return false;
}

QCoro::Task<> AppController::savePreferences()
{
    appLog(AppLogLevel::info, QStringLiteral("save preferences"));
    co_await m_state.preferences().saveConfig(m_state.config);
}

void AppController::savePreferencesDebounce()
{
    m_debouncer.call(
        FunctionTag::savePreferences,
        [self = QPointer<AppController>(this)] {
            if (self)
                runDetached(self->savePreferences(), QStringLiteral("savePreferences"));
        },
        timing::kSavePreferencesDebounce);
}

QCoro::Task<> AppController::handleBackOrExit()
{
    if (m_state.appState.backBlock)
        co_return;
    if (m_state.config.appSetting.minimizeOnExit) {
        QPointer<AppController> self(this);
        co_await savePreferences();
        if (AppUi *ui = appUi(); ui && self)
            ui->hideWindow();
        co_return;
    }
    co_await handleExit();
}

QCoro::Task<> AppController::handleExit()
{
    m_exiting = true;
    auto done = std::make_shared<bool>(false);
    auto exitFn = m_hooks.exitProcess;
    // Taken now: the exit goes on even when the controller is replaced meanwhile.
    auto stopSystemProxy = m_hooks.stopSystemProxy;
    GlobalState &state = m_state;
    // Ends the process even when a step below hangs.
    QTimer::singleShot(timing::kForcedExitDelay.get(), [done, exitFn] {
        if (*done)
            return;
        *done = true;
        if (exitFn)
            exitFn(0);
        else
            exitProcessNow(0);
    });
    try {
        appLog(AppLogLevel::info, QStringLiteral("save preferences"));
        auto save = state.preferences().saveConfig(state.config);
        co_await std::move(save);
        if (stopSystemProxy) {
            auto stop = stopSystemProxy();
            co_await std::move(stop);
        }
        auto destroy = state.core().destroy();
        co_await std::move(destroy);
        appLog(AppLogLevel::info, QStringLiteral("exit"));
    } catch (...) {
    }
    if (*done)
        co_return;
    *done = true;
    if (exitFn)
        exitFn(0);
    else
        exitProcessNow(0);
}

void AppController::exitProcess(int code)
{
    if (m_hooks.exitProcess)
        m_hooks.exitProcess(code);
    else
        exitProcessNow(code);
}

QCoro::Task<> AppController::applyProfile(bool silence)
{
    QPointer<AppController> self(this);
    if (silence)
        co_await _applyProfile();
    else {
        // Named: g++ 12 may destroy a lambda temporary of a co_await expression twice.
        std::function<QCoro::Task<>()> task = [this]() { return _applyProfile(); };
        co_await safeRunVoid(task, true);
    }
    if (self)
        addCheckIpNumDebounce();
}

void AppController::applyProfileDebounce(bool silence)
{
    m_debouncer.call(
        FunctionTag::applyProfile,
        [self = QPointer<AppController>(this), silence] {
            if (self)
                runDetached(self->applyProfile(silence), QStringLiteral("applyProfile"));
        },
        timing::kApplyProfileDebounce);
}

QCoro::Task<> AppController::_applyProfile()
{
    QPointer<AppController> self(this);
    co_await setupClashConfig();
    if (!self)
        co_return;
    co_await m_groups->updateGroups();
    if (!self)
        co_return;
    co_await m_groups->updateProviders();
}

QCoro::Task<> AppController::setupClashConfig()
{
    std::function<QCoro::Task<>()> task = [this]() { return _setupClashConfig(); };
    co_await safeRunVoid(task, true);
}

QCoro::Task<> AppController::_setupClashConfig()
{
    QPointer<AppController> self(this);
    if (const std::optional<Profile> profile = currentProfile(m_state.config)) {
        // A profile whose file went missing is downloaded again first.
        ProfileSource *source = m_state.services().profileSource;
        if (source) {
            auto check = source->checkAndUpdate(*profile);
            co_await std::move(check);
            if (!self)
                co_return;
        }
    }
    auto admin = _requestAdmin(m_state.config.patchClashConfig.tun.enable);
    const std::optional<bool> tun = co_await std::move(admin);
    // The core is being restarted, and the restart applies the profile again.
    if (!tun || !self)
        co_return;

    // Setups run one at a time. Two in flight write config.yaml and reach the core in whichever
    // order their workers finish, which could leave the core on the profile switched away from.
    // Each run reads the settings only once it has its turn, so the last one carries the latest.
    while (m_setupRunning) {
        const Completer<bool> running = *m_setupRunning;
        auto wait = running.future();
        co_await std::move(wait);
        if (!self)
            co_return;
    }
    Completer<bool> turn;
    m_setupRunning = turn;
    std::exception_ptr error;
    try {
        ClashConfig patch = m_state.config.patchClashConfig;
        patch.tun.enable = *tun;
        patch.rule = authBypassRuleStrings() + patch.rule;
        SetupState setupState =
            m_state.getSetupState(m_state.config.currentProfileId.value_or(QString()));
        auto setup = m_run->setupConfig(std::move(patch), setupState);
        const QString answer = co_await std::move(setup);
        if (!answer.isEmpty())
            throw std::runtime_error(answer.toStdString());
        // Only a setup that went through counts, so a failed one is tried again on the next
        // start.
        if (self)
            m_state.lastSetupState = std::move(setupState);
    } catch (...) {
        error = std::current_exception();
    }
    if (self)
        m_setupRunning.reset();
    turn.complete(true);
    if (error)
        std::rethrow_exception(error);
}

void AppController::addCheckIpNumDebounce()
{
    m_debouncer.call(
        FunctionTag::addCheckIpNum,
        [self = QPointer<AppController>(this)] {
            if (!self)
                return;
            ++self->m_state.appState.checkIpNum;
            self->m_state.notifyChanged();
        },
        timing::kAddCheckIpNumDebounce);
}

void AppController::handleChangeProfile()
{
    m_state.appState.delayMap.clear();
    ++m_state.appState.delayRevision;
    m_state.notifyChanged();
    runDetached(applyProfile(), QStringLiteral("applyProfile"));
    m_state.appState.logs = FixedList<Log>(kChangedProfileListCapacity);
    m_state.appState.requests = FixedList<TrackerInfo>(kChangedProfileListCapacity);
    m_state.notifyChanged();
}

} // namespace ovra
