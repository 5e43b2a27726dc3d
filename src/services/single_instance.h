#pragma once

#include <memory>

#include <QObject>
#include <QString>
#include <QStringList>

#include "platform/single_instance_lock.h"

class QLocalServer;
class QLocalSocket;

namespace ovra {

// One running instance per home folder. The first start holds the lock file and listens on a
// local socket whose name is derived from the home folder; a later start cannot take the lock,
// hands its scheme links to the running instance over that socket and ends.
//
// Wire format, client to server: one link per line (UTF-8, "\n"); the server answers "ok\n" once
// the client has closed its side. Lines longer than kMaxLinkLength end the connection.
class SingleInstance : public QObject
{
    Q_OBJECT

public:
    static constexpr qsizetype kMaxLinkLength = 16 * 1024;

    // `lockFilePath` is <home>/Korvena.lock; the socket is keyed by `homeDir`.
    SingleInstance(QString homeDir, QString lockFilePath, QObject *parent = nullptr);
    ~SingleInstance() override;

    // The socket name for a home folder: inside $XDG_RUNTIME_DIR (user-only) when there is one,
    // else a name in the system's temporary folder.
    static QString serverName(const QString &homeDir);

    // Takes the lock; on success starts listening for links of later starts. False when another
    // instance holds the lock (or it cannot be taken at all).
    bool acquire();
    bool isPrimary() const;

    // From a second start: sends `links` to the running instance and waits (at most
    // kInstanceHandoverTimeout) for its answer. True when it took them; true at once when there
    // is nothing to send.
    bool handOver(const QStringList &links) const;

signals:
    // A link handed over by a later start, on the user-interface thread.
    void linkReceived(const QString &link);

private:
    void onConnection();
    void onReadable(QLocalSocket *socket);

    QString m_homeDir;
    SingleInstanceLock m_lock;
    QLocalServer *m_server = nullptr;
};

} // namespace ovra
