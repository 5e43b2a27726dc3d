#pragma once

#include <memory>

#include <QObject>

#include "state/view_state.h"
#include "ui/shell/system_proxy_calls.h"
#include "viewmodel/view_model_context.h"

namespace ovra {

class GlobalState;

// Sets or clears the operating system's proxy from the proxy state: set while the proxy runs
// with the system proxy enabled, cleared otherwise. The first pass runs at creation, so a proxy
// an earlier run left set is cleared at launch.
class ProxyManager : public QObject
{
public:
    // `plugin`: the system-proxy plug-in (empty: nothing is done).
    ProxyManager(const ViewModelContext &state, SystemProxyCalls plugin, QObject *parent = nullptr);
    ~ProxyManager() override;

private:
    void updateProxy(const ProxyState &state);

    SystemProxyCalls m_plugin;
};

} // namespace ovra
