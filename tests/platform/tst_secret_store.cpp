/*
 * Tests the in-memory secret store and the helpers that move the DAV password between the settings
 * JSON and a secret store. Each store call returns a coroutine task, and QCoro::waitFor runs it to
 * the end. storeDavPassword saves the password or removes the stored one, and
 * withStoredDavPassword fills an empty password from the store. setFailure makes the store answer
 * with the given error, so the tests can check how each helper handles it.
 */
#include <QTest>

#include "model/config_props.h"
#include "platform/secret_store.h"
#include "platform/secret_store_dav.h"

using namespace ovra;

namespace {
DAV davWith(const QString &password)
{
    // Fixed uri and user, so the tests using it differ only in the password.
    DAV dav;
    dav.uri = "dav.example.com/remote.php";
    dav.user = "me";
    dav.password = password;
    return dav;
}
} // namespace

class TestSecretStore : public QObject
{
    Q_OBJECT

private slots:
    void readWriteRemove()
    {
        InMemorySecretStore store;
        // Reading a key that was never written succeeds with no data; it is not an error.
        QCOMPARE(QCoro::waitFor(store.read("k")), Result<QString>::success());
        QVERIFY(QCoro::waitFor(store.write("k", "v1")).isSuccess());
        // A second write replaces the first value, as the read of v2 below shows.
        QVERIFY(QCoro::waitFor(store.write("k", "v2")).isSuccess());
        QCOMPARE(QCoro::waitFor(store.read("k")), Result<QString>::success(QString("v2")));
        QVERIFY(QCoro::waitFor(store.remove("k")).isSuccess());
        // Removing a key that is already gone still succeeds.
        QVERIFY(QCoro::waitFor(store.remove("k")).isSuccess());
        QVERIFY(!QCoro::waitFor(store.read("k")).data);
    }

    void failuresAreResults()
    {
        InMemorySecretStore store;
        store.setFailure("locked");
        QCOMPARE(QCoro::waitFor(store.read("k")), Result<QString>::error("locked"));
        QCOMPARE(QCoro::waitFor(store.write("k", "v")), Result<bool>::error("locked"));
        // A failed write must leave nothing stored.
        QVERIFY(store.secrets().isEmpty());
    }

    // An older settings file holds the password in the clear: it reads, the next save moves it
    // into the store, and the JSON written never holds it.
    void davPasswordMovesOutOfTheSettingsFile()
    {
        InMemorySecretStore store;
        const DAV read = DAV::fromJson(Json::parse(
            R"({"uri":"dav.example.com/remote.php","user":"me","password":"s3cret"})"));
        QCOMPARE(read.password, QString("s3cret"));
        // Without a fileName in the JSON, the default backup.zip is used.
        QCOMPARE(read.fileName, QString("backup.zip"));

        QVERIFY(QCoro::waitFor(storeDavPassword(store, read)).isSuccess());
        QCOMPARE(store.secrets().value(kDavPasswordKey), QString("s3cret"));
        // Neither the JSON object, its dumped text nor toString may contain the password.
        QVERIFY(!read.toJson().contains("password"));
        QVERIFY(!QString::fromStdString(read.toJson().dump()).contains("s3cret"));
        QVERIFY(!read.toString().contains("s3cret"));

        // Read back from the new file: the password comes from the store.
        const DAV reread = DAV::fromJson(read.toJson());
        // The JSON round trip loses the password, so the filled copy must equal the original only
        // because of the store.
        QVERIFY(reread.password.isEmpty());
        const auto filled = QCoro::waitFor(withStoredDavPassword(store, reread));
        QVERIFY(filled);
        QCOMPARE(*filled, read);
    }

    void passwordInTheFileWinsOverTheStore()
    {
        InMemorySecretStore store;
        QCoro::waitFor(store.write(kDavPasswordKey, "old"));
        // The DAV already has the password new, so the stored old is not used.
        const auto filled = QCoro::waitFor(withStoredDavPassword(store, davWith("new")));
        QCOMPARE(filled->password, QString("new"));
    }

    void noSettingsOrNoPasswordRemovesTheSecret_data()
    {
        QTest::addColumn<bool>("hasDav");
        QTest::newRow("no settings") << false;
        QTest::newRow("empty password") << true;
    }

    void noSettingsOrNoPasswordRemovesTheSecret()
    {
        QFETCH(bool, hasDav);
        InMemorySecretStore store;
        QCoro::waitFor(store.write(kDavPasswordKey, "old"));
        // A missing DAV and a DAV with an empty password must both remove the stored secret.
        const std::optional<DAV> dav = hasDav ? std::optional(davWith("")) : std::nullopt;
        QVERIFY(QCoro::waitFor(storeDavPassword(store, dav)).isSuccess());
        QVERIFY(!store.secrets().contains(kDavPasswordKey));
    }

    void failingStoreLeavesThePasswordEmpty()
    {
        InMemorySecretStore store;
        QCoro::waitFor(store.write(kDavPasswordKey, "pw"));
        store.setFailure("no keyring");
        // When the store fails, a DAV still comes back, only with an empty password.
        const auto filled = QCoro::waitFor(withStoredDavPassword(store, davWith("")));
        QVERIFY(filled && filled->password.isEmpty());
        // Without a DAV there is nothing to fill, so the result is empty.
        QVERIFY(!QCoro::waitFor(withStoredDavPassword(store, std::nullopt)));
        // Saving, unlike filling, passes the store's error on to the caller.
        QCOMPARE(QCoro::waitFor(storeDavPassword(store, davWith("x"))),
                 Result<bool>::error("no keyring"));
    }
};

QTEST_GUILESS_MAIN(TestSecretStore)
#include "tst_secret_store.moc"
