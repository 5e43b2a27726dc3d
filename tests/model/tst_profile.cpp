#include <QtTest>

#include <QSet>

#include "model/profile.h"

using namespace ovra;

namespace {

Json parseProfile(const QString &text)
{
    return Json::parse(text.toStdString());
}

Profile richProfile()
{
    Profile profile;
    profile.id = "1714560000000";
    profile.label = "Provider";
    profile.currentGroupName = "Proxy";
    profile.url = "https://panel.invalid/api/v1/client/subscribe?token=SECRET";
    profile.lastUpdateDate = LocalDateTime::parse("2024-05-01T12:34:56.123456");
    profile.autoUpdateDuration = std::chrono::minutes(90);
    profile.subscriptionInfo = SubscriptionInfo{1, 2, 3, 1735689600};
    profile.autoUpdate = false;
    profile.selectedMap = {{"Proxy", "HK"}, {"Auto", "JP"}};
    profile.unfoldSet = {"Proxy", "Auto"};
    profile.overrideData.enable = true;
    profile.overrideData.rule.type = OverrideRuleType::override;
    profile.overrideData.rule.overrideRules = {Rule{"o1", "MATCH,DIRECT"}};
    profile.overwrite.type = OverwriteType::script;
    profile.overwrite.standardOverwrite.addedRules = {Rule{"r1", "DOMAIN,a.com,REJECT"}};
    profile.overwrite.standardOverwrite.disabledRuleIds = {"r0"};
    profile.overwrite.scriptOverwrite.scriptId = "s1";
    return profile;
}

QStringList profileKeys(const Json &json)
{
    QStringList out;
    for (auto it = json.begin(); it != json.end(); ++it)
        out.append(QString::fromStdString(it.key()));
    return out;
}

} // namespace

class TestProfile : public QObject
{
    Q_OBJECT

private slots:
    void roundTrips_data();
    void roundTrips();
    void writesTwelveKeys();
    void minimalJsonTakesDefaults();
    void readErrors_data();
    void readErrors();
    void overwriteTypeErrorNamesValues();
    void updatingFlagIsTransient();
    void textFormHidesUrlQuery_data();
    void textFormHidesUrlQuery();
    void normalProfile();
    void normalIdsAreUnique();
    void getProfile();
    void fileNameOfId_data();
    void fileNameOfId();
    void dateTimeText_data();
    void dateTimeText();
    void datesBeyondTheRange_data();
    void datesBeyondTheRange();
    void subscriptionInfoJson();
};

void TestProfile::roundTrips_data()
{
    QTest::addColumn<Profile>("profile");
    QTest::newRow("new") << Profile::normal("https://a.invalid/sub");
    QTest::newRow("every field set") << richProfile();
    QTest::newRow("default overwrite and override") << Profile{.id = "x"};
}

void TestProfile::roundTrips()
{
    QFETCH(Profile, profile);
    const Json written = profile.toJson();
    const Profile read = Profile::fromJson(Json::parse(written.dump()));
    QCOMPARE(read, profile);
    QCOMPARE(qHash(read), qHash(profile));
    QCOMPARE(read.toJson().dump(), written.dump());
}

void TestProfile::writesTwelveKeys()
{
    const Json json = richProfile().toJson();
    QCOMPARE(profileKeys(json), (QStringList{"id", "label", "currentGroupName", "url", "lastUpdateDate",
                                      "autoUpdateDuration", "subscriptionInfo", "autoUpdate",
                                      "selectedMap", "unfoldSet", "overrideData", "overwrite"}));
    QCOMPARE(json["lastUpdateDate"].get<std::string>(), std::string("2024-05-01T12:34:56.123456"));
    QCOMPARE(json["autoUpdateDuration"].get<std::int64_t>(), std::int64_t(5400000000));
    QCOMPARE(json["selectedMap"].dump(), std::string(R"({"Proxy":"HK","Auto":"JP"})"));
    QCOMPARE(json["unfoldSet"].dump(), std::string(R"(["Proxy","Auto"])"));
    QCOMPARE(json["overwrite"].dump(),
             std::string(R"({"type":"script","standardOverwrite":{"addedRules":[{"id":"r1",)"
                         R"("value":"DOMAIN,a.com,REJECT"}],"disabledRuleIds":["r0"]},)"
                         R"("scriptOverwrite":{"scriptId":"s1"}})"));
    QCOMPARE(json["overrideData"]["rule"]["type"].get<std::string>(), std::string("override"));
    const Json bare = Profile{.id = "x"}.toJson();
    for (const char *key : {"label", "currentGroupName", "lastUpdateDate", "subscriptionInfo"})
        QVERIFY(bare[key].is_null());
}

void TestProfile::minimalJsonTakesDefaults()
{
    const Profile profile =
        Profile::fromJson(parseProfile(R"({"id": "7", "autoUpdateDuration": 3600000000.9})"));
    QCOMPARE(profile.id, QStringLiteral("7"));
    QCOMPARE(profile.url, QString());
    QCOMPARE(profile.autoUpdateDuration, std::chrono::microseconds(3600000000));
    QCOMPARE(profile.autoUpdate, true);
    QVERIFY(profile.selectedMap.empty());
    QVERIFY(profile.unfoldSet.empty());
    QCOMPARE(profile.overrideData, OverrideData{});
    QCOMPARE(profile.overrideData.rule.type, OverrideRuleType::added);
    QCOMPARE(profile.overwrite, Overwrite{});
    QCOMPARE(profile.overwrite.type, OverwriteType::standard);
    QVERIFY(!profile.overwrite.scriptOverwrite.scriptId);
    QVERIFY(!profile.subscriptionInfo);
    QVERIFY(!profile.lastUpdateDate);
}

void TestProfile::readErrors_data()
{
    QTest::addColumn<QString>("json");
    QTest::newRow("no id") << R"({"autoUpdateDuration": 1})";
    QTest::newRow("number id") << R"({"id": 7, "autoUpdateDuration": 1})";
    QTest::newRow("no duration") << R"({"id": "7"})";
    QTest::newRow("text duration") << R"({"id": "7", "autoUpdateDuration": "1h"})";
    QTest::newRow("selection not text")
        << R"({"id": "7", "autoUpdateDuration": 1, "selectedMap": {"G": 1}})";
    QTest::newRow("unfold set not a list")
        << R"({"id": "7", "autoUpdateDuration": 1, "unfoldSet": "G"})";
    QTest::newRow("bad date")
        << R"({"id": "7", "autoUpdateDuration": 1, "lastUpdateDate": "yesterday"})";
    QTest::newRow("bad added rule") << R"({"id": "7", "autoUpdateDuration": 1,
               "overwrite": {"standardOverwrite": {"addedRules": [{"id": "r"}]}}})";
    QTest::newRow("unknown overwrite type")
        << R"({"id": "7", "autoUpdateDuration": 1, "overwrite": {"type": "python"}})";
}

void TestProfile::readErrors()
{
    QFETCH(QString, json);
    QVERIFY_THROWS_EXCEPTION(std::exception, Profile::fromJson(parseProfile(json)));
}

void TestProfile::overwriteTypeErrorNamesValues()
{
    const Json json = parseProfile(R"({"type": "python"})");
    try {
        Overwrite::fromJson(json);
        QFAIL("no error");
    } catch (const ArgumentError &e) {
        QCOMPARE(QString::fromUtf8(e.what()),
                 QStringLiteral("`python` is not one of the supported values: standard, script"));
    }
    const Json nullType = parseProfile(R"({"type": null})");
    QCOMPARE(Overwrite::fromJson(nullType).type, OverwriteType::standard);
}

void TestProfile::updatingFlagIsTransient()
{
    Profile updating = richProfile();
    updating.isUpdating = true;
    QVERIFY(!(updating == richProfile()));
    QVERIFY(!updating.toJson().contains("isUpdating"));
    Json json = updating.toJson();
    json["isUpdating"] = true;
    QCOMPARE(Profile::fromJson(json).isUpdating, false);
    QVERIFY(updating.toString().endsWith(", isUpdating: true)"));
}

void TestProfile::textFormHidesUrlQuery_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("shown");
    QTest::newRow("token in query") << "https://panel.invalid/api/v1/client/subscribe?token=SECRET"
                                    << "url: https://panel.invalid/api/v1/client/subscribe,";
    QTest::newRow("user info and fragment") << "http://user:SECRET@host.invalid:8443/sub#SECRET"
                                            << "url: http://host.invalid:8443/sub,";
    QTest::newRow("no url") << ""
                            << "url: ,";
    QTest::newRow("not a url") << "SECRET"
                               << "url: <unparsed url>,";
}

void TestProfile::textFormHidesUrlQuery()
{
    QFETCH(QString, url);
    QFETCH(QString, shown);
    Profile profile = richProfile();
    profile.url = url;
    const QString text = profile.toString();
    QVERIFY2(text.contains(shown), qPrintable(text));
    QVERIFY2(!text.contains("SECRET"), qPrintable(text));
    QVERIFY(text.startsWith("Profile(id: 1714560000000, label: Provider, currentGroupName: Proxy"));
}

void TestProfile::normalProfile()
{
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    const Profile profile = Profile::normal("https://a.invalid/sub");
    QCOMPARE(profile.url, QStringLiteral("https://a.invalid/sub"));
    QCOMPARE(profile.autoUpdateDuration, std::chrono::microseconds(std::chrono::hours(1)));
    QCOMPARE(profile.autoUpdate, true);
    QVERIFY(!profile.label && !profile.lastUpdateDate && !profile.subscriptionInfo);
    bool ok = false;
    QVERIFY(profile.id.toLongLong(&ok) >= before);
    QVERIFY(ok);
}

void TestProfile::normalIdsAreUnique()
{
    // Far more than fit in one millisecond.
    QSet<QString> ids;
    qint64 previous = 0;
    for (int i = 0; i < 2000; ++i) {
        const QString id = Profile::normal().id;
        QVERIFY(id.toLongLong() > previous);
        previous = id.toLongLong();
        ids.insert(id);
    }
    QCOMPARE(ids.size(), 2000);
}

void TestProfile::getProfile()
{
    Profile first{.id = "a", .label = "first"};
    Profile second{.id = "a", .label = "second"};
    Profile other{.id = "b"};
    const QList<Profile> profiles{other, first, second};
    QCOMPARE(ovra::getProfile(profiles, QStringLiteral("a")), first);
    QCOMPARE(ovra::getProfile(profiles, QStringLiteral("zz")), std::nullopt);
    QCOMPARE(ovra::getProfile(profiles, std::nullopt), std::nullopt);
}

void TestProfile::fileNameOfId_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("fileName"); // null: rejected
    const QString rejected;
    QTest::newRow("millisecond id") << "1714560000000"
                                    << "1714560000000.yaml";
    QTest::newRow("dotted name") << "my.profile"
                                 << "my.profile.yaml";
    QTest::newRow("empty") << "" << rejected;
    QTest::newRow("dot") << "." << rejected;
    QTest::newRow("parent") << ".." << rejected;
    QTest::newRow("parent prefix") << "../config" << rejected;
    QTest::newRow("double dot inside") << "a..b" << rejected;
    QTest::newRow("slash") << "a/b" << rejected;
    QTest::newRow("absolute") << "/etc/passwd" << rejected;
    QTest::newRow("backslash") << "..\\evil" << rejected;
    QTest::newRow("drive") << "C:evil" << rejected;
    QTest::newRow("newline") << "a\nb" << rejected;
    QTest::newRow("nul") << QString(QChar(0)) << rejected;
}

void TestProfile::fileNameOfId()
{
    QFETCH(QString, id);
    QFETCH(QString, fileName);
    QCOMPARE(isSafeProfileId(id), !fileName.isNull());
    if (fileName.isNull()) {
        QVERIFY_THROWS_EXCEPTION(ArgumentError, profileFileName(id));
        QVERIFY_THROWS_EXCEPTION(ArgumentError, checkedProfileId(id));
    } else {
        QCOMPARE(profileFileName(id), fileName);
        QCOMPARE(checkedProfileId(id), id);
    }
}

void TestProfile::dateTimeText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("written");
    QTest::newRow("microseconds") << "2024-05-01T12:34:56.123456"
                                  << "2024-05-01T12:34:56.123456";
    QTest::newRow("milliseconds") << "2024-05-01T12:34:56.120"
                                  << "2024-05-01T12:34:56.120";
    QTest::newRow("whole seconds") << "2024-05-01T12:34:56"
                                   << "2024-05-01T12:34:56.000";
    QTest::newRow("blank separator") << "2024-05-01 12:34:56.5"
                                     << "2024-05-01T12:34:56.500";
    QTest::newRow("nanoseconds cut") << "2024-05-01T12:34:56.123456789"
                                     << "2024-05-01T12:34:56.123456";
    QTest::newRow("no seconds") << "2024-05-01T12:34"
                                << "2024-05-01T12:34:00.000";
}

void TestProfile::dateTimeText()
{
    QFETCH(QString, text);
    QFETCH(QString, written);
    const auto time = LocalDateTime::parse(text);
    QVERIFY(time);
    QCOMPARE(time->toIsoString(), written);
    QCOMPARE(LocalDateTime::parse(written), time);
    QCOMPARE(time->toQDateTime().toString("yyyy-MM-ddTHH:mm:ss"), written.left(19));

    // A text with a zone is that instant, shown in local time.
    const auto utc = LocalDateTime::parse("2024-05-01T10:00:00.000001Z");
    const auto offset = LocalDateTime::parse("2024-05-01T12:00:00.000001+02:00");
    QVERIFY(utc && offset);
    QCOMPARE(*utc, *offset);
    QCOMPARE(utc->millisecondsSinceEpoch(),
             QDateTime(QDate(2024, 5, 1), QTime(10, 0), Qt::UTC).toMSecsSinceEpoch());
    QVERIFY(!LocalDateTime::parse("2024-13-01T00:00:00"));
    QVERIFY(!LocalDateTime::parse("2024-05-01"));
}

void TestProfile::datesBeyondTheRange_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("kept");
    // Microseconds in 64 bits reach about the year 292,277 either way.
    QTest::newRow("year 300000") << "300000-01-01T00:00:00" << false;
    QTest::newRow("year 999999, last instant") << "999999-12-31T23:59:59.999999Z" << false;
    QTest::newRow("year -300000") << "-300000-01-01T00:00:00" << false;
    QTest::newRow("year 200000") << "200000-06-01T00:00:00" << true;
    QTest::newRow("year -200000") << "-200000-06-01T00:00:00" << true;
}

void TestProfile::datesBeyondTheRange()
{
    QFETCH(QString, text);
    QFETCH(bool, kept);
    QCOMPARE(LocalDateTime::parse(text).has_value(), kept);
    // In a stored profile such a date is no date; the profile itself still reads.
    Json json = parseProfile(R"({"id": "7", "autoUpdateDuration": 1})");
    json["lastUpdateDate"] = text.toStdString();
    const Profile profile = Profile::fromJson(json);
    QCOMPARE(profile.lastUpdateDate.has_value(), kept);
    QCOMPARE(Profile::fromJson(profile.toJson()), profile);
}

void TestProfile::subscriptionInfoJson()
{
    const SubscriptionInfo info =
        SubscriptionInfo::fromJson(parseProfile(R"({"upload": 1.9, "download": null, "total": 3e10})"));
    QCOMPARE(info, (SubscriptionInfo{1, 0, 30000000000, 0}));
    QCOMPARE(SubscriptionInfo::fromJson(info.toJson()), info);
    QCOMPARE(info.toJson().dump(),
             std::string(R"({"upload":1,"download":0,"total":30000000000,"expire":0})"));
}

QTEST_GUILESS_MAIN(TestProfile)
#include "tst_profile.moc"
