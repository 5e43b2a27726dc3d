/*
 * Keeps the operating system's proxy in step with the derived proxy state. A listener on
 * proxyState hands each new state to updateProxy. updateProxy starts the plug-in's proxy on the
 * state's port and domain, or stops it, and logs any exception.
 */
#include "ui/shell/proxy_manager.h"

#include "app/global_state.h"
#include "common/app_log.h"
#include "common/exception_text.h"
#include "state/derived_notifiers.h"

namespace ovra {

ProxyManager::ProxyManager(const ViewModelContext &state, SystemProxyCalls plugin,
                           QObject *parent)
    : QObject(parent)
    , m_plugin(std::move(plugin))
{
    // The previous state is ignored, so every change re-applies the full state. `this` is passed
    // as the listener's owner.
    listen(
        state.derived.proxyState,
        [this](const std::optional<ProxyState> &, const ProxyState &next) { updateProxy(next); },
        true, this);
}

ProxyManager::~ProxyManager() = default;

void ProxyManager::updateProxy(const ProxyState &state)
{
    // An empty plug-in turns every update into a no-op.
    if (!m_plugin)
        return;
    // The answer is not looked at; a failure is not repeated, the next change calls again.
    try {
        if (state.isStart && state.systemProxy)
            m_plugin.startProxy(int(state.port), state.bassDomain);
        else
            m_plugin.stopProxy();
    } catch (...) {
        appLog(AppLogLevel::warning,
               QStringLiteral("system proxy: ") + exceptionText(std::current_exception()));
    }
}

} // namespace ovra
