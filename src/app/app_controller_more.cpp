// The runtime update of the core's settings with its TUN authorisation, and the small
// operations through which the shell sets runtime state.

#include <stdexcept>
#include <utility>

#include <QTimer>
#include <QUrl>

#include <qcoro/qcorotimer.h>

#include "app/app_controller.h"
#include "app/app_core.h"
#include "app/app_ui.h"
#include "app/global_state.h"
#include "common/async.h"
#include "common/exception_text.h"
#include "common/utils.h"
#include "l10n/app_localizations.h"
#include "services/deployment_settings.h"
#include "services/request.h"
#include "services/windows_facade.h"

namespace ovra {

// Both lambdas look up the process-wide service when they are called, not when they are stored.
// The services need only exist by the time a manifest is fetched or TUN is authorised.
void addProcessServiceHooks(AppControllerHooks &hooks)
{
    hooks.fetchUpdateManifest = []() { return request().checkForUpdate(); };
    hooks.authorizeCore = []() { return system().authorizeCore(); };
}

void AppController::addLog(const Log &log)
{
    // In place: watchers see the entry with the next change of the list.
    m_state.appState.logs.add(log);
}

// With no tray hook, the tray is simply left as it is.
void AppController::updateTray()
{
    if (m_hooks.updateTray)
        m_hooks.updateTray();
}

// Clears the address and notifies first so views can show it as pending. It then waits
// kLocalIpDelay and looks the address up. The guard is checked after each suspension, so a
// controller destroyed meanwhile is never touched.
QCoro::Task<> AppController::updateLocalIp()
{
    QPointer<AppController> self(this);
    m_state.appState.localIp.reset();
    m_state.notifyChanged();
    co_await QCoro::sleepFor(timing::kLocalIpDelay.get());
    if (!self)
        co_return;
    const QString address = co_await utils().getLocalIpAddress();
    if (!self)
        co_return;
    m_state.appState.localIp = address;
    m_state.notifyChanged();
}

// The label is stored as the text enumName gives for it, not as the enum value.
void AppController::toPage(PageLabel label)
{
    m_state.appState.pageLabel = QString::fromStdString(enumName(label));
    m_state.notifyChanged();
}

void AppController::backBlock()
{
    m_state.appState.backBlock = true;
    m_state.notifyChanged();
}

void AppController::unBackBlock()
{
    m_state.appState.backBlock = false;
    m_state.notifyChanged();
}

// The timer's context is this object, so Qt drops the queued call if the controller is destroyed
// before it fires.
void AppController::updateViewSize(QSizeF size)
{
    // After the frame being built has been drawn.
    QTimer::singleShot(0, this, [this, size] {
        m_state.appState.viewSize = size;
        m_state.notifyChanged();
    });
}

// Brightness is read when the deferred call runs, not when it is requested.
void AppController::updateBrightness()
{
    QTimer::singleShot(0, this, [this] {
        m_state.appState.brightness = platformBrightness();
        m_state.notifyChanged();
    });
}

// Acts as a toggle. An unknown visibility is treated like a visible window and hides it; only a
// window known to be hidden is shown. Without a UI nothing happens.
void AppController::updateVisible()
{
    AppUi *ui = appUi();
    if (!ui)
        return;
    const std::optional<bool> visible = ui->isWindowVisible();
    if (!visible || *visible)
        ui->hideWindow();
    else
        ui->setWindowVisible(true);
}

// Trace of the cases. With wanted=true and realTunEnable=false, the hook is asked. No hook counts
// as error, so the flag becomes false. Success restarts the core and gives none. Any other code
// keeps true. Turning TUN off, or keeping it as it is, never asks the hook.
QCoro::Task<std::optional<bool>> AppController::_requestAdmin(bool wanted)
{
    QPointer<AppController> self(this);
    bool flag = wanted;
    const bool current = m_state.appState.realTunEnable;
    if (wanted != current && !current) {
        AuthorizeCode code = AuthorizeCode::error;
        if (m_hooks.authorizeCore) {
            auto authorize = m_hooks.authorizeCore();
            code = co_await std::move(authorize);
        }
        if (!self)
            co_return std::nullopt;
        if (code == AuthorizeCode::success) {
            // The restart applies the profile again, this time through the helper service.
            co_await restartCore();
            co_return std::nullopt;
        }
        if (code == AuthorizeCode::error)
            flag = false;
    }
    // Notifies only on a real change, so a repeated call with the same outcome does not stir
    // watchers.
    if (m_state.appState.realTunEnable != flag) {
        m_state.appState.realTunEnable = flag;
        m_state.notifyChanged();
    }
    co_return flag;
}

UpdateParams runtimeUpdateParams(const Config &config)
{
    return runtimeUpdateParams(config.patchClashConfig, config.networkProps.routeMode);
}

UpdateParams runtimeUpdateParams(const ClashConfig &patch, RouteMode routeMode)
{
    UpdateParams params;
    // TUN is not copied from the patch: getRealTun derives it from the route mode.
    params.tun = patch.tun.getRealTun(routeMode);
    params.mixedPort = int(patch.mixedPort);
    params.allowLan = patch.allowLan;
    params.findProcessMode = patch.findProcessMode;
    params.mode = patch.mode;
    params.logLevel = patch.logLevel;
    params.ipv6 = patch.ipv6;
    params.tcpConcurrent = patch.tcpConcurrent;
    params.externalController = patch.externalController;
    params.unifiedDelay = patch.unifiedDelay;
    return params;
}

// Shows loading, and with silence left at true, a failure surfaces as a status message instead of
// a dialog.
QCoro::Task<> AppController::updateClashConfig()
{
    std::function<QCoro::Task<>()> task = [this]() { return _updateClashConfig(); };
    co_await safeRunVoid(task, true);
}

// The guard makes a timer that fires after the controller is gone do nothing.
void AppController::updateClashConfigDebounce()
{
    m_debouncer.call(
        FunctionTag::updateClashConfig,
        [self = QPointer<AppController>(this)] {
            if (self)
                runDetached(self->updateClashConfig(), QStringLiteral("updateClashConfig"));
        },
        timing::kUpdateClashConfigDebounce);
}

// TUN must be settled before anything is sent. When _requestAdmin gives none, a restart already
// reapplies everything, so nothing is sent. A non-empty answer from the core is its error text. It
// is thrown so that safeRunVoid reports it.
QCoro::Task<> AppController::_updateClashConfig()
{
    QPointer<AppController> self(this);
    UpdateParams params = runtimeUpdateParams(m_state.config);
    const std::optional<bool> tun = co_await _requestAdmin(params.tun.enable);
    if (!tun || !self)
        co_return;
    params.tun.enable = *tun;
    auto update = m_state.core().updateConfig(std::move(params));
    const QString answer = co_await std::move(update);
    if (!answer.isEmpty())
        throw std::runtime_error(answer.toStdString());
}

QStringList AppController::authBypassRuleStrings() const
{
    const DeploymentSettings deployment = deploymentSettings();
    QStringList hosts;
    for (const QString &url :
         {deployment.panelBaseUrl, deployment.panelFallbackUrl, m_state.apiBaseUrl}) {
        const std::optional<QString> host = hostOf(url);
        // A host taken as given must not carry rule syntax.
        if (!host || host->isEmpty() || host->contains(QLatin1Char(',')) ||
            host->contains(QLatin1Char(' ')))
            continue;
        if (!hosts.contains(*host))
            hosts.push_back(*host);
    }
    QStringList rules;
    for (const QString &host : hosts)
        rules.push_back(QStringLiteral("DOMAIN,%1,DIRECT").arg(host));
    return rules;
}

} // namespace ovra
