/*
 * Checks the whole application configuration: its default written form against a stored golden
 * file, round trips of each nested section, the compatibility reader that moves older keys and
 * repairs bad sections, the safe readers, the IPv6 migration and a few lookups. Helpers write
 * records as compact JSON text so sections compare as strings, and build a configuration with
 * every field off its default, so any field a writer or reader drops shows up as a mismatch. The
 * reader test passes each row through compatibleFromJson, then checks one JSON pointer in the
 * written result, or the exception text when the row's pointer is "!".
 */
#include <QTest>

#include "model/config.h"
#include "support/test_support.h"

using namespace ovra;

namespace {

// Compact dump without indentation, so expected strings are written with no spaces.
QString dumped(const Json &json)
{
    return QString::fromStdString(json.dump());
}

// Works for any record with toJson, letting whole sections be compared as text.
template <class R>
QString dumped(const R &record)
{
    return dumped(record.toJson());
}

Profile sampleProfile(const QString &id, const QString &label)
{
    // Adds a selected-map entry and an unfold-set entry so those collections also go through the
    // writer and reader.
    Profile profile = Profile::normal("https://example.com/sub");
    profile.id = id;
    profile.label = label;
    profile.selectedMap.insert("Proxy", "HK");
    profile.unfoldSet.insert("Proxy");
    return profile;
}

// A configuration with every field away from its default.
Config everyFieldSet()
{
    Config config;
    config.appSetting.locale = "zh_CN";
    config.appSetting.dashboardWidgets = {DashboardWidget::memoryInfo,
                                          DashboardWidget::networkSpeed};
    config.appSetting.autoRun = true;
    config.appSetting.closeConnections = false;
    config.appSetting.testUrl = "http://cp.example.net/generate_204";
    config.appSetting.recoveryStrategy = RecoveryStrategy::override;
    config.profiles = {sampleProfile("1", "one"), sampleProfile("2", "two")};
    config.hotKeyActions = {HotKeyAction{HotAction::mode, 4, {KeyboardModifier::control}}};
    config.currentProfileId = "2";
    config.overrideDns = true;
    config.dav = DAV{"dav.example.com", "me", "", "b.zip"};
    config.networkProps.systemProxy = false;
    config.networkProps.bypassDomain = {"localhost"};
    config.networkProps.routeMode = RouteMode::bypassPrivate;
    config.networkProps.appendSystemDns = true;
    config.vpnProps.ipv6 = false;
    config.vpnProps.accessControl.enable = true;
    config.vpnProps.accessControl.mode = AccessControlMode::acceptSelected;
    config.vpnProps.accessControl.acceptList = {"org.example"};
    config.vpnProps.accessControl.sort = AccessSortType::time;
    // The default theme has a primary colour while an empty theme does not, so clearing it here
    // moves this field off its default.
    config.themeProps.primaryColor = std::nullopt;
    config.themeProps.primaryColors = {0xFF000000};
    config.themeProps.themeMode = ThemeMode::light;
    config.themeProps.schemeVariant = SchemeVariant::fruitSalad;
    config.themeProps.pureBlack = true;
    // A fractional scale checks that the scale keeps its fraction through the round trip.
    config.themeProps.textScale = TextScale{true, 1.2};
    config.proxiesStyle = ProxiesStyle{ProxiesType::list, ProxiesSortType::delay,
                                       ProxiesLayout::tight, ProxiesIconStyle::icon,
                                       ProxyCardType::min};
    // A fractional top and a negative left check that window offsets keep sign and fraction.
    config.windowProps = WindowProps{800, 600, 10.5, -20};
    config.patchClashConfig.mixedPort = 7891;
    config.patchClashConfig.mode = Mode::global;
    config.patchClashConfig.ipv6 = false;
    // All three IPv6 flags are cleared so the migration test can watch each one turn on.
    config.patchClashConfig.dns.ipv6 = false;
    config.scripts = {Script{"s1", "label", "function main(c) { return c }"}};
    config.rules = {Rule{"r1", "DOMAIN,example.com,DIRECT"}};
    return config;
}

} // namespace

class TestConfig : public QObject
{
    Q_OBJECT

private slots:
    void defaultConfigMatchesGoldenFile()
    {
        const QByteArray golden = test::readData("model/default_config.json");
        // The pretty dump with two-space indent plus a final newline must match the golden file
        // byte for byte.
        const std::string written = Config{}.toJson().dump(2) + "\n";
        QCOMPARE(QByteArray::fromStdString(written), golden);

        const Json parsed = Json::parse(golden.toStdString());
        // The counts fix the shape: 14 top-level keys, 20 application settings and 17 bypass
        // domains, so adding or dropping a key fails here as well as in the byte comparison.
        QCOMPARE(parsed.size(), std::size_t(14));
        QCOMPARE(parsed["appSetting"].size(), std::size_t(20));
        QCOMPARE(parsed["networkProps"]["bypassDomain"].size(), std::size_t(17));
        // Reading the golden file must give back exactly the default configuration.
        QCOMPARE(Config::fromJson(parsed), Config{});
    }

    void emptyObjectAndNullsReadAsDefault()
    {
        QCOMPARE(Config::fromJson(Json::object()), Config{});
        Json nulls = Json::object();
        const Json defaults = Config{}.toJson();
        // Sets every key the default writes to null; nulls must read like absent keys and yield
        // the default.
        for (auto it = defaults.begin(); it != defaults.end(); ++it)
            nulls[it.key()] = nullptr;
        QCOMPARE(Config::fromJson(nulls), Config{});
    }

    void roundTrips()
    {
        const Config config = everyFieldSet();
        Json json = config.toJson();
        QCOMPARE(Config::fromJson(json), config);
        // The compatibility reader must agree with the plain reader on already-current data.
        QCOMPARE(Config::compatibleFromJson(json), config);
        // Writing twice yields identical text, so the reader restores every written field.
        QCOMPARE(dumped(Config::fromJson(config.toJson())), dumped(config));

        QCOMPARE(AppSettingProps::fromJson(config.appSetting.toJson()), config.appSetting);
        QCOMPARE(ThemeProps::fromJson(config.themeProps.toJson()), config.themeProps);
        // The default theme is checked on its own because its primary colour is not present on the
        // one in everyFieldSet.
        QCOMPARE(ThemeProps::fromJson(defaultThemeProps().toJson()), defaultThemeProps());
        QCOMPARE(TextScale::fromJson(config.themeProps.textScale.toJson()),
                 config.themeProps.textScale);
        QCOMPARE(WindowProps::fromJson(config.windowProps.toJson()), config.windowProps);
        QCOMPARE(VpnProps::fromJson(config.vpnProps.toJson()), config.vpnProps);
        QCOMPARE(AccessControl::fromJson(config.vpnProps.accessControl.toJson()),
                 config.vpnProps.accessControl);
        QCOMPARE(NetworkProps::fromJson(config.networkProps.toJson()), config.networkProps);
        QCOMPARE(ProxiesStyle::fromJson(config.proxiesStyle.toJson()), config.proxiesStyle);
    }

    void davPasswordNeverWritten()
    {
        Config config;
        config.dav = DAV{"u", "n", "s3cret", "backup.zip"};
        // The password must appear neither in the JSON nor in the text form, and the written dav
        // object keeps only its three other keys.
        QVERIFY(!dumped(config).contains("s3cret"));
        QVERIFY(!config.toString().contains("s3cret"));
        QCOMPARE(dumped(config.toJson()["dav"]), R"({"uri":"u","user":"n","fileName":"backup.zip"})");
    }

    // Each row reads `input` with the compatibility reader and compares the written JSON at
    // `pointer` with `expected`; a pointer of "!" expects the read to fail with that message.
    void reader_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("pointer");
        QTest::addColumn<QString>("expected");

        // Mirrors what the move of top-level access control yields: enable comes from
        // isAccessControl and the lists come across unchanged.
        AccessControl accepted;
        accepted.enable = true;
        accepted.acceptList = {"a"};
        // Top-level accessControl and isAccessControl land in vpnProps.accessControl when a
        // vpnProps object is present.
        QTest::newRow("top-level access control moves into the VPN options")
            << R"({"accessControl":{"acceptList":["a"]},"isAccessControl":true,"vpnProps":{}})"
            << "/vpnProps/accessControl" << dumped(accepted);
        // Without a vpnProps object the moved data is lost and the VPN options read as their
        // default.
        QTest::newRow("top-level access control without VPN options is dropped")
            << R"({"accessControl":{"acceptList":["a"]},"isAccessControl":true})"
            << "/vpnProps" << dumped(VpnProps{});
        // The enable inside accessControl is not used; only isAccessControl turns it on, and it is
        // absent here, so enable is false.
        QTest::newRow("access control without its switch is off")
            << R"({"accessControl":{"enable":true},"vpnProps":{}})"
            << "/vpnProps/accessControl/enable" << "false";
        // With accessControl as text, the scriptProps move is skipped too, so scripts stay empty.
        QTest::newRow("access control as text skips both rewritings")
            << R"({"accessControl":"on","scriptProps":{"scripts":[{"id":"1","label":"l","content":"c"}]}})"
            << "/scripts" << "[]";
        // The bad scriptProps does not undo the access-control move, and the read still succeeds.
        QTest::newRow("rewriting done before a failure stays")
            << R"({"accessControl":{"acceptList":["a"]},"isAccessControl":true,"vpnProps":{},"scriptProps":5})"
            << "/vpnProps/accessControl" << dumped(accepted);
        // Rewriting does not shield a vpnProps of the wrong type; the read throws with the key
        // path.
        QTest::newRow("VPN options of the wrong kind still fail the read")
            << R"({"accessControl":{},"vpnProps":"x"})"
            << "!" << R"(Type error at "vpnProps": expected object, got string)";
        // Scripts come from scriptProps.scripts when the top-level scripts key is absent or null;
        // a present list, even empty, wins.
        QTest::newRow("scripts from the script section")
            << R"({"scriptProps":{"scripts":[{"id":"1","label":"l","content":"c"}]}})"
            << "/scripts" << R"([{"id":"1","label":"l","content":"c"}])";
        QTest::newRow("null scripts take the script section")
            << R"({"scripts":null,"scriptProps":{"scripts":[{"id":"1","label":"l","content":"c"}]}})"
            << "/scripts" << R"([{"id":"1","label":"l","content":"c"}])";
        QTest::newRow("present scripts ignore the script section")
            << R"({"scripts":[],"scriptProps":{"scripts":[{"id":"1","label":"l","content":"c"}]}})"
            << "/scripts" << "[]";
        QTest::newRow("script section without scripts")
            << R"({"scriptProps":{}})" << "/scripts" << "[]";

        // A bad field inside appSetting, whether a wrong type or an enum value in another case,
        // resets the whole section instead of failing, yet a non-object appSetting fails.
        QTest::newRow("application settings with a bad flag reset as a whole")
            << R"({"appSetting":{"autoRun":"yes","openLogs":true}})"
            << "/appSetting" << dumped(AppSettingProps{});
        QTest::newRow("application settings with a bad recovery strategy reset as a whole")
            << R"({"appSetting":{"recoveryStrategy":"Override","openLogs":true}})"
            << "/appSetting" << dumped(AppSettingProps{});
        QTest::newRow("application settings that are text fail the read")
            << R"({"appSetting":"x"})"
            << "!" << R"(Type error at "appSetting": expected object, got string)";
        // An unknown or null widget list resets only dashboardWidgets to the default, so autoRun
        // survives; a widget value that is not a list resets the whole section.
        AppSettingProps autoRun;
        autoRun.autoRun = true;
        QTest::newRow("an unknown card resets only the cards")
            << R"({"appSetting":{"dashboardWidgets":["networkSpeed","weather"],"autoRun":true}})"
            << "/appSetting" << dumped(autoRun);
        QTest::newRow("null cards take the default cards")
            << R"({"appSetting":{"dashboardWidgets":null,"autoRun":true}})"
            << "/appSetting" << dumped(autoRun);
        QTest::newRow("cards that are not a list reset the settings")
            << R"({"appSetting":{"dashboardWidgets":"networkSpeed","autoRun":true}})"
            << "/appSetting" << dumped(AppSettingProps{});
        QTest::newRow("cards are kept in their order")
            << R"({"appSetting":{"dashboardWidgets":["memoryInfo","vpnButton"]}})"
            << "/appSetting/dashboardWidgets" << R"(["memoryInfo","vpnButton"])";

        // An empty theme object reads as ThemeProps{} with no primary colour, while a missing
        // theme takes defaultThemeProps(); the two differ.
        QTest::newRow("empty theme has no primary colour")
            << R"({"themeProps":{}})" << "/themeProps" << dumped(ThemeProps{});
        QTest::newRow("missing theme is the default theme")
            << R"({})" << "/themeProps" << dumped(defaultThemeProps());
        // Fractional colours are truncated, for example 1.5 becomes 1, and a fractional
        // primaryColor is cut the same way.
        QTest::newRow("theme colours are truncated")
            << R"({"themeProps":{"primaryColor":4292395203.9,"primaryColors":[1.5,2]}})"
            << "/themeProps/primaryColors" << "[1,2]";
        QTest::newRow("theme colour truncated")
            << R"({"themeProps":{"primaryColor":4292395203.9}})"
            << "/themeProps/primaryColor" << "4292395203";
        // Wrong types or an enum in another case inside the theme reset it to defaultThemeProps(),
        // not to ThemeProps{}; a theme given as text fails.
        QTest::newRow("theme colour list of texts resets the theme")
            << R"({"themeProps":{"primaryColors":["red"],"pureBlack":true}})"
            << "/themeProps" << dumped(defaultThemeProps());
        QTest::newRow("text scale that is not an object resets the theme")
            << R"({"themeProps":{"textScale":1,"pureBlack":true}})"
            << "/themeProps" << dumped(defaultThemeProps());
        QTest::newRow("theme mode in other case resets the theme")
            << R"({"themeProps":{"themeMode":"Dark"}})"
            << "/themeProps" << dumped(defaultThemeProps());
        QTest::newRow("theme that is text fails the read")
            << R"({"themeProps":"dark"})"
            << "!" << R"(Type error at "themeProps": expected object, got string)";
        // An integer scale is written back as 1.0, so the scale is held as a floating-point
        // number.
        QTest::newRow("integer text scale")
            << R"({"themeProps":{"textScale":{"enable":true,"scale":1}}})"
            << "/themeProps/textScale" << R"({"enable":true,"scale":1.0})";

        // Missing height reads as 0.0, and missing top and left stay null.
        QTest::newRow("window with only a width")
            << R"({"windowProps":{"width":800}})"
            << "/windowProps" << R"({"width":800.0,"height":0.0,"top":null,"left":null})";
        // The sections from here on fail the read rather than resetting; the message gives the
        // path with dots for keys and brackets for list indexes.
        QTest::newRow("bypass list holding a number fails the read")
            << R"({"networkProps":{"bypassDomain":["localhost",1]}})"
            << "!" << R"(Type error at "networkProps.bypassDomain[1]": expected string, got number)";
        QTest::newRow("unknown proxies layout fails the read")
            << R"({"proxiesStyle":{"layout":"grid"}})"
            << "!" << "`grid` is not one of the supported values: loose, standard, tight";
        QTest::newRow("unknown access-control mode fails the read")
            << R"({"vpnProps":{"accessControl":{"mode":"all"}}})"
            << "!" << "`all` is not one of the supported values: acceptSelected, rejectSelected";
        QTest::newRow("access control that is a list fails the read")
            << R"({"vpnProps":{"accessControl":[]}})"
            << "!" << R"(Type error at "vpnProps.accessControl": expected object, got array)";
        QTest::newRow("reject list of numbers fails the read")
            << R"({"vpnProps":{"accessControl":{"rejectList":[1]}}})"
            << "!" << R"(Type error at "vpnProps.accessControl.rejectList[0]": expected string, got number)";
        QTest::newRow("unknown route mode fails the read")
            << R"({"networkProps":{"routeMode":"all"}})"
            << "!" << "`all` is not one of the supported values: bypassPrivate, config";
        QTest::newRow("unknown hot-key action fails the read")
            << R"({"hotKeyActions":[{"action":"quit"}]})"
            << "!" << "`quit` is not one of the supported values: start, view, mode, proxy, tun";
        QTest::newRow("numeric profile id fails the read")
            << R"({"currentProfileId":5})"
            << "!" << R"(Type error at "currentProfileId": expected string, got number)";
        QTest::newRow("text flag fails the read")
            << R"({"overrideDns":"true"})"
            << "!" << R"(Type error at "overrideDns": expected boolean, got string)";
        QTest::newRow("WebDAV settings without user fail the read")
            << R"({"dav":{"uri":"u"}})"
            << "!" << R"(Type error at "dav.user": a value is required)";
        // A missing file name takes the default "backup.zip" inside the configuration too.
        QTest::newRow("WebDAV settings without file name")
            << R"({"dav":{"uri":"u","user":"n"}})"
            << "/dav/fileName" << R"("backup.zip")";
        QTest::newRow("script without content fails the read")
            << R"({"scripts":[{"id":"1","label":"l"}]})"
            << "!" << R"(Type error at "scripts[0].content": a value is required)";
        QTest::newRow("profiles that are an object fail the read")
            << R"({"profiles":{}})"
            << "!" << R"(Type error at "profiles": expected array, got object)";
        QTest::newRow("core patch port as text fails the read")
            << R"({"patchClashConfig":{"mixed-port":"7890"}})"
            << "!" << R"(Type error at "patchClashConfig.mixed-port": expected number, got string)";
        // Unknown top-level keys are skipped without touching the keys beside them.
        QTest::newRow("unknown keys are ignored")
            << R"({"future":{"x":1},"overrideDns":true})" << "/overrideDns" << "true";
    }

    void reader()
    {
        QFETCH(QString, input);
        QFETCH(QString, pointer);
        QFETCH(QString, expected);
        Json json = Json::parse(input.toStdString());
        try {
            const Config config = Config::compatibleFromJson(json);
            // If a row expecting failure reads fine, the read itself is what was wrong, so this
            // stops the row there.
            QVERIFY2(pointer != "!", "the read should have failed");
            const Json written = config.toJson();
            // A pointer that is not in the written JSON makes at throw, which lands in the catch
            // and fails the pointer check.
            QCOMPARE(dumped(written.at(Json::json_pointer(pointer.toStdString()))), expected);
            // Whatever was read writes back and reads again to the same value.
            QCOMPARE(Config::fromJson(written), config);
        } catch (const std::exception &e) {
            // Any throw in a row that expected success shows up here as a pointer mismatch.
            QCOMPARE(pointer, QString("!"));
            QCOMPARE(QString::fromStdString(e.what()), expected);
        }
    }

    void profileFailuresFailTheRead()
    {
        // Bad profiles and rules are not reset like application or theme settings; fromJson
        // throws.
        QVERIFY_THROWS_EXCEPTION(std::exception,
                                 Config::fromJson(Json::parse(R"({"profiles":[{"id":1}]})")));
        QVERIFY_THROWS_EXCEPTION(
            std::exception,
            Config::fromJson(Json::parse(R"({"rules":[{"id":"1","value":2}]})")));
    }

    void safeReadersTakeNone()
    {
        // The safe readers turn null or a value of the wrong type into the section default:
        // AppSettingProps{} for the application, defaultThemeProps() for the theme.
        QCOMPARE(AppSettingProps::safeFromJson(Json()), AppSettingProps{});
        QCOMPARE(AppSettingProps::safeFromJson(Json("x")), AppSettingProps{});
        QCOMPARE(ThemeProps::safeFromJson(Json()), defaultThemeProps());
        // For widgets, null gives the default list and a valid list comes back as given.
        QCOMPARE(dashboardWidgetsSafeFromJson(Json()), defaultDashboardWidgets());
        QCOMPARE(dashboardWidgetsSafeFromJson(Json::parse(R"(["tunButton"])")),
                 QList<DashboardWidget>{DashboardWidget::tunButton});
    }

    void ipv6MigrationSetsThreeFlags()
    {
        const Config before = everyFieldSet();
        // everyFieldSet clears all three flags, so the migration has something to change.
        QVERIFY(!before.patchClashConfig.ipv6 && !before.patchClashConfig.dns.ipv6
                && !before.vpnProps.ipv6);
        const Config once = applyIpv6EnabledMigration(before);
        QVERIFY(once.patchClashConfig.ipv6);
        QVERIFY(once.patchClashConfig.dns.ipv6);
        QVERIFY(once.vpnProps.ipv6);

        Config expected = before;
        expected.patchClashConfig.ipv6 = true;
        expected.patchClashConfig.dns.ipv6 = true;
        expected.vpnProps.ipv6 = true;
        // Only the three IPv6 flags change; every other field is left as it was.
        QCOMPARE(once, expected);
        // Running it again changes nothing, and the default configuration comes back unchanged, so
        // the defaults already have all three flags on.
        QCOMPARE(applyIpv6EnabledMigration(once), once);
        QCOMPARE(applyIpv6EnabledMigration(Config{}), Config{});
    }

    void currentProfile_data()
    {
        QTest::addColumn<QString>("currentId");
        // An empty label means no profile was found.
        QTest::addColumn<QString>("label"); // empty: none
        QTest::newRow("first of two with the same id") << "1" << "one";
        QTest::newRow("other id") << "2" << "two";
        QTest::newRow("unknown id") << "9" << "";
        QTest::newRow("no id") << "" << "";
    }

    void currentProfile()
    {
        QFETCH(QString, currentId);
        QFETCH(QString, label);
        Config config;
        // Two profiles share id "1"; the lookup must return the first.
        config.profiles = {sampleProfile("1", "one"), sampleProfile("1", "one again"),
                           sampleProfile("2", "two")};
        // An empty id leaves currentProfileId unset, the "no id" row.
        if (!currentId.isEmpty())
            config.currentProfileId = currentId;
        const auto profile = ovra::currentProfile(config);
        // A profile without a label compares as empty text.
        QCOMPARE(profile ? profile->label.value_or(QString()) : QString(), label);
    }

    void windowSize_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height");
        QTest::addColumn<QSizeF>("size");
        // Zero or negative sizes fall back to 680 by 580; only the row with both sizes positive
        // keeps its saved size.
        QTest::newRow("empty") << 0.0 << 0.0 << QSizeF(680, 580);
        QTest::newRow("no height") << 800.0 << 0.0 << QSizeF(680, 580);
        QTest::newRow("negative width") << -1.0 << 600.0 << QSizeF(680, 580);
        QTest::newRow("saved") << 800.0 << 600.0 << QSizeF(800, 600);
    }

    void windowSize()
    {
        QFETCH(double, width);
        QFETCH(double, height);
        QFETCH(QSizeF, size);
        QCOMPARE(ovra::windowSize(WindowProps{width, height, {}, {}}), size);
    }

    void equality()
    {
        Config a;
        a.profiles = {sampleProfile("1", "one"), sampleProfile("2", "two")};
        Config b;
        b.profiles = {sampleProfile("2", "two"), sampleProfile("1", "one")};
        // Profile order counts in equality, so the same profiles in another order are not equal.
        QVERIFY(!(a == b));
        // Two equal configurations built separately must hash the same.
        QCOMPARE(hashRecord(everyFieldSet()), hashRecord(everyFieldSet()));
        // Scale 1 with no enable reads equal to the default TextScale, so a missing enable takes
        // its default and 1 is the default scale.
        QCOMPARE(TextScale::fromJson(Json::parse(R"({"scale":1})")), TextScale{});
    }
};

// Runs the tests without a GUI application; the moc include is needed because the Q_OBJECT class
// is declared in this source file.
QTEST_GUILESS_MAIN(TestConfig)
#include "tst_config.moc"
