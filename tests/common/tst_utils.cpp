/*
 * Table-driven checks of the helpers reached through utils(): label counters, Content-Disposition
 * file names, locale strings, choosing a local address from a list of interfaces, naming
 * interfaces as Wi-Fi, generated ids and UUIDs, and the close shortcut. Each _data slot adds named
 * rows and its partner fetches the columns by name, so a column's registered type must match its
 * QFETCH type. std::optional<QString> is declared as a metatype so it can serve as a column.
 * getLocalIpAddress takes the interface list from a callback, and test::waitTask waits for its
 * result.
 */
#include <QRegularExpression>
#include <QTest>

#include "common/utils.h"
#include "support/wait_task.h"

using namespace ovra;

Q_DECLARE_METATYPE(std::optional<QString>)

class TestUtils : public QObject
{
    Q_OBJECT

private slots:
    void overwriteLabel_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("expected");
        // A trailing '(n)' of ASCII digits is counted up by one; any other label gets '(1)'
        // appended.
        QTest::newRow("no counter") << "Work"
                                    << "Work(1)";
        QTest::newRow("one") << "Work(1)"
                             << "Work(2)";
        QTest::newRow("nine") << "Work(9)"
                              << "Work(10)";
        QTest::newRow("ninety-nine") << "Work(99)"
                                     << "Work(100)";
        QTest::newRow("hundred") << "Work(100)"
                                 << "Work(101)";
        QTest::newRow("counter not at the end") << "Work (3) x"
                                                << "Work (3) x(1)";
        QTest::newRow("only a counter") << "(7)"
                                        << "(8)";
        QTest::newRow("empty") << ""
                               << "(1)";
        QTest::newRow("empty parentheses") << "Work()"
                                           << "Work()(1)";
        // A space before the parentheses is kept, and the counter still counts because only the
        // final '(n)' matters.
        QTest::newRow("space before counter") << "Work (2)"
                                              << "Work (3)";
        // Leading zeros are dropped: the counter is read as a number and written back without
        // padding.
        QTest::newRow("leading zeros") << "Work(007)"
                                       << "Work(8)";
        // A value past 64 bits still goes up by exactly one, so the increment cannot rely on a
        // 64-bit integer.
        QTest::newRow("beyond 64 bits") << "W(99999999999999999999)"
                                        << "W(100000000000000000000)";
        // With a trailing line break the counter is not at the very end, so '(1)' is appended
        // after it.
        QTest::newRow("line break after counter") << "Work(1)\n"
                                                  << "Work(1)\n(1)";
        // Digits outside ASCII do not count as a counter.
        QTest::newRow("non-ASCII digits")
            << QString::fromUtf8("W(\xd9\xa3)") << QString::fromUtf8("W(\xd9\xa3)(1)");
    }

    void overwriteLabel()
    {
        QFETCH(QString, label);
        QFETCH(QString, expected);
        QCOMPARE(utils().getOverwriteLabel(label), expected);
    }

    void fileNameForDisposition_data()
    {
        // Both columns are optional: an absent header must give no name, and some present headers
        // give none either.
        QTest::addColumn<std::optional<QString>>("value");
        QTest::addColumn<std::optional<QString>>("expected");
        using O = std::optional<QString>;
        QTest::newRow("no value") << O() << O();
        // Parameter names match regardless of case, and surrounding quotes are removed.
        QTest::newRow("plain") << O("attachment; filename=a.yaml") << O("a.yaml");
        QTest::newRow("quoted") << O("attachment; filename=\"a.yaml\"") << O("a.yaml");
        QTest::newRow("upper-case name") << O("attachment; FILENAME=a.yaml") << O("a.yaml");
        // filename* wins over filename in either order. The part after the two apostrophes is
        // percent-decoded as UTF-8.
        QTest::newRow("extended first")
            << O("attachment; filename*=UTF-8''b%C3%A9.yaml; filename=x.yaml")
            << O(QString::fromUtf8("b\xc3\xa9.yaml"));
        QTest::newRow("extended after plain")
            << O("attachment; filename=x.yaml; filename*=UTF-8''My%20Nodes.yaml")
            << O("My Nodes.yaml");
        // Without the two apostrophes, the extended form is ignored and the plain filename is
        // used.
        QTest::newRow("extended without quotes pair")
            << O("attachment; filename*=b.yaml; filename=x.yaml") << O("x.yaml");
        // A '+' is not turned into a space during percent-decoding.
        QTest::newRow("plus stays") << O("attachment; filename*=UTF-8''a+b.yaml") << O("a+b.yaml");
        QTest::newRow("no parameters") << O("inline") << O();
        QTest::newRow("other parameters") << O("attachment; size=12") << O();
        // Inside quotes, a backslash escapes the next character and a semicolon does not end the
        // parameter.
        QTest::newRow("quoted with escapes")
            << O("attachment; filename=\"my \\\"best\\\" nodes.yaml\"")
            << O("my \"best\" nodes.yaml");
        QTest::newRow("quoted with separator")
            << O("attachment; filename=\"a;b.yaml\"") << O("a;b.yaml");
        // Blanks around the type, the separators and the equals sign are trimmed.
        QTest::newRow("blanks around") << O("  attachment ;  filename = a.yaml  ") << O("a.yaml");
        QTest::newRow("extended without value")
            << O("attachment; filename*; filename=x.yaml") << O("x.yaml");
        // When a name repeats, the later value is kept.
        QTest::newRow("later parameter wins") << O("attachment; filename=a; filename=b") << O("b");
    }

    void fileNameForDisposition()
    {
        QFETCH(std::optional<QString>, value);
        QFETCH(std::optional<QString>, expected);
        QCOMPARE(utils().getFileNameForDisposition(value), expected);
    }

    void fileNameForDispositionFailures_data()
    {
        QTest::addColumn<QString>("value");
        // Each of these malformed values throws FormatError rather than returning no name.
        QTest::newRow("unterminated quote") << "attachment; filename=\"a.yaml";
        QTest::newRow("backslash at end") << "attachment; filename=\"a\\";
        QTest::newRow("bad escape digits") << "attachment; filename*=UTF-8''a%zz.yaml";
        QTest::newRow("short escape") << "attachment; filename*=UTF-8''a%4";
        QTest::newRow("percent at end") << "attachment; filename*=UTF-8''a%";
        QTest::newRow("not UTF-8") << "attachment; filename*=UTF-8''a%FF.yaml";
        // A blank inside an unquoted value is an error; the value is not cut at the blank.
        QTest::newRow("unquoted blank in value") << "attachment; filename=My Nodes.yaml";
    }

    void fileNameForDispositionFailures()
    {
        QFETCH(QString, value);
        QVERIFY_THROWS_EXCEPTION(FormatError, utils().getFileNameForDisposition(value));
    }

    void localeForString_data()
    {
        QTest::addColumn<std::optional<QString>>("text");
        QTest::addColumn<bool>("present");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("country");
        using O = std::optional<QString>;
        // Both absent and empty text give no locale.
        QTest::newRow("none") << O() << false << ""
                              << ""
                              << "";
        QTest::newRow("empty") << O("") << false << ""
                               << ""
                               << "";
        QTest::newRow("language") << O("ja") << true << "ja"
                                  << ""
                                  << "";
        QTest::newRow("language and country") << O("ru_RU") << true << "ru"
                                              << ""
                                              << "RU";
        // Three pieces are language, script and country in that order; two pieces are language and
        // country.
        QTest::newRow("with script") << O("zh_Hans_CN") << true << "zh"
                                     << "Hans"
                                     << "CN";
        // More than three pieces give no locale.
        QTest::newRow("four pieces") << O("a_b_c_d") << false << ""
                                     << ""
                                     << "";
    }

    void localeForString()
    {
        QFETCH(std::optional<QString>, text);
        QFETCH(bool, present);
        QFETCH(QString, language);
        QFETCH(QString, script);
        QFETCH(QString, country);
        const auto locale = utils().getLocaleForString(text);
        QCOMPARE(locale.has_value(), present);
        if (!locale)
            return;
        QCOMPARE(locale->languageCode, language);
        // A missing script or country is compared as an empty string.
        QCOMPARE(locale->scriptCode.value_or(QString()), script);
        QCOMPARE(locale->countryCode.value_or(QString()), country);
    }

    void localIpAddress_data()
    {
        QTest::addColumn<QList<NetworkInterfaceInfo>>("interfaces");
        QTest::addColumn<QString>("expected");
        const QHostAddress wired4("10.0.0.2");
        const QHostAddress wifi6("2001:db8::5");
        const QHostAddress wifi4("192.168.1.5");
        QTest::newRow("Wi-Fi first, IPv4 first")
            << QList<NetworkInterfaceInfo>{{"Ethernet", {wired4}}, {"Wi-Fi", {wifi6, wifi4}}}
            << "192.168.1.5";
        QTest::newRow("no interfaces") << QList<NetworkInterfaceInfo>{} << "";
        // Loopback and link-local addresses are skipped; with nothing left, the result is empty.
        QTest::newRow("loopback and link-local only")
            << QList<NetworkInterfaceInfo>{{"lo", {QHostAddress("127.0.0.1"), QHostAddress("::1")}},
                                           {"eth1",
                                            {QHostAddress("169.254.3.4"),
                                             QHostAddress("fe80::1%2")}}}
            << "";
        // Among non-Wi-Fi interfaces, one with an IPv4 address comes before an IPv6-only interface
        // listed earlier.
        QTest::newRow("IPv4 interface before IPv6-only")
            << QList<NetworkInterfaceInfo>{{"tun0", {QHostAddress("2001:db8::9")}},
                                           {"eth1", {wired4}}}
            << "10.0.0.2";
        // A Wi-Fi interface with only IPv6 still wins over an IPv4 interface elsewhere.
        QTest::newRow("Wi-Fi before an IPv4 interface")
            << QList<NetworkInterfaceInfo>{{"eth1", {wired4}}, {"wlan0", {wifi6}}} << "2001:db8::5";
        // A Wi-Fi interface whose only address is link-local offers nothing, so the search moves
        // on.
        QTest::newRow("skips an interface left empty")
            << QList<NetworkInterfaceInfo>{{"Wi-Fi", {QHostAddress("fe80::2")}}, {"eth1", {wired4}}}
            << "10.0.0.2";
    }

    void localIpAddress()
    {
        QFETCH(QList<NetworkInterfaceInfo>, interfaces);
        QFETCH(QString, expected);
        // The interfaces come from the lambda rather than the system, so each row's input is
        // fixed.
        QCOMPARE(test::waitTask(utils().getLocalIpAddress([=] { return interfaces; })), expected);
    }

    void wifiNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("wifi");
        // Names match regardless of case, so 'WLAN0' counts. en0 and eth0 count as Wi-Fi, while
        // eth1 and Ethernet do not.
        QTest::newRow("Wi-Fi") << "Wi-Fi 2" << true;
        QTest::newRow("wlan") << "WLAN0" << true;
        QTest::newRow("en0") << "en0" << true;
        QTest::newRow("eth0") << "eth0" << true;
        QTest::newRow("eth1") << "eth1" << false;
        QTest::newRow("Ethernet") << "Ethernet" << false;
    }

    void wifiNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, wifi);
        QCOMPARE((NetworkInterfaceInfo{name, {}}.isWifi()), wifi);
    }

    void idForm()
    {
        // The form is 16 digits followed by 8 lower-case letters, and two calls in a row must
        // differ.
        static const QRegularExpression form(QStringLiteral("^[0-9]{16}[a-z]{8}$"));
        const QString a = utils().id();
        const QString b = utils().id();
        QVERIFY2(form.match(a).hasMatch(), qPrintable(a));
        QVERIFY(a != b);
    }

    void uuidForm()
    {
        // Version 4 form: the third group starts with 4 and the fourth with 8, 9, a or b. 200
        // draws give the random parts room to break the form.
        static const QRegularExpression form(QStringLiteral(
            "^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"));
        for (int i = 0; i < 200; ++i) {
            const QString uuid = utils().uuidV4();
            QVERIFY2(form.match(uuid).hasMatch(), qPrintable(uuid));
        }
    }

    void closeShortcut()
    {
        QCOMPARE(utils().controlSingleActivator(), QKeyCombination(Qt::CTRL | Qt::Key_W));
    }
};

QTEST_GUILESS_MAIN(TestUtils)
#include "tst_utils.moc"
