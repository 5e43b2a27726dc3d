#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <memory>

#include "core/core_connection.h"
#include "core/support/scripted_core.h"

using namespace ovra;
using ovra::test::LogCapture;

// The framing of an accepted connection against a real loopback socket.
class TestCoreConnection : public QObject
{
    Q_OBJECT

private slots:
    // A core that never ends a line must not make the buffer grow without bound: past the cap
    // the connection is a protocol fault, logged and dropped, ending like a closed link.
    void overlongLineDropsTheConnection()
    {
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost));
        QTcpSocket core;
        core.connectToHost(QHostAddress::LocalHost, server.serverPort());
        QVERIFY(server.waitForNewConnection(10000));
        QVERIFY(core.waitForConnected(10000));

        LogCapture log;
        QList<QByteArray> lines;
        int ends = 0;
        int errors = 0;
        auto connection =
            std::make_unique<CoreConnection>(server.nextPendingConnection(), nullptr, 64);
        connection->setHandlers({
            [&](QByteArrayView line) { lines << line.toByteArray(); },
            [&](const QString &) { ++errors; },
            [&] { ++ends; },
        });

        core.write("{\"id\":\"1\"}\n");
        QTRY_COMPARE_WITH_TIMEOUT(lines.size(), 1, 10000);
        // Several reads' worth, so the cap is passed while gathering the line.
        for (int i = 0; i < 10; ++i)
            core.write(QByteArray(20, 'x'));
        QTRY_COMPARE_WITH_TIMEOUT(ends, 1, 10000);
        QVERIFY(connection->hasEnded());
        QCOMPARE(lines, QList<QByteArray>{"{\"id\":\"1\"}"});
        QCOMPARE(errors, 0);
        QCOMPARE(log.count(QStringLiteral("passed 64 bytes without a line break")), 1);
        QTRY_COMPARE_WITH_TIMEOUT(core.state(), QAbstractSocket::UnconnectedState, 10000);

        // Nothing later is read, and the end is not reported twice.
        connection->writeLine("{}");
        QTest::qWait(50);
        QCOMPARE(ends, 1);
        QCOMPARE(lines.size(), 1);
    }

    void linesUpToTheCapArrive()
    {
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost));
        QTcpSocket core;
        core.connectToHost(QHostAddress::LocalHost, server.serverPort());
        QVERIFY(server.waitForNewConnection(10000));
        QVERIFY(core.waitForConnected(10000));

        QList<QByteArray> lines;
        int ends = 0;
        CoreConnection connection(server.nextPendingConnection(), nullptr, 64);
        connection.setHandlers({
            [&](QByteArrayView line) { lines << line.toByteArray(); },
            [&](const QString &) {},
            [&] { ++ends; },
        });
        const QByteArray full(64, 'y');
        core.write(full.left(30));
        core.flush();
        QTest::qWait(20);
        core.write(full.mid(30) + "\n");
        core.disconnectFromHost();
        QTRY_COMPARE_WITH_TIMEOUT(ends, 1, 10000);
        QCOMPARE(lines, QList<QByteArray>{full});
    }
};

QTEST_GUILESS_MAIN(TestCoreConnection)
#include "tst_core_connection.moc"
