/*
 * Checks that the web engine stays out of the main process and is loaded only by a separate
 * helper. The first test builds the whole shell over a fake app fixture, waits for the first
 * painted frame, and reads the process's /proc maps to see which libraries are loaded. The second
 * serves pages from a loopback HTTP server and opens one through WebView. It then watches
 * WebView's signals, the desktop-opener callback and the app-link listener to see which
 * navigations were allowed, handed out or refused. The last two check that URLs outside the rules
 * are rejected by open without a running helper, and that a missing helper is reported through
 * failed.
 */
#include <QDir>
#include <QFile>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QSignalSpy>
#include <QTest>

#include "app/app_controller.h"
#include "app/global_state.h"
#include "app/support/app_fakes.h"
#include "services/deep_link.h"
#include "services/web_view.h"
#include "support/test_support.h"
#include "ui/shell/first_frame.h"
#include "ui/shell/main_window.h"

using namespace ovra;

namespace {

// Returns the memory-map text of the given process, or of the current process when pid is 0. A
// file that cannot be opened gives an empty array, which the startup test rejects so that an
// unreadable map cannot pass as "library absent".
QByteArray mapsOf(qint64 pid)
{
    // On Linux each mapped shared library appears by its path in this file, so a substring such as
    // libQt6WebEngineCore shows whether that library is loaded.
    QFile maps(pid ? QStringLiteral("/proc/%1/maps").arg(pid) : QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) ? maps.readAll() : QByteArray();
}

} // namespace

class TestWebView : public QObject
{
    Q_OBJECT

private slots:
    // The program's process, with its window up, has not mapped the web engine (nor its Quick
    // and OpenGL-sharing dependencies); the first-frame hook fires once the window is painted.
    void startupLeavesTheWebEngineOut()
    {
        test::AppFixture app;
        GlobalState state{app.services()};
        AppControllerHooks hooks;
        // The exit hook is replaced with one that does nothing, so an exit request from the
        // controller cannot end the test run.
        hooks.exitProcess = [](int) {};
        AppController controller(state, hooks);
        state.setAppController(&controller);
        int frames = 0;
        // Counts first-frame callbacks for MainWindow widgets only; a count of exactly 1 shows the
        // hook fired once.
        onFirstFrame([](const QWidget *widget) { return widget->inherits("ovra::MainWindow"); },
                     [&frames] { ++frames; });
        MainWindow window(state, ShellServices{});
        window.resize(680, 580);
        window.showWindow();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_COMPARE_WITH_TIMEOUT(frames, 1, 30000);

        // The maps are read only after the first frame, so anything loaded while painting is
        // included.
        const QByteArray maps = mapsOf(0);
        QVERIFY(!maps.isEmpty());
        // Widgets must be present, which shows the maps were read and really list Qt libraries.
        QVERIFY(maps.contains("libQt6Widgets"));
        QVERIFY(!maps.contains("libQt6WebEngineCore"));
        QVERIFY(!maps.contains("libQt6Quick"));
        // Detached before the controller goes out of scope, so the state holds no dangling
        // pointer.
        state.setAppController(nullptr);
    }

    // Opening a page starts the helper, which loads the web engine (here it, not us) and shows
    // a loopback page; the page's navigations follow the rules, links for the browser reach the
    // desktop opener, and our install link reaches neither the desktop nor the import.
    void openedPageFollowsTheRules()
    {
        QHttpServer server;
        QStringList requested;
        const auto html = [](const QByteArray &body) {
            return QHttpServerResponse("text/html", body);
        };
        // Each route records its path, so the test can later check which pages the helper actually
        // fetched; /return and /profile.yaml must never show up.
        server.route("/", [&](const QHttpServerRequest &) {
            requested << QStringLiteral("/");
            return html(test::readData(QStringLiteral("web_view/loopback_page.html")));
        });
        server.route("/second", [&](const QHttpServerRequest &) {
            requested << QStringLiteral("/second");
            return html("<html><head><title>Second page</title></head><body>ok</body></html>");
        });
        server.route("/return", [&](const QHttpServerRequest &) {
            requested << QStringLiteral("/return");
            return html("<html><head><title>Returned</title></head></html>");
        });
        server.route("/profile.yaml", [&](const QHttpServerRequest &) {
            requested << QStringLiteral("/profile.yaml");
            return QHttpServerResponse("text/plain", "proxies: []\n");
        });
        // Port 0 lets the system pick a free port; listen gives 0 on failure, hence the check.
        const quint16 port = server.listen(QHostAddress::LocalHost, 0);
        QVERIFY(port != 0);
        const QString origin = QStringLiteral("http://127.0.0.1:%1").arg(port);

        QStringList imported;
        linkManager().initAppLinksListen([&imported](QString address) { imported << address; });
        QList<QUrl> desktop;
        // Links meant for the system browser are collected here instead of being opened.
        WebView view([&desktop](const QUrl &url) { desktop << url; });
        view.setHelperPath(QDir(test::binDir()).filePath(QStringLiteral("ovra-webview")));
        QSignalSpy titles(&view, &WebView::titleChanged);
        QSignalSpy results(&view, &WebView::resultReached);
        QSignalSpy refused(&view, &WebView::refused);
        QSignalSpy closed(&view, &WebView::closed);
        QSignalSpy failed(&view, &WebView::failed);

        // The third field lists result URLs: a navigation to /return is reported through
        // resultReached with its query instead of being loaded, which is why /return is never
        // requested.
        QVERIFY(view.open({QUrl(origin + QStringLiteral("/")),
                           QStringLiteral("Chat"),
                           {QUrl(origin + QStringLiteral("/return"))}}));
        QVERIFY(view.isRunning());
        // The web engine starts slowly on a loaded machine.
        QTRY_VERIFY_WITH_TIMEOUT(titles.contains(QVariantList{QStringLiteral("Loopback page")}),
                                 120000);
        // The engine library is in the helper's process, found by its id, and not in the test's
        // own process.
        QVERIFY(mapsOf(view.helperProcessId()).contains("libQt6WebEngineCore"));
        QVERIFY(!mapsOf(0).contains("libQt6WebEngineCore"));

        QTRY_VERIFY_WITH_TIMEOUT(titles.contains(QVariantList{QStringLiteral("Second page")}),
                                 120000);
        // Two external links come from the loopback page; they are compared as a set because their
        // order of arrival is not fixed.
        QTRY_COMPARE_WITH_TIMEOUT(desktop.size(), 2, 60000);
        QCOMPARE(QSet<QUrl>(desktop.begin(), desktop.end()),
                 (QSet<QUrl>{QUrl(QStringLiteral("http://other.invalid:1/elsewhere?x=1")),
                             QUrl(QStringLiteral("https://third.invalid/new"))}));
        QCOMPARE(results.size(), 1);
        QCOMPARE(results.first().first().toUrl(), QUrl(origin + QStringLiteral("/return?order=9")));
        QVERIFY(refused.contains(QVariantList{QStringLiteral("ovra")}));
        QVERIFY(imported.isEmpty());
        QCOMPARE(requested, (QStringList{QStringLiteral("/"), QStringLiteral("/second")}));
        QVERIFY(failed.isEmpty());

        view.close();
        QTRY_COMPARE_WITH_TIMEOUT(closed.size(), 1, 30000);
        QTRY_VERIFY_WITH_TIMEOUT(!view.isRunning(), 30000);
        // Tears down the global link manager, so later tests do not inherit this listener.
        linkManager().destroy();
    }

    void pagesOutsideTheRulesAreNotOpened_data()
    {
        QTest::addColumn<QString>("url");
        QTest::newRow("public http") << "http://chat.example/";
        QTest::newRow("file") << "file:///etc/passwd";
        QTest::newRow("install link") << "ovra://install-config?url=https://x.example/a";
        QTest::newRow("javascript") << "javascript:alert(1)";
    }
    void pagesOutsideTheRulesAreNotOpened()
    {
        QFETCH(QString, url);
        // The desktop callback fails the test if it is called, so a refused URL can never become a
        // hand-off.
        WebView view([](const QUrl &) { QFAIL("nothing is handed to the desktop"); });
        view.setHelperPath(QDir(test::binDir()).filePath(QStringLiteral("ovra-webview")));
        QVERIFY(!view.open({QUrl(url), QString(), {}}));
        QVERIFY(!view.isRunning());
    }

    void missingHelperFails()
    {
        WebView view({});
        view.setHelperPath(QStringLiteral("/nonexistent/ovra-webview"));
        QSignalSpy failed(&view, &WebView::failed);
        // open succeeds because the URL itself is allowed; the missing binary only shows up when
        // the process fails to start, and that is reported once through failed.
        QVERIFY(view.open({QUrl(QStringLiteral("https://chat.example/")), QString(), {}}));
        QTRY_COMPARE_WITH_TIMEOUT(failed.size(), 1, 30000);
        QVERIFY(!view.isRunning());
    }
};

QTEST_MAIN(TestWebView)
#include "tst_web_view.moc"
