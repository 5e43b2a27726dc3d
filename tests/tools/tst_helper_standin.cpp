/*
 * Runs the helper executable as a child process and talks to it over HTTP on loopback, checking
 * what its ping, start and stop endpoints answer. Each test function gets a fresh QProcess from
 * init(), and cleanup() ends it, so no helper outlives a data row. startHelper() must run before
 * any request(), because it reads the port the helper prints on its first line into m_port. To
 * test start and stop, startCore() opens a QTcpServer for the core to connect back to, and the
 * tests watch that link to see whether a stop really reached the core.
 */
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include "support/core_peer.h"
#include "support/test_support.h"

using ovra::test::kWaitMs;

namespace {

// The exact body /ping must return when OVRA_HELPER_PING is not set; it is compared byte for byte.
constexpr char kDefaultPing[] = "a83ab743ae7d0d5e4ed18fb39ae8a394a36e26e7af329983fdf8b086e5c7d5cf";

// status stays 0 when the reply carries no HTTP status, as after a timeout or a refused
// connection, so every status comparison then fails.
struct Reply
{
    int status = 0;
    QByteArray body;
};

} // namespace

class TestHelperStandin : public QObject
{
    Q_OBJECT

private slots:
    // Runs before every test function and every data row, so each row starts with a new process
    // object.
    void init();
    // Asks the helper to terminate, and kills it if it has not finished within kWaitMs, so a stuck
    // helper cannot hold its port into the next row.
    void cleanup();

    void pingAnswersTheFixedValue_data();
    void pingAnswersTheFixedValue();
    void startsAndStopsTheCore();
    void refusesAnythingButTheCore_data();
    void refusesAnythingButTheCore();
    void refusesRequestsAPageCanSend_data();
    void refusesRequestsAPageCanSend();

private:
    using Headers = QList<QPair<QByteArray, QByteArray>>;
    // Must succeed before request() is used, since it sets m_port; it returns false on a failed
    // start, on no first line, or on a line without a usable port.
    bool startHelper(const QMap<QString, QString> &environment = {});
    QTcpSocket *startCore(QTcpServer &client, QByteArray &body);
    Reply request(const QByteArray &verb, const QString &path, const QByteArray &body = {},
                  const Headers &headers = {{"Content-Type", "application/json"}});

    std::unique_ptr<QProcess> m_helper;
    // Stays 0 until startHelper() parses the helper's port, so a request sent before that goes to
    // port 0 and fails.
    quint16 m_port = 0;
    QNetworkAccessManager m_network;
};

void TestHelperStandin::init()
{
    // Without this, a system proxy could take the requests meant for 127.0.0.1.
    m_network.setProxy(QNetworkProxy::NoProxy);
    m_helper = std::make_unique<QProcess>();
}

void TestHelperStandin::cleanup()
{
    if (m_helper->state() != QProcess::NotRunning) {
        m_helper->terminate();
        if (!m_helper->waitForFinished(kWaitMs))
            m_helper->kill();
    }
    m_helper.reset();
}

bool TestHelperStandin::startHelper(const QMap<QString, QString> &environment)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Port 0 lets the system choose a free port, which the helper then reports.
    env.insert("OVRA_HELPER_PORT", "0");
    env.insert("OVRA_HELPER_WATCH_PARENT", "1");
    env.insert("OVRA_TIME_SCALE", "0.01");
    // The caller's entries are inserted last, so they override both the defaults above and any
    // system variable with the same key.
    for (auto it = environment.begin(); it != environment.end(); ++it)
        env.insert(it.key(), it.value());
    m_helper->setProcessEnvironment(env);
    // Only stderr is forwarded to the test's output; stdout stays readable for the port line.
    m_helper->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_helper->start(ovra::test::binDir() + "/KorvenaHelperService", {});
    if (!m_helper->waitForStarted(kWaitMs))
        return false;
    // The helper tells the port the system gave it on its first line.
    if (!QTest::qWaitFor([this] { return m_helper->canReadLine(); }, kWaitMs))
        return false;
    const QByteArray line = m_helper->readLine().trimmed();
    m_port = static_cast<quint16>(line.mid(line.lastIndexOf(':') + 1).toUInt());
    // Both the expected prefix and a non-zero port are required.
    return line.startsWith("listening on 127.0.0.1:") && m_port != 0;
}

// Has the helper start the core beside it, connecting back to `client`; gives the core's end of
// the link (none when anything failed) and the start request's body.
QTcpSocket *TestHelperStandin::startCore(QTcpServer &client, QByteArray &body)
{
    // Port 0 again lets the system pick; serverPort() below reports the result.
    if (!client.listen(QHostAddress::LocalHost, 0))
        return nullptr;
    // The spy exists before /start is sent, so a connection that arrives during the request is
    // still counted.
    QSignalSpy connected(&client, &QTcpServer::newConnection);
    // The core's port goes in "arg" as a string, e.g. {"path": "<bin>/KorvenaCore", "arg":
    // "41234"}; callers reuse this body to send a valid start.
    body = QStringLiteral(R"({"path": "%1", "arg": "%2"})")
               .arg(ovra::test::binDir() + "/KorvenaCore")
               .arg(client.serverPort())
               .toUtf8();
    const Reply started = request("POST", "/start", body);
    // A successful start answers 200 with an empty body, whereas refusals carry a reason in the
    // body.
    if (started.status != 200 || !started.body.isEmpty())
        return nullptr;
    // The core may connect while the reply to /start is still on its way.
    if (connected.count() == 0 && !connected.wait(kWaitMs))
        return nullptr;
    // The socket is created as a child of the QTcpServer, so it lives only as long as `client`
    // does.
    return client.nextPendingConnection();
}

Reply TestHelperStandin::request(const QByteArray &verb, const QString &path,
                                 const QByteArray &body, const Headers &headers)
{
    QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path)));
    // Headers are set raw and exactly as given; passing an empty list sends no Content-Type at
    // all.
    for (const auto &[name, value] : headers)
        request.setRawHeader(name, value);
    // sendCustomRequest takes the verb as given, so GET and POST both go through this one path.
    QNetworkReply *reply = m_network.sendCustomRequest(request, verb, body);
    QSignalSpy finished(reply, &QNetworkReply::finished);
    // The wait's result is ignored; after a timeout the status reads 0, so the caller's comparison
    // is what fails.
    finished.wait(kWaitMs);
    Reply out{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll()};
    reply->deleteLater();
    return out;
}

void TestHelperStandin::pingAnswersTheFixedValue_data()
{
    QTest::addColumn<QString>("configured");
    QTest::addColumn<QByteArray>("expected");
    // An empty value means the variable is not set, so the helper's built-in value is checked.
    QTest::newRow("default") << QString() << QByteArray(kDefaultPing);
    QTest::newRow("from the environment") << QString(64, 'b') << QByteArray(64, 'b');
}

void TestHelperStandin::pingAnswersTheFixedValue()
{
    QFETCH(QString, configured);
    QFETCH(QByteArray, expected);
    QMap<QString, QString> env;
    // The empty row leaves the variable out rather than setting it to an empty string.
    if (!configured.isEmpty())
        env.insert("OVRA_HELPER_PING", configured);
    QVERIFY(startHelper(env));

    const Reply ping = request("GET", "/ping");
    QCOMPARE(ping.status, 200);
    QCOMPARE(ping.body, expected);
    // Any unknown path must answer 404.
    QCOMPARE(request("GET", "/nothing").status, 404);
}

void TestHelperStandin::startsAndStopsTheCore()
{
    QVERIFY(startHelper());
    // Stands in for the client: the core connects back to this port.
    QTcpServer client;
    QByteArray body;
    QTcpSocket *core = startCore(client, body);
    QVERIFY(core);

    // The core it started speaks the protocol.
    core->write(R"({"method":"getIsInit","data":null,"id":"getIsInit#1"})"
                "\n");
    QVERIFY(QTest::qWaitFor([&] { return core->canReadLine(); }, kWaitMs));
    QVERIFY(core->readLine().contains(R"("id":"getIsInit#1")"));

    // Made before /stop is sent, so a disconnect that happens while the request is in flight is
    // counted.
    QSignalSpy closed(core, &QTcpSocket::disconnected);
    const Reply stopped = request("POST", "/stop");
    QCOMPARE(stopped.status, 200);
    QCOMPARE(stopped.body, QByteArray());
    // count() covers a close that came before the wait started; wait() covers one that comes
    // later.
    QVERIFY(closed.count() > 0 || closed.wait(kWaitMs));
    // Stopping with no core running is fine too.
    QCOMPARE(request("POST", "/stop").status, 200);
}

void TestHelperStandin::refusesAnythingButTheCore_data()
{
    QTest::addColumn<QString>("path"); // "<bin>" is the folder of the stand-ins
    QTest::addColumn<QString>("arg");
    QTest::addColumn<int>("status");

    QTest::newRow("another program") << "/bin/sh"
                                     << "1234" << 403;
    QTest::newRow("the helper itself") << "<bin>/KorvenaHelperService"
                                       << "1234" << 403;
    QTest::newRow("a core in another folder") << "<copy>/KorvenaCore"
                                              << "1234" << 403;
    QTest::newRow("relative path") << "KorvenaCore"
                                   << "1234" << 403;
    // The argument must be a port number alone; trailing text makes it invalid.
    QTest::newRow("argument not a port") << "<bin>/KorvenaCore"
                                         << "1234 --x" << 403;
    // 70000 is above the largest TCP port, 65535.
    QTest::newRow("port out of range") << "<bin>/KorvenaCore"
                                       << "70000" << 403;
    // An empty path selects the malformed body below, so this row tests parsing rather than the
    // path rules.
    QTest::newRow("not JSON") << ""
                              << "" << 400;
}

void TestHelperStandin::refusesAnythingButTheCore()
{
    QFETCH(QString, path);
    QFETCH(QString, arg);
    QFETCH(int, status);
    QVERIFY(startHelper());
    QTemporaryDir copyDir;
    // A byte-identical copy of the core in a temporary folder, so the "<copy>" row shows that the
    // refusal depends on where the file lies, not on its contents.
    QVERIFY(QFile::copy(ovra::test::binDir() + "/KorvenaCore", copyDir.path() + "/KorvenaCore"));
    // Swaps the placeholders in the row's path for real folders; paths without them pass
    // unchanged.
    path.replace("<bin>", ovra::test::binDir()).replace("<copy>", copyDir.path());

    const QByteArray body =
        path.isEmpty() ? QByteArray("{not json")
                       : QStringLiteral(R"({"path": "%1", "arg": "%2"})").arg(path, arg).toUtf8();
    const Reply reply = request("POST", "/start", body);
    QCOMPARE(reply.status, status);
    // Every refusal, 400 or 403, must explain itself in the body.
    QVERIFY(!reply.body.isEmpty());
}

// A web page can make the browser send a form or plain-text POST to a loopback port, always
// with its Origin; JSON needs a preflight the helper never answers. None of them gets through.
void TestHelperStandin::refusesRequestsAPageCanSend_data()
{
    QTest::addColumn<QByteArray>("verb");
    QTest::addColumn<QString>("path");
    QTest::addColumn<Headers>("headers");
    QTest::addColumn<int>("status");

    const QByteArray origin = "https://page.example";
    QTest::newRow("plain-text stop") << QByteArray("POST") << "/stop"
                                     << Headers{{"Content-Type", "text/plain"}} << 403;
    QTest::newRow("form stop") << QByteArray("POST") << "/stop"
                               << Headers{{"Content-Type", "application/x-www-form-urlencoded"}}
                               << 403;
    QTest::newRow("stop without a type") << QByteArray("POST") << "/stop" << Headers{} << 403;
    QTest::newRow("start with a look-alike type")
        << QByteArray("POST") << "/start" << Headers{{"Content-Type", "text/application/json"}}
        << 403;
    QTest::newRow("JSON stop from a page")
        << QByteArray("POST") << "/stop"
        << Headers{{"Content-Type", "application/json"}, {"Origin", origin}} << 403;
    QTest::newRow("ping from a page") << QByteArray("GET") << "/ping"
                                      << Headers{{"Origin", origin}} << 403;
    // A lower-case header name and a mixed-case type with a charset parameter are expected to
    // pass, so the check may ignore case and parameters.
    QTest::newRow("JSON stop with a charset")
        << QByteArray("POST") << "/stop"
        << Headers{{"content-type", "Application/JSON; charset=utf-8"}} << 200;
}

void TestHelperStandin::refusesRequestsAPageCanSend()
{
    QFETCH(QByteArray, verb);
    QFETCH(QString, path);
    QFETCH(Headers, headers);
    QFETCH(int, status);
    QVERIFY(startHelper());
    // A core runs, so a stop that got through would be seen.
    QTcpServer client;
    QByteArray body;
    QTcpSocket *core = startCore(client, body);
    QVERIFY(core);
    QSignalSpy closed(core, &QTcpSocket::disconnected);

    // /start rows reuse the valid start body, so only the headers decide; other rows send no body.
    const Reply reply = request(verb, path, path == QLatin1String("/start") ? body : QByteArray(),
                                headers);
    QCOMPARE(reply.status, status);
    if (status == 403) {
        QVERIFY(reply.body.startsWith("refused: "));
        // The close cannot be waited for in the positive sense, so a short 200 ms window where
        // nothing happens stands as proof that the core was left running.
        QVERIFY(!closed.wait(200)); // the core still runs
    } else {
        // The one accepted row is a stop, so the core's link has to close.
        QVERIFY(closed.count() > 0 || closed.wait(kWaitMs));
    }
}

// Runs the tests under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestHelperStandin)
#include "tst_helper_standin.moc"
