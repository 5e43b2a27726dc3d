#pragma once

#include <functional>
#include <memory>

#include <QList>
#include <QObject>

#include "platform/connectivity.h"

namespace ovra {

class GlobalState;

// Forwards the platform's network changes (the list of active connection kinds) to a reaction.
class ConnectivityManager : public QObject
{
public:
    using Reaction = std::function<void(const QList<ConnectivityKind> &kinds)>;

    ConnectivityManager(std::shared_ptr<Connectivity> source, Reaction reaction,
                        QObject *parent = nullptr);
    ~ConnectivityManager() override;

    // The root view's reaction: unless a VPN is active the core's connections are closed; then
    // the local address is read again and the IP check re-armed.
    static Reaction defaultReaction(GlobalState &state);

private:
    std::shared_ptr<Connectivity> m_source;
    Reaction m_reaction;
    QMetaObject::Connection m_connection;
};

} // namespace ovra
