/*
 * Tests the account records read from panel JSON: UserInfo, UserSubscribe with its nested plan and
 * account::Price, and GuestConfig. Most slots are data-driven, with a _data function adding QTest
 * rows and a body that fetches each row and feeds fromJson either inline JSON text or a fixture
 * file. A read counts as failed only when it throws JsonTypeError, which readFails detects. Most
 * record tests also check that toJson output reads back equal. subscriptionUsability is checked
 * against a fixed millisecond clock, and isTrialSubscription against plan names.
 */
#include <QTest>

#include "panel/account_records.h"
#include "support/test_support.h"

using namespace ovra;

// Registers the enum so it can be a QTest column type through addColumn and QFETCH in
// usability_data.
Q_DECLARE_METATYPE(ovra::SubscriptionUsability)

namespace {

// Reads NUL-terminated JSON text; used for the inline raw-string cases.
Json parse(const char *text)
{
    return Json::parse(text);
}

// Loads a named file from the "panel/" test data and parses it.
Json fixture(const QString &name)
{
    const QByteArray bytes = ovra::test::readData(QStringLiteral("panel/") + name);
    // The parse is bounded by the byte count rather than by a terminating NUL.
    return Json::parse(bytes.constData(), bytes.constData() + bytes.size());
}

// Returns true only when read throws JsonTypeError and false when it returns normally. Any other
// exception escapes and fails the test slot.
template <class Fn> bool readFails(Fn read)
{
    try {
        read();
        return false;
    } catch (const JsonTypeError &) {
        return true;
    }
}

} // namespace

// The account records: lenient flags and prices, strict types elsewhere, round trips through
// their JSON, and when a subscription is usable.
class TestAccountRecords : public QObject
{
    Q_OBJECT

private slots:
    // Only integer 1 and boolean true set a flag. Every other value, including 2, 1.0, the text
    // "1", null and an object, reads as false without throwing.
    void userInfoFlags_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<bool>("flag");
        QTest::newRow("integer 1") << QByteArray("1") << true;
        QTest::newRow("true") << QByteArray("true") << true;
        QTest::newRow("integer 0") << QByteArray("0") << false;
        QTest::newRow("integer 2") << QByteArray("2") << false;
        QTest::newRow("real 1.0") << QByteArray("1.0") << false;
        QTest::newRow("text 1") << QByteArray("\"1\"") << false;
        QTest::newRow("false") << QByteArray("false") << false;
        QTest::newRow("null") << QByteArray("null") << false;
        QTest::newRow("object") << QByteArray("{}") << false;
    }
    void userInfoFlags()
    {
        QFETCH(QByteArray, value);
        QFETCH(bool, flag);
        // Each row is tried under all four flag keys, one key per object, so the four flags must
        // share the same reading rule.
        for (const char *key : {"banned", "auto_renewal", "remind_expire", "remind_traffic"}) {
            // For the "real 1.0" row and the banned key, this builds {"banned":1.0}.
            const Json json = Json::parse("{\"" + QByteArray(key) + "\":" + value + "}");
            const UserInfo info = UserInfo::fromJson(json);
            // Picks the field that belongs to the current key; the last branch covers
            // remind_traffic.
            const bool read = std::string(key) == "banned"          ? info.banned
                              : std::string(key) == "auto_renewal"  ? info.autoRenewal
                              : std::string(key) == "remind_expire" ? info.remindExpire
                                                                    : info.remindTraffic;
            // The key is the failure message, so a failing row names the flag that disagreed.
            QVERIFY2(read == flag, key);
        }
    }

    void userInfoDefaultsAndNumbers()
    {
        // The integer 1250 reads into a double and discount becomes an optional holding 8.0.
        // Missing keys give an empty email and createdAt 0. A null last_login_at leaves the
        // optional empty, just as the absent expired_at does.
        const UserInfo info = UserInfo::fromJson(parse(R"({"balance": 1250, "transfer_enable": 1.5,
            "discount": 8, "last_login_at": null})"));
        QCOMPARE(info.balance, 1250.0);
        QCOMPARE(info.transferEnable, 1.5);
        QCOMPARE(info.discount, std::optional<double>(8.0));
        QCOMPARE(info.email, QString());
        QCOMPARE(info.createdAt, 0);
        QVERIFY(!info.lastLoginAt);
        QVERIFY(!info.expiredAt);
        // The flags are written as booleans and everything reads back the same.
        const Json written = info.toJson();
        // The flags must be written as JSON booleans, not as integers.
        QVERIFY(written["banned"].is_boolean());
        QCOMPARE(UserInfo::fromJson(written), info);
    }

    // Integers are strict: a real, even a whole one, or a text fails the whole read.
    void strictIntegersRejectOtherKinds_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("fails");
        QTest::newRow("user created_at text") << QByteArray(R"({"created_at":"17"})") << true;
        QTest::newRow("user created_at 1.0") << QByteArray(R"({"created_at":1.0})") << true;
        QTest::newRow("user created_at 17") << QByteArray(R"({"created_at":17})") << false;
        QTest::newRow("user plan_id 2.5") << QByteArray(R"({"plan_id":2.5})") << true;
        QTest::newRow("user telegram_id 1e3") << QByteArray(R"({"telegram_id":1e3})") << true;
        QTest::newRow("user balance text") << QByteArray(R"({"balance":"12"})") << true;
        QTest::newRow("user email number") << QByteArray(R"({"email":5})") << true;
        // 18446744073709551615 is 2^64 − 1. It is above the largest qint64, so even this whole
        // JSON integer must make the read throw.
        QTest::newRow("user integer beyond 64 bits")
            << QByteArray(R"({"created_at":18446744073709551615})") << true;
    }
    void strictIntegersRejectOtherKinds()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, fails);
        // The lambda discards the record; only whether the read throws matters.
        QCOMPARE(readFails([&] { UserInfo::fromJson(Json::parse(json.toStdString())); }), fails);
    }

    void subscriptionStrictFields_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("fails");
        // The traffic counter u rejects a whole real just as UserInfo integers do.
        QTest::newRow("u as 1.0") << QByteArray(R"({"u":1.0})") << true;
        QTest::newRow("expired_at text") << QByteArray(R"({"expired_at":"0"})") << true;
        QTest::newRow("token number") << QByteArray(R"({"token":123})") << true;
        QTest::newRow("plan a list") << QByteArray(R"({"plan":[]})") << true;
        // Plan flags differ: show must be a real boolean, so 1 throws, while sell accepts 1 the
        // lenient way.
        QTest::newRow("plan.show as 1") << QByteArray(R"({"plan":{"show":1}})") << true;
        QTest::newRow("plan.renew true") << QByteArray(R"({"plan":{"renew":true}})") << false;
        QTest::newRow("plan.sell as 1") << QByteArray(R"({"plan":{"sell":1}})") << false;
        QTest::newRow("plan.id as 3.0") << QByteArray(R"({"plan":{"id":3.0}})") << true;
        QTest::newRow("plan.prices a text") << QByteArray(R"({"plan":{"prices":"x"}})") << true;
        // Keys the record does not know are skipped rather than rejected.
        QTest::newRow("unknown keys ignored") << QByteArray(R"({"alive_ip":2})") << false;
    }
    void subscriptionStrictFields()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, fails);
        QCOMPARE(readFails([&] { UserSubscribe::fromJson(Json::parse(json.toStdString())); }),
                 fails);
    }

    void subscriptionFromThePanel()
    {
        const UserSubscribe subscription = UserSubscribe::fromJson(fixture("user_subscribe.json"));
        QCOMPARE(subscription.planId, 3);
        QCOMPARE(subscription.token, QStringLiteral("f3c9a1e07b5d42c8"));
        QCOMPARE(subscription.transferEnable, Q_INT64_C(107374182400));
        // Checks that the non-ASCII plan name in the fixture bytes reaches the QString intact.
        QCOMPARE(subscription.plan.name, QStringLiteral("标准 Standard"));
        QVERIFY(subscription.plan.sell);
        QCOMPARE(subscription.plan.deviceLimit, std::optional<qint64>(3));
        QCOMPARE(subscription.plan.prices.monthly, 1500.0);
        QCOMPARE(subscription.plan.prices.quarterly, 4000.5);
        QCOMPARE(subscription.plan.prices.yearly, 0.0);
        QCOMPARE(subscription.plan.prices.onetime, 0.0);
        // The round trip covers the whole record, including the nested plan and its prices.
        QCOMPARE(UserSubscribe::fromJson(subscription.toJson()), subscription);
        // The token stays out of the text form that logs show.
        QVERIFY(!subscription.toString().contains(subscription.token));
    }

    void subscriptionWithoutPlanOrExpiry()
    {
        // With no plan key, the plan stays default-constructed. A null expired_at reads as 0.
        const UserSubscribe subscription =
            UserSubscribe::fromJson(parse(R"({"expired_at": null, "token": "t"})"));
        QCOMPARE(subscription.expiredAt, 0);
        QCOMPARE(subscription.plan.id, 0);
        QCOMPARE(subscription.plan.name, QString());
        QVERIFY(!subscription.plan.sell);
        QCOMPARE(subscription.plan.prices, account::Price{});
        // Even at a far later clock, an expiredAt of 0 does not count as expired.
        QCOMPARE(subscriptionUsability(subscription, Q_INT64_C(4102444800000)),
                 SubscriptionUsability::usable);
    }

    // Numbers and numeric text, trimmed of spaces, become the amount. Anything else, including
    // non-finite or out-of-range text, becomes 0.0 without throwing.
    void pricesReadLeniently_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<double>("monthly");
        QTest::newRow("number") << QByteArray("1500") << 1500.0;
        QTest::newRow("real") << QByteArray("12.34") << 12.34;
        QTest::newRow("decimal text") << QByteArray("\"19.9\"") << 19.9;
        QTest::newRow("text with spaces") << QByteArray("\" 7 \"") << 7.0;
        QTest::newRow("text not a number") << QByteArray("\"abc\"") << 0.0;
        QTest::newRow("boolean") << QByteArray("true") << 0.0;
        QTest::newRow("null") << QByteArray("null") << 0.0;
        QTest::newRow("list") << QByteArray("[1]") << 0.0;
        // A non-finite amount is no amount: NaN on the page and a record unequal to itself.
        QTest::newRow("text nan") << QByteArray("\"nan\"") << 0.0;
        QTest::newRow("text inf") << QByteArray("\"inf\"") << 0.0;
        QTest::newRow("text -Infinity") << QByteArray("\"-Infinity\"") << 0.0;
        QTest::newRow("text past the double range") << QByteArray("\"1e999\"") << 0.0;
    }
    void pricesReadLeniently()
    {
        QFETCH(QByteArray, value);
        QFETCH(double, monthly);
        const account::Price price =
            account::Price::fromJson(Json::parse("{\"monthly\":" + value.toStdString() + "}"));
        QCOMPARE(price.monthly, monthly);
        // Whatever kind the input had, toJson writes the amount back as a JSON number.
        QVERIFY(price.toJson()["monthly"].is_number());
        // Equality after the round trip holds only because non-finite values were already mapped
        // to 0.0.
        QCOMPARE(account::Price::fromJson(price.toJson()), price);
    }

    // Usability at its boundaries; now is 2_000_000_000 s.
    void usability_data()
    {
        QTest::addColumn<qint64>("transfer");
        QTest::addColumn<qint64>("up");
        QTest::addColumn<qint64>("down");
        QTest::addColumn<qint64>("expiredAt");
        QTest::addColumn<SubscriptionUsability>("usability");
        // expiredAt is given in seconds, but subscriptionUsability receives now in milliseconds,
        // as 2000000000 × 1000.
        const qint64 now = 2000000000;
        using U = SubscriptionUsability;
        // Here u + d = 600 + 400 = 1000, which reaches transferEnable and counts as exhausted. In
        // the next row the sum is 999, so one byte is still left.
        QTest::newRow("traffic used up exactly")
            << qint64(1000) << qint64(600) << qint64(400) << qint64(0) << U::trafficExhausted;
        QTest::newRow("one byte left")
            << qint64(1000) << qint64(600) << qint64(399) << qint64(0) << U::usable;
        // A transferEnable of 0 means no limit, so any amount of traffic stays usable.
        QTest::newRow("no limit, any traffic")
            << qint64(0) << qint64(1) << qint64(1LL << 50) << qint64(0) << U::usable;
        QTest::newRow("expired a second ago")
            << qint64(1000) << qint64(0) << qint64(0) << now - 1 << U::expired;
        // An expiredAt of exactly now is still usable, so expiry needs expiredAt × 1000 to be
        // strictly below now.
        QTest::newRow("expires exactly now")
            << qint64(1000) << qint64(0) << qint64(0) << now << U::usable;
        QTest::newRow("expires in a second")
            << qint64(0) << qint64(0) << qint64(0) << now + 1 << U::usable;
        // When both traffic and time have run out, traffic exhaustion is the result reported.
        QTest::newRow("exhausted and expired")
            << qint64(10) << qint64(10) << qint64(0) << now - 1 << U::trafficExhausted;
        // u + d would overflow qint64 here, yet the result must still be exhaustion.
        QTest::newRow("traffic sum beyond 64 bits")
            << qint64(1000) << std::numeric_limits<qint64>::max() << qint64(1) << qint64(0)
            << U::trafficExhausted;
        // expiredAt × 1000 would overflow here, yet the result must still be a usable, far-off
        // expiry.
        QTest::newRow("expiry beyond milliseconds range")
            << qint64(0) << qint64(0) << qint64(0) << std::numeric_limits<qint64>::max()
            << U::usable;
    }
    void usability()
    {
        QFETCH(qint64, transfer);
        QFETCH(qint64, up);
        QFETCH(qint64, down);
        QFETCH(qint64, expiredAt);
        QFETCH(SubscriptionUsability, usability);
        // Only the four fields set below vary between rows; the rest keep their default values.
        UserSubscribe subscription;
        subscription.transferEnable = transfer;
        subscription.u = up;
        subscription.d = down;
        subscription.expiredAt = expiredAt;
        QCOMPARE(subscriptionUsability(subscription, Q_INT64_C(2000000000000)), usability);
    }

    void trialPlans_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("trial");
        // The match ignores case and finds the keyword anywhere in the name. Chinese keywords
        // count as well.
        QTest::newRow("Trial") << "Free TRIAL week" << true;
        QTest::newRow("试用") << "新用户试用" << true;
        QTest::newRow("体验") << "体验套餐" << true;
        QTest::newRow("standard") << "Standard" << false;
    }
    void trialPlans()
    {
        QFETCH(QString, name);
        QFETCH(bool, trial);
        UserSubscribe subscription;
        subscription.plan.name = name;
        QCOMPARE(isTrialSubscription(subscription), trial);
    }

    void guestConfig()
    {
        const GuestConfig config = GuestConfig::fromJson(fixture("guest_config.json"));
        QCOMPARE(config.tosUrl, std::optional<QString>(QStringLiteral("https://example.com/tos")));
        QCOMPARE(config.isEmailVerify, 0);
        QCOMPARE(config.isInviteForce, 1);
        QCOMPARE(config.isRecaptcha, 0);
        // Non-text entries in the fixture's whitelist come back as their text: "5", "2.5" and
        // "true".
        QCOMPARE(config.emailWhitelistSuffix, (QStringList{"gmail.com", "5", "2.5", "true"}));
        // With no usable logo in the fixture, the optional stays empty.
        QVERIFY(!config.logo);
        QCOMPARE(GuestConfig::fromJson(config.toJson()), config);
    }

    void guestConfigWhitelistMustBeAList()
    {
        // A number in place of the whitelist list throws, while null is accepted.
        QVERIFY(readFails([] { GuestConfig::fromJson(parse(R"({"email_whitelist_suffix":0})")); }));
        QVERIFY(
            !readFails([] { GuestConfig::fromJson(parse(R"({"email_whitelist_suffix":null})")); }));
    }
};

// Runs the tests without a GUI application. The moc include is needed because a Q_OBJECT class is
// declared in this .cpp file.
QTEST_GUILESS_MAIN(TestAccountRecords)
#include "tst_account_records.moc"
