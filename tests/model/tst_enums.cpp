#include <QTest>

#include "model/enums.h"

using namespace ovra;
using Json = nlohmann::ordered_json;

namespace {

template <class E>
QString enumReadError(const Json &json)
{
    try {
        enumFromJson<E>(json);
    } catch (const ArgumentError &e) {
        return QString::fromStdString(e.what());
    }
    return QStringLiteral("<no error>");
}

template <class E>
QString jsonTexts()
{
    QStringList texts;
    for (const E value : enumValues<E>())
        texts << QString::fromStdString(detail::jsonTextForMessage(enumToJson(value)));
    return texts.join(QStringLiteral(", "));
}

// One row per enumeration: its JSON texts, every text read back, and the two reader errors.
template <class E>
void addRow(const char *name, const QString &expectedTexts)
{
    bool roundTrips = true;
    for (const E value : enumValues<E>())
        roundTrips = roundTrips && enumFromJson<E>(enumToJson(value)) == value;
    QTest::newRow(name) << jsonTexts<E>() << expectedTexts << roundTrips
                        << enumReadError<E>(Json("no-such-text")) << enumReadError<E>(Json());
}

} // namespace

class TestEnums : public QObject
{
    Q_OBJECT

private slots:
    void everyEnumeration_data()
    {
        QTest::addColumn<QString>("texts");
        QTest::addColumn<QString>("expectedTexts");
        QTest::addColumn<bool>("roundTrips");
        QTest::addColumn<QString>("unknownError");
        QTest::addColumn<QString>("nullError");

        addRow<Mode>("Mode", "rule, global, direct");
        addRow<LogLevel>("LogLevel", "debug, info, warning, error, silent");
        addRow<GroupType>("GroupType", "Selector, URLTest, Fallback, LoadBalance, Relay");
        addRow<TunStack>("TunStack", "gvisor, system, mixed");
        addRow<DnsMode>("DnsMode", "normal, fake-ip, redir-host, hosts");
        addRow<FindProcessMode>("FindProcessMode", "always, off");
        addRow<GeodataLoader>("GeodataLoader", "standard, memconservative");
        addRow<ExternalControllerStatus>("ExternalControllerStatus", ", 127.0.0.1:9090");
        addRow<RouteMode>("RouteMode", "bypassPrivate, config");
        addRow<ResultType>("ResultType", "0, -1");
        addRow<CoreEventType>("CoreEventType", "log, delay, request, loaded, crash");
        addRow<ProxiesType>("ProxiesType", "tab, list");
        addRow<ProxiesSortType>("ProxiesSortType", "none, delay, name");
        addRow<ProxiesLayout>("ProxiesLayout", "loose, standard, tight");
        addRow<ProxiesIconStyle>("ProxiesIconStyle", "none, standard, icon");
        addRow<ProxyCardType>("ProxyCardType", "expand, shrink, min");
        addRow<AccessControlMode>("AccessControlMode", "acceptSelected, rejectSelected");
        addRow<AccessSortType>("AccessSortType", "none, name, time");
        addRow<RecoveryStrategy>("RecoveryStrategy", "compatible, override");
        addRow<DashboardWidget>("DashboardWidget",
                                "networkSpeed, outboundModeV2, outboundMode, trafficUsage, "
                                "networkDetection, tunButton, vpnButton, systemProxyButton, "
                                "intranetIp, memoryInfo");
        addRow<HotAction>("HotAction", "start, view, mode, proxy, tun");
        addRow<KeyboardModifier>("KeyboardModifier", "alt, capsLock, control, fn, meta, shift");
        addRow<OverwriteType>("OverwriteType", "standard, script");
        addRow<OverrideRuleType>("OverrideRuleType", "override, added");
        addRow<ThemeMode>("ThemeMode", "system, light, dark");
        addRow<SchemeVariant>("SchemeVariant",
                              "tonalSpot, fidelity, monochrome, neutral, vibrant, expressive, "
                              "content, rainbow, fruitSalad");
        // Enumerations without a JSON form still have a complete name table.
        addRow<RuleTarget>("RuleTarget", "DIRECT, REJECT, MATCH");
        addRow<NavigationItemMode>("NavigationItemMode", "mobile, desktop, more");
        addRow<ViewMode>("ViewMode", "mobile, laptop, desktop");
        addRow<PageLabel>("PageLabel",
                          "dashboard, proxies, userInfo, purchase, referer, profiles, tools");
        addRow<QueryTag>("QueryTag", "proxies");
        addRow<Language>("Language", "yaml, javaScript, json");
        addRow<ReplaceScope>("ReplaceScope", "none, all, subscriptionOnly");
        addRow<WindowsHelperServiceStatus>("WindowsHelperServiceStatus", "none, presence, running");
        addRow<SupportPlatform>("SupportPlatform", "Windows, MacOS, Linux, Android");
        addRow<TrafficUnit>("TrafficUnit", "B, KB, MB, GB, TB");
        addRow<FunctionTag>("FunctionTag",
                            "updateClashConfig, updateGroups, addCheckIpNum, applyProfile, "
                            "savePreferences, changeProxy, checkIp, handleWill, updateDelay, "
                            "autoLaunch, renderPause, loadedProvider");
    }

    void everyEnumeration()
    {
        QFETCH(QString, texts);
        QFETCH(QString, expectedTexts);
        QFETCH(bool, roundTrips);
        QFETCH(QString, unknownError);
        QFETCH(QString, nullError);
        QCOMPARE(texts, expectedTexts);
        QVERIFY(roundTrips);
        QCOMPARE(unknownError,
                 "`no-such-text` is not one of the supported values: " + expectedTexts);
        QCOMPARE(nullError, "A value must be provided. Supported values: " + expectedTexts);
    }

    void longEnumerations()
    {
        QCOMPARE(enumCount<ActionMethod>(), std::size_t(39));
        QCOMPARE(QString::fromStdString(enumName(ActionMethod::getCurrentProfileName)),
                 "getCurrentProfileName");
        QCOMPARE(enumFromJson<ActionMethod>(Json("asyncTestDelay")), ActionMethod::asyncTestDelay);
        QCOMPARE(enumCount<RuleAction>(), std::size_t(33));
    }

    void readEdgeCases_data()
    {
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("expected");
        QTest::newRow("DnsMode member name")
            << enumReadError<DnsMode>(Json("fakeIp"))
            << "`fakeIp` is not one of the supported values: normal, fake-ip, redir-host, hosts";
        QTest::newRow("controller on another port")
            << enumReadError<ExternalControllerStatus>(Json("127.0.0.1:9091"))
            << "`127.0.0.1:9091` is not one of the supported values: , 127.0.0.1:9090";
        QTest::newRow("Mode in other case")
            << enumReadError<Mode>(Json("Rule"))
            << "`Rule` is not one of the supported values: rule, global, direct";
        QTest::newRow("ResultType as text")
            << enumReadError<ResultType>(Json("success"))
            << "`success` is not one of the supported values: 0, -1";
        QTest::newRow("ResultType other number")
            << enumReadError<ResultType>(Json(1)) << "`1` is not one of the supported values: 0, -1";
    }

    void readEdgeCases()
    {
        QFETCH(QString, error);
        QFETCH(QString, expected);
        QCOMPARE(error, expected);
    }

    void specialTexts()
    {
        QCOMPARE(enumFromJson<DnsMode>(Json("fake-ip")), DnsMode::fakeIp);
        QVERIFY(enumToJson(DnsMode::fakeIp) == Json("fake-ip"));
        QVERIFY(enumToJson(DnsMode::redirHost) == Json("redir-host"));
        QVERIFY(enumToJson(ExternalControllerStatus::close) == Json(""));
        QVERIFY(enumToJson(ExternalControllerStatus::open) == Json("127.0.0.1:9090"));
        QCOMPARE(enumFromJson<ExternalControllerStatus>(Json("")), ExternalControllerStatus::close);
        QCOMPARE(externalControllerAddress(ExternalControllerStatus::open), "127.0.0.1:9090");
        QCOMPARE(externalControllerAddress(ExternalControllerStatus::close), "");
        QCOMPARE(enumFromJson<ResultType>(Json(-1)), ResultType::error);
        QCOMPARE(enumFromJson<ResultType>(Json(0)), ResultType::success);
        QVERIFY(enumToJson(ResultType::error) == Json(-1));
        QCOMPARE(QString::fromStdString(enumText(GroupType::URLTest)), "GroupType.URLTest");
        QCOMPARE(QString::fromStdString(enumText(Mode::rule)), "Mode.rule");
    }

    void groupTypes()
    {
        QCOMPARE(groupTypeValueList(),
                 QStringList({"Selector", "URLTest", "Fallback", "LoadBalance", "Relay"}));
        QVERIFY(isComputedSelected(GroupType::URLTest));
        QVERIFY(isComputedSelected(GroupType::Fallback));
        QVERIFY(!isComputedSelected(GroupType::Selector));
        QVERIFY(!isComputedSelected(GroupType::LoadBalance));
        QVERIFY(!isComputedSelected(GroupType::Relay));

        QCOMPARE(parseProfileType("url-test"), GroupType::URLTest);
        QCOMPARE(parseProfileType("select"), GroupType::Selector);
        QCOMPARE(parseProfileType("fallback"), GroupType::Fallback);
        QCOMPARE(parseProfileType("load-balance"), GroupType::LoadBalance);
        QCOMPARE(parseProfileType("relay"), GroupType::Relay);
        QVERIFY_THROWS_EXCEPTION(UnimplementedError, parseProfileType("URLTest"));
        QVERIFY_THROWS_EXCEPTION(UnimplementedError, parseProfileType("Select"));
        for (const GroupType type : enumValues<GroupType>())
            QCOMPARE(parseProfileType(profileTypeWord(type)), type);
    }

    void ruleActions()
    {
        QCOMPARE(ruleActionWord(RuleAction::DOMAIN_SUFFIX), "DOMAIN-SUFFIX");
        QCOMPARE(ruleActionWord(RuleAction::SUB_RULE), "SUB-RULE");
        QCOMPARE(ruleActionWord(RuleAction::PROCESS_NAME_REGEX), "PROCESS-NAME-REGEX");
        QCOMPARE(ruleActionWord(RuleAction::IP_CIDR6), "IP-CIDR6");
        QCOMPARE(ruleActionForWord(u"RULE-SET"), std::optional(RuleAction::RULE_SET));
        QVERIFY(!ruleActionForWord(u"domain-suffix"));
        QVERIFY(!ruleActionForWord(u"DOMAIN_SUFFIX"));

        const auto &added = addedRuleActions();
        QCOMPARE(added.size(), std::size_t(30));
        QCOMPARE(added.front(), RuleAction::DOMAIN);
        QCOMPARE(added.back(), RuleAction::NOT);
        for (const RuleAction excluded : {RuleAction::RULE_SET, RuleAction::SUB_RULE,
                                          RuleAction::MATCH})
            QVERIFY(std::find(added.begin(), added.end(), excluded) == added.end());

        QStringList withParams;
        for (const RuleAction action : enumValues<RuleAction>())
            if (hasParams(action))
                withParams << ruleActionWord(action);
        QCOMPARE(withParams, QStringList({"IP-CIDR", "IP-CIDR6", "IP-SUFFIX", "IP-ASN", "GEOIP",
                                          "SRC-IP-ASN", "RULE-SET"}));
    }

    void dashboardCards()
    {
        QStringList wide;
        QStringList offered;
        for (const DashboardWidget w : enumValues<DashboardWidget>()) {
            QVERIFY(dashboardWidgetColumns(w) == 8 || dashboardWidgetColumns(w) == 4);
            if (dashboardWidgetColumns(w) == 8)
                wide << QString::fromStdString(enumName(w));
            if (isDashboardWidgetSupported(w))
                offered << QString::fromStdString(enumName(w));
        }
        QCOMPARE(wide, QStringList({"networkSpeed", "outboundModeV2"}));
        QCOMPARE(offered.size(), 9);
        QVERIFY(!offered.contains("vpnButton"));
        QCOMPARE(dashboardWidgetPlatforms(DashboardWidget::tunButton),
                 std::vector({SupportPlatform::Linux, SupportPlatform::MacOS,
                              SupportPlatform::Windows}));
        QCOMPARE(currentPlatform(), SupportPlatform::Windows);
    }

    void declarationOrder()
    {
        QCOMPARE(nextEnumValue(Mode::rule), Mode::global);
        QCOMPARE(nextEnumValue(Mode::direct), Mode::rule);
        QCOMPARE(enumIndex(PageLabel::userInfo), std::size_t(2));
        QCOMPARE(enumIndex(PageLabel::tools), std::size_t(6));
    }
};

QTEST_GUILESS_MAIN(TestEnums)
#include "tst_enums.moc"
