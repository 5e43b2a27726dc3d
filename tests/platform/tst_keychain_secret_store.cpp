#include <QTest>

#include <qcoro/qcorotask.h>

#include "platform/keychain_secret_store.h"

using namespace ovra;

// No credential service runs on the build machines: the store must say so plainly and at once,
// never fall back to a plain-text file.
class TestKeychainSecretStore : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // A session bus here would mean a real credential service might answer.
        if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
            QSKIP("a session bus is present; this test covers machines without one");
    }

    void reportsMissingServiceOnEveryOperation()
    {
        KeychainSecretStore store(QStringLiteral("OvraTest"));
        const auto written =
            QCoro::waitFor(store.write(QStringLiteral("access_token"), QStringLiteral("t")));
        QVERIFY(written.isError());
        QVERIFY2(written.message.startsWith(kNoCredentialServiceText), qPrintable(written.message));

        const auto read = QCoro::waitFor(store.read(QStringLiteral("access_token")));
        QVERIFY(read.isError());
        QVERIFY(read.message.startsWith(kNoCredentialServiceText));

        const auto removed = QCoro::waitFor(store.remove(QStringLiteral("access_token")));
        QVERIFY(removed.isError());
    }
};

QTEST_GUILESS_MAIN(TestKeychainSecretStore)
#include "tst_keychain_secret_store.moc"
