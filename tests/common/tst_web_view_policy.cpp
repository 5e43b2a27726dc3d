/*
 * Checks WebViewPolicy, which is built from the page a web view shows (plus optional result URLs)
 * and gives each navigation a verdict: load it in the view, send it outside, refuse it, or treat
 * it as a result. decide covers top-level navigations and decideFrame covers frames, each with its
 * own rules. The static mayOpen says which pages may be shown at all. decide_data adds its rows
 * through a small lambda, so each case states page, target, frame flag and expected verdict in one
 * call.
 */
#include <QTest>

#include "common/web_view_policy.h"

using namespace ovra;

// Declared so that WebNavigation can be used as a test column.
Q_DECLARE_METATYPE(ovra::WebNavigation)

class TestWebViewPolicy : public QObject
{
    Q_OBJECT

private slots:
    void decide_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("frame");
        QTest::addColumn<WebNavigation>("expected");
        const QString chat = QStringLiteral("https://chat.example/chat/embed/?website_id=7");
        const auto row = [](const char *name, const QString &page, const char *target, bool frame,
                            WebNavigation expected) {
            QTest::newRow(name) << page << QString::fromLatin1(target) << frame << expected;
        };
        using N = WebNavigation;
        // Only the same scheme, host (compared without case) and port loads in place. A different
        // port, a step down to http or another host goes external.
        row("same host over https", chat, "https://chat.example/chat/history", false, N::load);
        row("host compared without case", chat, "HTTPS://Chat.Example/x", false, N::load);
        row("same host, other port", chat, "https://chat.example:8443/x", false, N::external);
        row("same host, down to http", chat, "http://chat.example/x", false, N::external);
        row("other host over https", chat, "https://docs.example/help", false, N::external);
        row("other host over http", chat, "http://docs.example/help", false, N::external);
        // Targets in schemes other than http and https are refused, including custom link schemes,
        // mail and phone links and about pages.
        row("file", chat, "file:///etc/passwd", false, N::refuse);
        row("data", chat, "data:text/html,<b>x</b>", false, N::refuse);
        row("javascript", chat, "javascript:alert(1)", false, N::refuse);
        row("install link", chat, "ovra://install-config?url=https%3A%2F%2Fx.example%2Fa.yaml",
            false, N::refuse);
        row("clash link", chat, "clashmeta://install-config?url=https://x.example/", false,
            N::refuse);
        row("own scheme", chat, "korvena://open", false, N::refuse);
        row("mail", chat, "mailto:help@chat.example", false, N::refuse);
        row("phone", chat, "tel:+100", false, N::refuse);
        row("unknown scheme", chat, "weird-app:do?x=1", false, N::refuse);
        row("about page", chat, "about:blank", false, N::refuse);
        // An http URL with no host is refused rather than sent outside.
        row("http without host", chat, "http:///x", false, N::refuse);

        const QString local = QStringLiteral("http://127.0.0.1:8080/page");
        // An http page on loopback loads its own origin; any other port or host name, even one for
        // the same machine, goes external.
        row("loopback page, same origin", local, "http://127.0.0.1:8080/next", false, N::load);
        row("loopback page, other port", local, "http://127.0.0.1:9090/", false, N::external);
        row("loopback page, other name", local, "http://localhost:8080/", false, N::external);
        // A public http page loads nothing in place, even on its own host.
        row("public http page loads nothing", "http://shop.example/", "http://shop.example/a",
            false, N::external);

        // Frames load over https from any host, but http frames from elsewhere are refused rather
        // than sent outside.
        row("frame over https anywhere", chat, "https://widgets.example/frame", true, N::load);
        row("frame over http elsewhere", chat, "http://widgets.example/frame", true, N::refuse);
        // Of the about pages, only blank and srcdoc frames load.
        row("empty frame", chat, "about:blank", true, N::load);
        row("frame written by the page", chat, "about:srcdoc", true, N::load);
        row("frame of another about page", chat, "about:config", true, N::refuse);
        row("frame with data", chat, "data:text/html,x", true, N::refuse);
        row("frame with an install link", chat, "ovra://install-config?url=http://x/", true,
            N::refuse);
        // A frame on the loopback page's own origin loads over http.
        row("loopback frame on the page", local, "http://127.0.0.1:8080/f", true, N::load);
    }
    void decide()
    {
        QFETCH(QString, page);
        QFETCH(QString, target);
        QFETCH(bool, frame);
        QFETCH(WebNavigation, expected);
        const WebViewPolicy policy{QUrl(page)};
        const QUrl url(target);
        // The frame flag picks decideFrame or decide, so both are tested against the same policy
        // and target.
        QCOMPARE(frame ? policy.decideFrame(url) : policy.decide(url), expected);
    }

    void results_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<WebNavigation>("expected");
        using N = WebNavigation;
        // A URL at the result path or below it, with matching scheme, host and port, is a result;
        // a name that merely starts with the path is not.
        QTest::newRow("the result page") << "https://shop.example/pay/return?order=1" << N::result;
        QTest::newRow("below it") << "https://shop.example/pay/return/ok" << N::result;
        QTest::newRow("a longer name") << "https://shop.example/pay/returned" << N::external;
        QTest::newRow("over http") << "http://shop.example/pay/return" << N::external;
        QTest::newRow("other port") << "https://shop.example:444/pay/return" << N::external;
        // Other pages of the view's own origin load as usual.
        QTest::newRow("gateway page") << "https://gateway.example/step2" << N::load;
        // The result is matched only in its own scheme; the same path in a custom scheme is
        // refused.
        QTest::newRow("result in another scheme") << "ovra://shop.example/pay/return" << N::refuse;
    }
    void results()
    {
        QFETCH(QString, target);
        QFETCH(WebNavigation, expected);
        const WebViewPolicy policy(QUrl(QStringLiteral("https://gateway.example/checkout")),
                                   {QUrl(QStringLiteral("https://shop.example/pay/return"))});
        QCOMPARE(policy.decide(QUrl(target)), expected);
    }

    void mayOpen_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("https") << "https://chat.example/" << true;
        // Plain http is allowed only for loopback: by address, by the localhost name or as the
        // IPv6 loopback.
        QTest::newRow("http on loopback") << "http://127.0.0.1:3000/" << true;
        QTest::newRow("http on localhost") << "http://localhost:3000/" << true;
        QTest::newRow("http on ipv6 loopback") << "http://[::1]:3000/" << true;
        QTest::newRow("http elsewhere") << "http://chat.example/" << false;
        QTest::newRow("file") << "file:///tmp/x.html" << false;
        QTest::newRow("install link") << "ovra://install-config?url=https://x/" << false;
        QTest::newRow("data") << "data:text/html,x" << false;
        // An empty URL may not be opened.
        QTest::newRow("empty") << "" << false;
    }
    void mayOpen()
    {
        QFETCH(QString, page);
        QFETCH(bool, allowed);
        QCOMPARE(WebViewPolicy::mayOpen(QUrl(page)), allowed);
    }
};

QTEST_GUILESS_MAIN(TestWebViewPolicy)
#include "tst_web_view_policy.moc"
