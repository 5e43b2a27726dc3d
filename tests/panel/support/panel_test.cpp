/*
 * Support for the panel tests: the wait behind awaitTask, a port that nothing listens on, the
 * recording application bridge, and a settings store in a temporary directory.
 */
#include "panel/support/panel_test.h"

#include <QFile>
#include <QTcpServer>
#include <QTimer>

#include "common/async.h"

namespace ovra::test {

void detail::runUntil(const bool &done, QEventLoop &loop)
{
    // If the task has already finished, its quit came before exec and would not end the loop, so
    // the loop is not entered.
    if (done)
        return;
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    // After one minute the loop quits; awaitTask then finds no value and throws.
    limit.start(60000);
    loop.exec();
}

quint16 closedPort()
{
    QTcpServer server;
    // Port 0 lets the system pick a free port, which is read back before the server closes.
    server.listen(QHostAddress::LocalHost, 0);
    const quint16 port = server.serverPort();
    server.close();
    return port;
}

QCoro::Task<void> RecordingBridge::stopProxy()
{
    ++stopProxyCalls;
    if (stopMode == StopMode::fails)
        throw std::runtime_error("the core does not answer");
    // In never mode the stop waits on the future of m_stopReleased, which only the destructor
    // completes.
    if (stopMode == StopMode::never) {
        const Completer<bool> released = m_stopReleased;
        auto wait = released.future();
        co_await std::move(wait);
    }
}

RecordingBridge::~RecordingBridge()
{
    m_stopReleased.safeCompleter(true);
}

void RecordingBridge::signOut()
{
    ++signOutCalls;
    if (onSignOut)
        onSignOut();
}

QCoro::Task<bool> RecordingBridge::autoAddProfileFromURL()
{
    ++autoAddCalls;
    co_return autoAddResult;
}

QCoro::Task<bool> RecordingBridge::replaceProfileFromSubscription(UserSubscribe subscription)
{
    replaced << subscription;
    co_return true;
}

QCoro::Task<void> RecordingBridge::recordSyncedPlanId(qint64 planId)
{
    recordedPlanIds << planId;
    co_return;
}

TestStore::TestStore(const QByteArray &initialFile)
    : secrets(std::make_shared<InMemorySecretStore>())
{
    // The file is written before Preferences is built, so the store opens over it. A failed open
    // just leaves no file.
    if (!initialFile.isEmpty()) {
        QFile file(path());
        if (file.open(QIODevice::WriteOnly))
            file.write(initialFile);
    }
    preferences = std::make_unique<Preferences>(path(), secrets);
}

QString TestStore::path() const
{
    return dir.filePath(QStringLiteral("shared_preferences.json"));
}

QByteArray TestStore::fileBytes() const
{
    QFile file(path());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace ovra::test
