/*
 * Checks how ClientUpdate reads and writes the update manifest stored in the test data file. A
 * good manifest keeps its platform keys in file order and writes back to the same JSON. One broken
 * field anywhere makes the whole read throw JsonTypeError. An empty platforms object reads as no
 * platforms. Each failure case starts from a fresh parse of the manifest and changes one spot
 * through a JSON pointer.
 */
#include <QTest>

#include "panel/client_update.h"
#include "support/test_support.h"

using namespace ovra;

namespace {

// Parses the file again on each call, so every test gets its own copy that it can change.
Json manifest()
{
    const QByteArray bytes = ovra::test::readData(QStringLiteral("panel/update_manifest.json"));
    return Json::parse(bytes.constData(), bytes.constData() + bytes.size());
}

// True only when the read throws JsonTypeError; any other exception escapes and fails the test.
bool readFails(const Json &json)
{
    try {
        ClientUpdate::fromJson(json);
        return false;
    } catch (const JsonTypeError &) {
        return true;
    }
}

} // namespace

// The update manifest keeps the platforms in their order and fails whole on one bad entry.
class TestClientUpdate : public QObject
{
    Q_OBJECT

private slots:
    void platformsKeepTheirOrder()
    {
        const ClientUpdate update = ClientUpdate::fromJson(manifest());
        // The file lists windows before macos, so this order shows the keys keep file order and
        // are not sorted.
        QCOMPARE(update.platforms.keys(), (QList<QString>{"windows", "macos"}));
        QVERIFY(update.windows());
        QCOMPARE(update.windows()->version, QStringLiteral("0.2.0"));
        QCOMPARE(update.windows()->buildNumber, 42);
        QCOMPARE(update.windows()->releaseNotes,
                 QStringLiteral("Faster start.\nFixes for the tray menu."));
        // Checks the round trip both ways: reading what was written gives an equal value, and the
        // written dump equals the file's dump, so no key is added, dropped or reordered.
        QCOMPARE(ClientUpdate::fromJson(update.toJson()), update);
        QCOMPARE(QString::fromStdString(update.toJson().dump()),
                 QString::fromStdString(manifest().dump()));
    }

    void oneBadEntryFailsTheManifest_data()
    {
        QTest::addColumn<QByteArray>("pointer");
        QTest::addColumn<QByteArray>("value"); // "-" removes the key
        QTest::newRow("macos without hash")
            << QByteArray("/platforms/macos/hash") << QByteArray("-");
        // A text holding digits is rejected, not converted.
        QTest::newRow("buildNumber a text")
            << QByteArray("/platforms/windows/buildNumber") << QByteArray("\"42\"");
        // 42.0 fails even though it is whole, so buildNumber must be a JSON integer.
        QTest::newRow("buildNumber a real")
            << QByteArray("/platforms/windows/buildNumber") << QByteArray("42.0");
        QTest::newRow("size a number") << QByteArray("/platforms/windows/size") << QByteArray("48");
        QTest::newRow("version null")
            << QByteArray("/platforms/macos/version") << QByteArray("null");
        QTest::newRow("entry not an object") << QByteArray("/platforms/macos") << QByteArray("[]");
        QTest::newRow("platforms a list") << QByteArray("/platforms") << QByteArray("[]");
        QTest::newRow("platforms missing") << QByteArray("/platforms") << QByteArray("-");
    }
    void oneBadEntryFailsTheManifest()
    {
        QFETCH(QByteArray, pointer);
        QFETCH(QByteArray, value);
        Json json = manifest();
        const Json::json_pointer at(pointer.toStdString());
        // "-" erases the pointer's last token from its parent; for example, /platforms/macos/hash
        // erases "hash" from /platforms/macos. Any other value is parsed as JSON and written at
        // the pointer.
        if (value == "-")
            json[at.parent_pointer()].erase(at.back());
        else
            json[at] = Json::parse(value.toStdString());
        QVERIFY(readFails(json));
    }

    void emptyPlatformsRead()
    {
        const ClientUpdate update = ClientUpdate::fromJson(Json::parse(R"({"platforms":{}})"));
        QVERIFY(update.platforms.empty());
        // windows() gives an empty result when the key is absent; it does not throw.
        QVERIFY(!update.windows());
    }
};

QTEST_GUILESS_MAIN(TestClientUpdate)
#include "tst_client_update.moc"
