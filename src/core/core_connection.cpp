#include "core/core_connection.h"

#include "common/app_log.h"

#ifdef Q_OS_WIN
#include <winsock2.h>
#else
#include <sys/socket.h>
#endif

namespace ovra {

CoreConnection::CoreConnection(QTcpSocket *socket, QObject *parent, qsizetype maxLineBytes)
    : QObject(parent)
    , m_socket(socket)
    , m_splitter(maxLineBytes)
{
    m_socket->setParent(this);
    m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    // Small blocks from the system rather than all that is waiting at once: releasing a large
    // block makes the allocator sweep its free lists, which costs more than the extra reads.
    m_socket->setReadBufferSize(16 * 1024);
    connect(m_socket, &QTcpSocket::readyRead, this, &CoreConnection::read);
    connect(m_socket, &QTcpSocket::disconnected, this, &CoreConnection::finish);
    connect(m_socket, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError e) {
        // The peer closing (or resetting) is the end of the stream, reported by `finish`.
        if (e == QAbstractSocket::RemoteHostClosedError || m_ended)
            return;
        if (m_handlers.error)
            m_handlers.error(m_socket->errorString());
    });
    // Bytes may have arrived (or the peer gone) before the signals were connected.
    QMetaObject::invokeMethod(this, &CoreConnection::read, Qt::QueuedConnection);
    if (m_socket->state() != QAbstractSocket::ConnectedState)
        QMetaObject::invokeMethod(this, &CoreConnection::finish, Qt::QueuedConnection);
}

void CoreConnection::writeLine(const QByteArray &line)
{
    if (m_sendingClosed || m_ended || m_socket->state() != QAbstractSocket::ConnectedState)
        return;
    QByteArray bytes;
    bytes.reserve(line.size() + 1);
    bytes.append(line);
    bytes.append('\n');
    m_socket->write(bytes);
}

void CoreConnection::closeSending()
{
    if (m_sendingClosed)
        return;
    m_sendingClosed = true;
    if (m_ended || m_socket->state() != QAbstractSocket::ConnectedState)
        return;
    m_socket->flush();
    if (m_socket->bytesToWrite() == 0) {
        shutdownSending();
        return;
    }
    connect(m_socket, &QTcpSocket::bytesWritten, this, [this] {
        if (m_socket->bytesToWrite() == 0)
            shutdownSending();
    });
}

void CoreConnection::shutdownSending()
{
    const qintptr fd = m_socket->socketDescriptor();
    if (fd == -1)
        return;
#ifdef Q_OS_WIN
    ::shutdown(static_cast<SOCKET>(fd), SD_SEND);
#else
    ::shutdown(static_cast<int>(fd), SHUT_WR);
#endif
}

void CoreConnection::read()
{
    if (m_ended)
        return;
    // One buffer for every read, for the same reason.
    constexpr qsizetype kReadSize = 16 * 1024;
    if (m_readBuffer.size() != kReadSize)
        m_readBuffer.resize(kReadSize);
    for (;;) {
        const qint64 n = m_socket->read(m_readBuffer.data(), kReadSize);
        if (n <= 0)
            return;
        m_splitter.feed(QByteArrayView(m_readBuffer.constData(), n),
                        [this](QByteArrayView line) { deliver(line); });
        if (m_splitter.overflowed()) {
            dropOverlong();
            return;
        }
        if (m_ended)
            return;
    }
}

void CoreConnection::dropOverlong()
{
    if (m_ended)
        return;
    appLog(AppLogLevel::error,
           QStringLiteral("A line from the core passed %1 bytes without a line break: dropping "
                          "the connection as a protocol fault")
               .arg(m_splitter.maxLineBytes()));
    // Ended first, so the disconnection the abort reports neither reads nor ends it again.
    m_ended = true;
    m_socket->abort();
    if (m_handlers.end)
        m_handlers.end();
}

void CoreConnection::deliver(QByteArrayView line)
{
    if (!isValidUtf8(line)) {
        if (m_handlers.error)
            m_handlers.error(QStringLiteral("invalid UTF-8 in a line from the core (%1 bytes)")
                                 .arg(line.size()));
        return;
    }
    if (m_handlers.line)
        m_handlers.line(line);
}

void CoreConnection::finish()
{
    if (m_ended)
        return;
    read();
    m_ended = true;
    m_splitter.finish([this](QByteArrayView line) { deliver(line); });
    if (m_handlers.end)
        m_handlers.end();
}

} // namespace ovra
