/*
 * Keeps one primary instance per home folder. acquire takes the file lock, then listens on a local
 * socket whose name is hashed from the home folder; later starts send their links there through
 * handOver. The server keeps each connection's partial bytes on the socket, emits linkReceived for
 * each complete line and answers "ok" to an empty line. The client writes its links and a closing
 * empty line, then waits for that answer.
 */
#include "services/single_instance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>

#include "common/timing.h"
#include "services/common_print.h"

namespace ovra {
namespace {

const char kBufferProperty[] = "ovraLinkBuffer";

} // namespace

SingleInstance::SingleInstance(QString homeDir, QString lockFilePath, QObject *parent)
    : QObject(parent)
    , m_homeDir(std::move(homeDir))
    , m_lock(std::move(lockFilePath))
{}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::serverName(const QString &homeDir)
{
    // The cleaned path's SHA-256, as hex cut to 16 characters, keys the name, so the same folder
    // written with a trailing slash maps to the same socket.
    const QByteArray key =
        QCryptographicHash::hash(QDir::cleanPath(homeDir).toUtf8(), QCryptographicHash::Sha256)
            .toHex()
            .left(16);
    const QString name = QStringLiteral("ovra-%1.sock").arg(QString::fromLatin1(key));
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir::isAbsolutePath(runtime) && QDir(runtime).exists())
        return QDir(runtime).filePath(name);
    return name;
}

bool SingleInstance::acquire()
{
    // A second acquire after success does nothing and reports true.
    if (m_server)
        return true;
    if (!m_lock.acquire())
        return false;
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    const QString name = serverName(m_homeDir);
    // Holding the lock, any socket left under the name belongs to a crashed run of ours.
    QLocalServer::removeServer(name);
    if (!m_server->listen(name)) {
        // Later starts then cannot hand over their links; this one still runs.
        commonPrint().log(
            QStringLiteral("single instance: cannot listen: %1").arg(m_server->errorString()),
            LogLevel::warning);
    }
    // Connected even when listen failed; acquire still reports true because the lock, not the
    // socket, decides which instance is primary.
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::onConnection);
    return true;
}

bool SingleInstance::isPrimary() const
{
    return m_lock.isHeld();
}

void SingleInstance::onConnection()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { onReadable(socket); });
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        onReadable(socket);
    }
}

void SingleInstance::onReadable(QLocalSocket *socket)
{
    // Bytes left from the previous read are kept as a property on the socket, so a link split
    // across two reads is joined here.
    QByteArray buffer = socket->property(kBufferProperty).toByteArray() + socket->readAll();
    qsizetype newline;
    while ((newline = buffer.indexOf('\n')) >= 0) {
        const QString link = QString::fromUtf8(buffer.left(newline)).trimmed();
        buffer.remove(0, newline + 1);
        if (link.isEmpty()) {
            // The client's end of the list: confirm it took them.
            socket->write("ok\n");
            socket->flush();
            continue;
        }
        emit linkReceived(link);
    }
    // Only the unfinished tail is checked: more than kMaxLinkLength bytes without a newline aborts
    // the connection.
    if (buffer.size() > kMaxLinkLength) {
        socket->abort();
        return;
    }
    socket->setProperty(kBufferProperty, buffer);
}

bool SingleInstance::handOver(const QStringList &links) const
{
    if (links.isEmpty())
        return true;
    const int timeout = timing::kInstanceHandoverTimeout.ms();
    QLocalSocket socket;
    socket.connectToServer(serverName(m_homeDir));
    if (!socket.waitForConnected(timeout))
        return false;
    QByteArray message;
    for (const QString &link : links) {
        const QByteArray line = link.toUtf8();
        // Links containing a newline or longer than the limit are skipped, because the server
        // would split or reject them.
        if (line.contains('\n') || line.size() > kMaxLinkLength)
            continue;
        message += line + '\n';
    }
    message += '\n';
    socket.write(message);
    if (!socket.waitForBytesWritten(timeout))
        return false;
    QByteArray answer;
    while (!answer.contains('\n')) {
        if (!socket.waitForReadyRead(timeout))
            return false;
        answer += socket.readAll();
    }
    return answer.startsWith("ok");
}

} // namespace ovra
