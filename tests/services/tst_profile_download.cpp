/*
 * Runs ProfileExtension against a local StubServer to check profile downloads: the label taken
 * from Content-Disposition, subscription-userinfo parsing, refusal of repeated headers, validator
 * rejection keeping the old file, HTTP failures and time-outs writing nothing, URL scheme and id
 * checks, and the checkAndUpdate and getFile helpers. Each test sets the server's next reply,
 * builds a profile pointing at it and inspects the file at the profile's path. FakeValidator
 * records every buffer it is given and rejects any containing "invalid", so tests can tell whether
 * validation ran. init deletes the profiles directory before each test.
 */
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "common/timing.h"
#include "services/app_path.h"
#include "services/http_client.h"
#include "services/profile_extension.h"
#include "services/request.h"
#include "support/await_task.h"
#include "services/support/stub_server.h"
#include "support/test_support.h"

using namespace ovra;
using test::awaitTask;

namespace {

// Stands in for the core's check: a configuration holding "invalid" is rejected.
class FakeValidator : public ProfileValidator
{
public:
    // An empty string accepts the bytes; any other text is the rejection message, which update
    // passes on as its failure.
    QCoro::Task<QString> validateConfigFormBytes(QByteArray bytes) override
    {
        checked << bytes;
        co_return bytes.contains("invalid") ? QStringLiteral("yaml: line 1: proxies must be a list")
                                            : QString();
    }
    QList<QByteArray> checked;
};

// A small profile without "invalid", so FakeValidator accepts it; tests compare stored files to
// these exact bytes.
const QByteArray kProfile = "proxies: []\nproxy-groups: []\nrules: []\n";

} // namespace

class TestProfileDownload : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_home;
    std::shared_ptr<AppPath> m_paths;
    FakeValidator m_validator;
    StubServer m_server;

    // A new extension each time, over the shared validator, the request object and the paths.
    ProfileExtension extension() { return ProfileExtension(m_validator, request(), *m_paths); }
    // The fixed id gives each profile a known file path for stored() to check.
    Profile profileFor(const QString &path)
    {
        Profile profile = Profile::normal(m_server.url(path).toString());
        profile.id = QStringLiteral("1700000000000");
        return profile;
    }
    // Gives "<missing>" when the file cannot be opened, so a missing file differs from an empty
    // one.
    QByteArray stored(const Profile &profile) const
    {
        QFile file(m_paths->getProfilePath(profile.id));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
    // Gives the what() text of any std::exception from the update, or a marker when it succeeds.
    QString failureOf(QCoro::Task<Profile> task)
    {
        try {
            awaitTask(std::move(task));
        } catch (const std::exception &error) {
            return QString::fromUtf8(error.what());
        }
        return QStringLiteral("<no failure>");
    }

private slots:
    // The same directory serves for both AppPath arguments, and a fixed user agent lets label()
    // check the header the server received.
    void initTestCase()
    {
        m_paths = std::make_shared<AppPath>(m_home.path(), m_home.path());
        request().setUserAgentSource(
            [] { return QStringLiteral("Ovra/v1.2.3+45 Platform/windows"); });
    }
    // Deleting the profiles directory makes stored() start from "<missing>" in every test.
    void init()
    {
        QDir(m_home.filePath(QStringLiteral("profiles"))).removeRecursively();
        m_validator.checked.clear();
    }

    // The encoded filename* wins over plain filename, and its UTF-8 percent bytes give "bé.yaml";
    // with no header the label becomes the id, and a label already set is kept.
    void label_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QByteArray>("disposition");
        QTest::addColumn<QString>("expected");
        QTest::newRow("file name from the header")
            << QString() << QByteArray("attachment; filename=\"My Nodes.yaml\"") << "My Nodes.yaml";
        QTest::newRow("encoded file name wins")
            << QString() << QByteArray("attachment; filename*=UTF-8''b%C3%A9.yaml; filename=x.yaml")
            << QString::fromUtf8("bé.yaml");
        QTest::newRow("no header gives the id") << QString() << QByteArray() << "1700000000000";
        QTest::newRow("own label kept")
            << "Mine" << QByteArray("attachment; filename=a.yaml") << "Mine";
    }
    void label()
    {
        QFETCH(QString, label);
        QFETCH(QByteArray, disposition);
        QFETCH(QString, expected);
        // The fourth field of Reply is false here; downloadTimesOut sets it to true with an empty
        // body to get a time-out.
        StubServer::Reply reply{200, kProfile, {}, false};
        if (!disposition.isEmpty())
            reply.headers.push_back({"Content-Disposition", disposition});
        m_server.reply(reply);
        Profile profile = profileFor(QStringLiteral("/sub"));
        if (!label.isEmpty())
            profile.label = label;
        const Profile updated = awaitTask(extension().update(profile));
        QCOMPARE(*updated.label, expected);
        QCOMPARE(stored(updated), kProfile);
        QVERIFY(updated.lastUpdateDate.has_value());
        QCOMPARE(updated.url, profile.url);
        // The request that reached the server carried the user agent set in initTestCase.
        QCOMPARE(m_server.seen().constLast().userAgent,
                 QByteArray("Ovra/v1.2.3+45 Platform/windows"));
    }

    // "upload=1; download=2; total=3; expire=4" gives total 3 and expire 4; without the header,
    // subscriptionInfo is still set but holds zeros.
    void subscriptionInfo_data()
    {
        QTest::addColumn<QByteArray>("header");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<qint64>("expire");
        QTest::newRow("all four values")
            << QByteArray("upload=1; download=2; total=3; expire=4") << qint64(3) << qint64(4);
        QTest::newRow("absent header gives zeros") << QByteArray() << qint64(0) << qint64(0);
    }
    void subscriptionInfo()
    {
        QFETCH(QByteArray, header);
        QFETCH(qint64, total);
        QFETCH(qint64, expire);
        StubServer::Reply reply{200, kProfile, {}, false};
        if (!header.isEmpty())
            reply.headers.push_back({"subscription-userinfo", header});
        m_server.reply(reply);
        const Profile updated = awaitTask(extension().update(profileFor(QStringLiteral("/sub"))));
        QVERIFY(updated.subscriptionInfo.has_value());
        QCOMPARE(qint64(updated.subscriptionInfo->total), total);
        QCOMPARE(qint64(updated.subscriptionInfo->expire), expire);
    }

    void repeatedHeaderIsRejected_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QByteArray>("first");
        QTest::addColumn<QByteArray>("second");
        QTest::newRow("content-disposition twice")
            << QByteArray("Content-Disposition") << QByteArray("attachment; filename=a.yaml")
            << QByteArray("attachment; filename=b.yaml");
        QTest::newRow("subscription-userinfo twice")
            << QByteArray("subscription-userinfo") << QByteArray("upload=1; total=10")
            << QByteArray("upload=2; total=20");
    }
    // Two copies of the same header make the update fail before validation or any write, and the
    // error names the header in lower case.
    void repeatedHeaderIsRejected()
    {
        QFETCH(QByteArray, name);
        QFETCH(QByteArray, first);
        QFETCH(QByteArray, second);
        m_server.reply({200, kProfile, {{name, first}, {name, second}}, false});
        const Profile profile = profileFor(QStringLiteral("/sub"));
        const QString failure = failureOf(extension().update(profile));
        QVERIFY2(failure.contains(QString::fromLatin1(name.toLower())), qPrintable(failure));
        QCOMPARE(stored(profile), QByteArray("<missing>"));
        QVERIFY(m_validator.checked.isEmpty());
    }

    // The comma sits inside quotes, so it must not split the header; the label stays "a, b.yaml".
    void commaInsideAQuotedFileNameIsOneHeader()
    {
        m_server.reply({200,
                        kProfile,
                        {{"Content-Disposition", "attachment; filename=\"a, b.yaml\""}},
                        false});
        const Profile updated = awaitTask(extension().update(profileFor(QStringLiteral("/sub"))));
        QCOMPARE(*updated.label, QStringLiteral("a, b.yaml"));
    }

    // The first update stores kProfile; the second body contains "invalid", so the validator's
    // text becomes the failure and the file still holds the first bytes.
    void rejectedProfileLeavesTheOldFile()
    {
        m_server.reply({200, kProfile, {}, false});
        const Profile profile = profileFor(QStringLiteral("/sub"));
        awaitTask(extension().update(profile));
        m_server.reply({200, "invalid: [", {}, false});
        QCOMPARE(failureOf(extension().update(profile)),
                 QStringLiteral("yaml: line 1: proxies must be a list"));
        QCOMPARE(stored(profile), kProfile);
    }

    void failedDownloadWritesNothing_data()
    {
        QTest::addColumn<int>("status");
        QTest::newRow("not found") << 404;
        QTest::newRow("server error") << 500;
    }
    // The failure text includes the status code, and no file is written.
    void failedDownloadWritesNothing()
    {
        QFETCH(int, status);
        m_server.reply({status, "nope", {}, false});
        const Profile profile = profileFor(QStringLiteral("/sub"));
        const QString failure = failureOf(extension().update(profile));
        QVERIFY2(failure.contains(QString::number(status)), qPrintable(failure));
        QCOMPARE(stored(profile), QByteArray("<missing>"));
    }

    void downloadTimesOut()
    {
        // Scale 0.001 turns the 120 s limit into 120 ms; the error text must not contain the URL's
        // token query value.
        test::ScopedTimeScale fast(0.001); // 120 s → 120 ms
        m_server.reply({200, {}, {}, true});
        Profile profile = profileFor(QStringLiteral("/slow?token=secret"));
        try {
            awaitTask(extension().update(profile));
            QFAIL("no time-out");
        } catch (const HttpError &error) {
            QCOMPARE(error.kind(), HttpError::Kind::timeout);
            QVERIFY(!QString::fromUtf8(error.what()).contains(QLatin1String("secret")));
        }
        QCOMPARE(stored(profile), QByteArray("<missing>"));
    }

    // A local file URL is refused with the badUrl kind instead of being read.
    void onlyHttpAndHttpsAreFetched()
    {
        Profile profile = profileFor(QStringLiteral("/sub"));
        profile.url = QUrl::fromLocalFile(m_home.filePath(QStringLiteral("x.yaml"))).toString();
        try {
            awaitTask(extension().update(profile));
            QFAIL("fetched a file URL");
        } catch (const HttpError &error) {
            QCOMPARE(error.kind(), HttpError::Kind::badUrl);
        }
    }

    // An id made of parent-directory steps must fail before validation, and no file may appear
    // outside the profiles directory.
    void unsafeIdIsRefusedBeforeAnyWrite()
    {
        m_server.reply({200, kProfile, {}, false});
        Profile profile = profileFor(QStringLiteral("/sub"));
        profile.id = QStringLiteral("../../escape");
        QVERIFY(failureOf(extension().update(profile)) != QStringLiteral("<no failure>"));
        QVERIFY(!QFile::exists(m_home.filePath(QStringLiteral("escape.yaml"))));
        QVERIFY(m_validator.checked.isEmpty());
    }

    // checkAndUpdate downloads only when the file is missing and a URL is set; the count of
    // requests the server saw shows whether a download happened.
    void checkAndUpdate()
    {
        m_server.reply({200, kProfile, {}, false});
        Profile profile = profileFor(QStringLiteral("/sub"));
        const int before = m_server.seen().size();
        // Missing file with a URL: downloaded.
        awaitTask(extension().checkAndUpdate(profile));
        QCOMPARE(m_server.seen().size(), before + 1);
        QCOMPARE(stored(profile), kProfile);
        // File present: nothing, even with a URL.
        awaitTask(extension().checkAndUpdate(profile));
        QCOMPARE(m_server.seen().size(), before + 1);
        // No URL and no file: nothing.
        Profile local = profile;
        local.id = QStringLiteral("1700000000001");
        local.url.clear();
        awaitTask(extension().checkAndUpdate(local));
        // With no URL and no file, nothing is downloaded and check still reports false.
        QVERIFY(!extension().check(local));
    }

    // getFile creates an empty file at the profile's path, after which check reports true.
    void getFileCreatesAnEmptyFile()
    {
        Profile profile = profileFor(QStringLiteral("/sub"));
        const QString path = extension().getFile(profile);
        QVERIFY(QFile::exists(path));
        QCOMPARE(QFileInfo(path).size(), qint64(0));
        QVERIFY(extension().check(profile));
    }
};

QTEST_GUILESS_MAIN(TestProfileDownload)
#include "tst_profile_download.moc"
