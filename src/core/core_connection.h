#pragma once

#include <functional>

#include <QByteArray>
#include <QObject>
#include <QTcpSocket>

#include "core/line_splitter.h"

// One accepted connection from the core: frames what it reads into lines and writes whole
// request lines. Closing ends only the sending side, so answers still on their way are read
// until the core closes its end.

namespace ovra {

class CoreConnection : public QObject
{
public:
    struct Handlers
    {
        // A complete line, untrimmed, well-formed UTF-8; valid only during the call.
        std::function<void(QByteArrayView)> line;
        // A stream error (malformed UTF-8 included); reading goes on.
        std::function<void(const QString &)> error;
        // The core closed its end (or the connection broke): no more lines.
        std::function<void()> end;
    };

    // Takes ownership of the socket. Reading starts on the next turn of the event loop, so the
    // handlers can be set right after construction.
    // A line longer than `maxLineBytes` is a protocol fault: it is logged and the connection
    // dropped, which ends it like the core closing its end.
    explicit CoreConnection(QTcpSocket *socket, QObject *parent = nullptr,
                            qsizetype maxLineBytes = LineSplitter::kMaxLineBytes);

    void setHandlers(Handlers handlers) { m_handlers = std::move(handlers); }

    // Writes the line and a line feed; ignored once the sending side is closed.
    void writeLine(const QByteArray &line);
    // Ends the sending side once everything written has gone out.
    void closeSending();

    bool hasEnded() const { return m_ended; }
    QTcpSocket *socket() const { return m_socket; }

private:
    void read();
    void deliver(QByteArrayView line);
    void finish();
    void dropOverlong();
    void shutdownSending();

    QTcpSocket *m_socket;
    Handlers m_handlers;
    LineSplitter m_splitter;
    QByteArray m_readBuffer;
    bool m_sendingClosed = false;
    bool m_ended = false;
};

} // namespace ovra
