#pragma once

#include <QObject>
#include <QPointer>

#include <qcoro/qcorotask.h>

#include <optional>

#include <QString>

#include "common/debouncer.h"
#include "core/core_event_manager.h"

namespace ovra {

class AppController;
class DerivedNotifiers;
class GlobalState;
class SettingNotifiers;

// Takes the core's events into the application state: log lines and connections into their
// capped lists, delays and loaded providers with a later group refresh, and a crash, which
// marks a connected core disconnected and shuts the link down. Registered for as long as it
// lives. It also follows three derived values of the settings: a change that needs a new setup
// applies the profile again, a change of the runtime parameters updates the core, and the core
// log switch is sent at creation and on every change.
class CoreManager : public QObject, public CoreEventListener
{
    Q_OBJECT

public:
    CoreManager(GlobalState &state, AppController &controller, CoreEventManager &events,
                DerivedNotifiers &derived, SettingNotifiers &settings,
                Debouncer &debouncer = ovra::debouncer(), QObject *parent = nullptr);
    ~CoreManager() override;

    void onLog(const Log &log) override;
    void onDelay(const Delay &delay) override;
    void onRequest(const TrackerInfo &connection) override;
    void onLoaded(const QString &providerName) override;
    void onCrash(const QString &message) override;

    QCoro::Task<> handleLoaded(QString providerName);
    QCoro::Task<> handleCrash(QString message);

private:
    void onAppSettingChanged();
    void sendLogSwitch();

    GlobalState &m_state;
    QPointer<AppController> m_controller;
    CoreEventManager &m_events;
    Debouncer &m_debouncer;
    SettingNotifiers &m_settings;
    bool m_openLogs = false;
};

} // namespace ovra
