#pragma once

#include <QObject>
#include <QPointer>

#include <qcoro/qcorotask.h>

#include <optional>

#include <QString>

#include "common/debouncer.h"
#include "core/core_event_manager.h"
#include "core/core_params.h"
#include "model/dns.h"

namespace ovra {

class AppController;
class GlobalState;

// Takes the core's events into the application state: log lines and connections into their
// capped lists, delays and loaded providers with a later group refresh, and a crash, which
// marks a connected core disconnected and shuts the link down. Registered for as long as it
// lives. It also follows the stored settings: a change that needs a new setup applies the
// profile again, a change of the runtime settings updates the core, and the core log switch is
// sent at creation and on every change.
class CoreManager : public QObject, public CoreEventListener
{
    Q_OBJECT

public:
    CoreManager(GlobalState &state, AppController &controller, CoreEventManager &events,
                Debouncer &debouncer = ovra::debouncer(), QObject *parent = nullptr);
    ~CoreManager() override;

    void onLog(const Log &log) override;
    void onDelay(const Delay &delay) override;
    void onRequest(const TrackerInfo &connection) override;
    void onLoaded(const QString &providerName) override;
    void onCrash(const QString &message) override;

    QCoro::Task<> handleLoaded(QString providerName);
    QCoro::Task<> handleCrash(QString message);

    // The inputs whose change needs a new setup: the current profile id, the DNS settings while
    // the DNS override is on, and whether the system DNS is appended.
    struct NeedSetup
    {
        std::optional<QString> profileId;
        std::optional<Dns> dns;
        bool appendSystemDns = false;
        bool operator==(const NeedSetup &) const = default;
    };

private:
    void onStateChanged();
    NeedSetup needSetup() const;
    void sendLogSwitch();

    GlobalState &m_state;
    QPointer<AppController> m_controller;
    CoreEventManager &m_events;
    Debouncer &m_debouncer;
    NeedSetup m_needSetup;
    UpdateParams m_updateParams;
    bool m_openLogs = false;
};

} // namespace ovra
