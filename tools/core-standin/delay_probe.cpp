/*
 * Measures TCP connect time for the delay tests. Unless any host may be dialled, it first checks
 * that the host is loopback. Each probe owns a socket and a timer that race to report once.
 */
#include "delay_probe.h"

#include <algorithm>
#include <memory>

#include <QElapsedTimer>
#include <QHostAddress>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

namespace ovra::standin {

bool isLoopbackHost(const QString &host)
{
    QString h = host.trimmed().toLower();
    // Bracketed IPv6 such as "[::1]" is unwrapped before it is parsed.
    if (h.startsWith('[') && h.endsWith(']'))
        h = h.mid(1, h.size() - 2);
    if (h == "localhost" || h.endsWith(".localhost"))
        return true;
    const QHostAddress address(h);
    return !address.isNull() && address.isLoopback();
}

void probeDelay(const QString &host, int port, Millis limit, bool dialAny, QObject *context,
                std::function<void(int)> done)
{
    if (host.isEmpty() || port <= 0 || port > 65535 || (!dialAny && !isLoopbackHost(host))) {
        // Even a rejected probe reports through the event loop, so done is never called before
        // probeDelay returns.
        QTimer::singleShot(0, context, [done] { done(-1); });
        return;
    }
    auto *socket = new QTcpSocket(context);
    auto *timer = new QTimer(socket);
    auto clock = std::make_shared<QElapsedTimer>();
    auto finished = std::make_shared<bool>(false);
    // The shared flag lets only the first of connect, error and timeout report; the socket, with
    // its child timer, is then deleted.
    auto finish = [socket, finished, done](int value) {
        if (*finished)
            return;
        *finished = true;
        socket->abort();
        socket->deleteLater();
        done(value);
    };
    QObject::connect(socket, &QTcpSocket::connected, socket, [clock, finish] {
        finish(static_cast<int>(std::max<qint64>(1, clock->elapsed())));
    });
    QObject::connect(socket, &QTcpSocket::errorOccurred, socket,
                     [finish](QAbstractSocket::SocketError) { finish(-1); });
    QObject::connect(timer, &QTimer::timeout, socket, [finish] { finish(-1); });
    timer->setSingleShot(true);
    timer->start(limit);
    clock->start();
    socket->connectToHost(host, static_cast<quint16>(port));
}

} // namespace ovra::standin
