#pragma once

#include <QObject>
#include <QPointer>
#include <QTcpSocket>

#include "client_link.h"
#include "faults.h"
#include "handlers.h"

// Ties the link to the handlers and commits the answer faults of the plan: late, dropped and
// wrongly typed answers, and crashes.

namespace ovra::standin {

class CoreServer : public QObject
{
    Q_OBJECT

public:
    CoreServer(quint16 port, const FaultPlan &faults, QObject *parent = nullptr);

    // Connects to the client, unless told to connect late or never.
    void start();

signals:
    // The process should end with this exit code.
    void finished(int exitCode);

private:
    void onRequest(const QPointer<QTcpSocket> &connection, const Request &request);
    void deliver(const QPointer<QTcpSocket> &connection, const Request &request, Answer answer);
    [[noreturn]] void crash(const char *reason);

    FaultPlan m_faults;
    ClientLink m_link;
    CoreHandlers m_handlers;
    int m_requests = 0;
    bool m_secondOpened = false;
};

} // namespace ovra::standin
