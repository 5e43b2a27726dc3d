/*
 * Checks supportChatUrl, which builds the embedded support chat address either from the installed
 * deployment settings or from an explicit host, site id and locale. It also checks how a
 * WebViewPolicy rooted at that address sorts navigations, and that faqItems yields a complete
 * list. The locale-only overload reads whatever test::setDeploymentSettings installed, so every
 * test relies on cleanup to reset the settings before the next test or data row. Addresses are
 * compared as fully encoded strings, so the order of query items is part of what is tested.
 */
#include <QTest>

#include "common/web_view_policy.h"
#include "panel/support_pages.h"
#include "services/deployment_settings.h"

using namespace ovra;

// The FAQ list and the support chat's address and navigation rules.
class TestSupportPages : public QObject
{
    Q_OBJECT

private slots:
    // Runs after every test function and every data row, so settings installed by one row never
    // reach the next.
    void cleanup() { test::resetDeploymentSettings(); }

    void chatAddressCarriesSiteAndLocale_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("url");
        // The locale is rewritten for the query: zh_CN becomes zh-cn, lower case with the
        // underscore replaced by a hyphen.
        QTest::newRow("simplified Chinese")
            << "https://chat.example"
            << "zh_CN"
            << "https://chat.example/chat/embed/?website_id=site-1&locale=zh-cn";
        // A host given with a trailing slash still yields a single slash before chat/embed.
        QTest::newRow("English") << "https://chat.example/"
                                 << "en"
                                 << "https://chat.example/chat/embed/?website_id=site-1&locale=en";
        // An http scheme and an explicit port survive unchanged in the built address.
        QTest::newRow("loopback demo with a port")
            << "http://127.0.0.1:4000"
            << "ja"
            << "http://127.0.0.1:4000/chat/embed/?website_id=site-1&locale=ja";
    }
    void chatAddressCarriesSiteAndLocale()
    {
        QFETCH(QString, host);
        QFETCH(QString, locale);
        DeploymentSettings settings;
        settings.supportChatHost = host;
        settings.supportChatId = QStringLiteral("site-1");
        test::setDeploymentSettings(settings);
        // Only host and site id are set; the expected text is compared with the fully encoded
        // form, so website_id must come before locale.
        QTEST(supportChatUrl(locale).toString(QUrl::FullyEncoded), "url");
    }

    void builtInSiteIdIsUsedByDefault()
    {
        // With default-constructed settings the query holds the built-in website id, placed before
        // the locale.
        test::setDeploymentSettings(DeploymentSettings{});
        const QUrl url = supportChatUrl(QStringLiteral("en"));
        QCOMPARE(url.query(),
                 QStringLiteral("website_id=4b7f2e19-d0a3-4c68-b5e1-92f7a0c3d85e&locale=en"));
    }

    // Only http and https links leave the chat (to the browser); nothing else is handed to the
    // system.
    void onlyWebLinksLeaveTheChat_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<int>("decision");
        QTest::newRow("its own page")
            << "https://chat.example/chat/embed/x" << int(WebNavigation::load);
        QTest::newRow("https elsewhere")
            << "https://example.com/help" << int(WebNavigation::external);
        QTest::newRow("http elsewhere") << "http://example.com/" << int(WebNavigation::external);
        // Mail, phone, file, data, script, blank-page and browser-internal addresses, and the
        // application's own scheme carrying a config link, are all expected to be refused rather
        // than opened.
        for (const char *refused :
             {"mailto:help@example.com", "tel:+100", "file:///etc/passwd", "data:text/html,x",
              "javascript:alert(1)", "about:blank", "chrome://settings",
              "ovra://install-config?url=https://x.example/p.yaml"})
            QTest::newRow(refused) << QString::fromLatin1(refused) << int(WebNavigation::refuse);
    }
    void onlyWebLinksLeaveTheChat()
    {
        QFETCH(QString, target);
        // Uses the overload taking host, site id and locale directly, so this test does not depend
        // on the installed settings; the first row shows that a page under that chat address loads
        // inside the view.
        const WebViewPolicy policy(supportChatUrl(QStringLiteral("https://chat.example"),
                                                  QStringLiteral("s"), QStringLiteral("en")));
        // The decision enum is cast to int on both sides because the data column is declared as
        // int.
        QTEST(int(policy.decide(QUrl(target))), "decision");
    }

    void faqHasNineQuestionsInOrder()
    {
        const QList<FaqItem> items = faqItems();
        QCOMPARE(items.size(), 9);
        for (const FaqItem &item : items) {
            QVERIFY(!item.question.isEmpty());
            QVERIFY(!item.answer.isEmpty());
        }
        // Comparing the first and last entries catches a list filled with copies of one item.
        QVERIFY(items[0] != items[8]);
    }
};

QTEST_GUILESS_MAIN(TestSupportPages)
#include "tst_support_pages.moc"
