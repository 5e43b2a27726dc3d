#pragma once

#include <map>
#include <optional>

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include "common/debouncer.h"
#include "core/delay.h"
#include "core/external_provider.h"
#include "model/enums.h"
#include "model/record.h"

class QTimer;

namespace ovra {

class AppController;
class GlobalState;

// The controller's job for the proxies screen, the mode cards, the tray and the hot keys: the
// groups read from the core, the group and proxy chosen in the current profile, the mode,
// delays, providers and the switches the tray flips.
class GroupSelection : public QObject
{
public:
    // `owner`: the controller, for the profile store and the IP check it asks for.
    GroupSelection(GlobalState &state, Debouncer &debouncer, AppController &owner);

    QCoro::Task<> updateGroups();
    void updateGroupsDebounce();
    std::optional<QString> getCurrentGroupName() const;
    void updateCurrentGroupName(const QString &groupName);
    void updateCurrentSelectedMap(const QString &groupName, const QString &proxyName);
    void updateCurrentUnfoldSet(const OrderedSet<QString> &unfoldSet);
    // Sends the choice once the choices in that group have stopped for the debounce time;
    // choices in other groups have their own countdown, so each group's last choice is sent.
    void changeProxyDebounce(const QString &groupName, const QString &proxyName);
    QCoro::Task<> changeProxy(QString groupName, QString proxyName);
    void changeMode(Mode mode);
    void updateMode();
    // Stores the delay at once; the store's listeners hear of it once per event-loop turn.
    void setDelay(const Delay &delay);
    QString getRealTestUrl(const QString &url) const;
    int addSortNum();
    QCoro::Task<> updateProviders();
    void setProvider(const ExternalProvider &provider);
    void updateTun();
    void updateSystemProxy();
    void updateAutoLaunch();

private:
    QCoro::Task<> changeProxyAndRefresh(QString groupName, QString proxyName);

    GlobalState &m_state;
    Debouncer &m_debouncer;
    AppController &m_owner;
    // One countdown per group for the proxy changes.
    std::map<QString, QTimer *> m_changeProxyTimers;
    // A store notification for delays written in this event-loop turn is queued.
    bool m_delayNotifyPending = false;
};

} // namespace ovra
