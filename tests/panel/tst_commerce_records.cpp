/*
 * Checks the panel's shop record readers (plans, orders, invite codes, gift cards and recharge
 * cards) and the text helpers used by the card page. The readers handle bad input in two ways:
 * some fields are lenient and fall back to a default or empty value on a wrong type, while others
 * are strict and throw JsonTypeError. The tests pin down which behaviour each field has. Many
 * records are also written with toJson and read back to check the round trip. Plan names are
 * checked across languages, and the HTML stripping is checked on edge inputs.
 */
#include <QTest>

#include "panel/commerce_records.h"
#include "panel/html_text.h"
#include "support/scoped_language.h"

using namespace ovra;

// Lets data columns and QFETCH carry optional values, which the tables use to express "no result".
Q_DECLARE_METATYPE(std::optional<qint64>)
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

Json parse(const QByteArray &text)
{
    return Json::parse(text.toStdString());
}

// Runs the read inside a lambda and reports whether it threw JsonTypeError; other exceptions are
// not caught.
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

// The shop records' reading rules and the card page's text functions.
class TestCommerceRecords : public QObject
{
    Q_OBJECT

private slots:
    void planNameSellAndShow_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("sell");
        QTest::addColumn<bool>("show");
        // A name that is missing, null or not a text reads as the placeholder. A missing sell
        // reads as true and a missing show reads as false.
        QTest::newRow("empty object") << QByteArray("{}") << "未知" << true << false;
        QTest::newRow("name null") << QByteArray(R"({"name":null})") << "未知" << true << false;
        QTest::newRow("name a number") << QByteArray(R"({"name":7})") << "未知" << true << false;
        QTest::newRow("sell 0") << QByteArray(R"({"name":"A","sell":0})") << "A" << false << false;
        // A null sell counts as present and false, unlike a missing sell, which reads as true.
        QTest::newRow("sell null") << QByteArray(R"({"sell":null})") << "未知" << false << false;
        QTest::newRow("sell 1, show 1")
            << QByteArray(R"({"sell":1,"show":1})") << "未知" << true << true;
        QTest::newRow("sell true, show true")
            << QByteArray(R"({"sell":true,"show":true})") << "未知" << true << true;
        // Only the number 1 or JSON true count as set: the text "1" and the number 2 both read as
        // false.
        QTest::newRow("sell text, show 2")
            << QByteArray(R"({"sell":"1","show":2})") << "未知" << false << false;
    }
    void planNameSellAndShow()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, name);
        QFETCH(bool, sell);
        QFETCH(bool, show);
        const shop::Plan plan = shop::Plan::fromJson(parse(json));
        QCOMPARE(plan.name, name);
        QCOMPARE(plan.sell, sell);
        QCOMPARE(plan.show, show);
    }

    // The placeholder a nameless plan reads as is never shown: the user reads "Unknown plan" in
    // the language of the moment, also for a plan read back from the cache (where the placeholder
    // stands as a text, as caches written before kept it too).
    void unnamedPlanShowsUnknownInTheLanguage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("shown");
        QTest::newRow("en, no name") << "en" << QByteArray("{}") << "Unknown plan";
        QTest::newRow("ja, name null") << "ja" << QByteArray(R"({"name":null})") << "不明なプラン";
        QTest::newRow("zh_CN, name a number")
            << "zh_CN" << QByteArray(R"({"name":7})") << "未知套餐";
        // A stored placeholder text is treated like a missing name, so a plan read from an older
        // cache still shows the translated text.
        QTest::newRow("en, placeholder from a cache")
            << "en" << QByteArray(R"({"name":"未知"})") << "Unknown plan";
        QTest::newRow("ru, named") << "ru" << QByteArray(R"({"name":"Pro"})") << "Pro";
    }
    void unnamedPlanShowsUnknownInTheLanguage()
    {
        QFETCH(QString, language);
        QFETCH(QByteArray, json);
        QFETCH(QString, shown);
        // The language is set before the read because shownName is expected to produce text in it.
        const test::ScopedLanguage scoped(language);
        const shop::Plan plan = shop::Plan::fromJson(parse(json));
        QCOMPARE(plan.shownName(), shown);
        // The placeholder written by toJson reads back as a plan equal to the first one.
        const shop::Plan cached = shop::Plan::fromJson(plan.toJson());
        QCOMPARE(cached, plan);
        QCOMPARE(cached.shownName(), shown);
    }

    void planLenientNumbers()
    {
        // Integer fields accept only JSON integers. "3", 2.0 and null give 0 for the plain fields.
        // The optional fields device_limit and created_at stay empty for "3" and 1.5 instead of
        // throwing. The text "100" gives 0.0 for transfer_enable.
        const shop::Plan plan = shop::Plan::fromJson(parse(R"({"id":"3","group_id":2.0,
            "transfer_enable":"100","speed_limit":null,"sort":4,"device_limit":"3",
            "created_at":1.5,"updated_at":1700000000})"));
        QCOMPARE(plan.id, 0);
        QCOMPARE(plan.groupId, 0);
        QCOMPARE(plan.transferEnable, 0.0);
        QCOMPARE(plan.speedLimit, 0);
        QCOMPARE(plan.sort, 4);
        QVERIFY(!plan.deviceLimit);
        QVERIFY(!plan.createdAt);
        QCOMPARE(plan.updatedAt, std::optional<qint64>(1700000000));
    }

    void planPrices()
    {
        const shop::Plan plan = shop::Plan::fromJson(parse(R"({"month_price":1500})"));
        QCOMPARE(plan.monthPrice, std::optional<double>(1500));
        QVERIFY(!plan.yearPrice && !plan.onetimePrice && !plan.quarterPrice && !plan.resetPrice);
        // Prices are strict: a text or a boolean price throws instead of reading as empty, unlike
        // the lenient counts above.
        QVERIFY(readFails([] { shop::Plan::fromJson(parse(R"({"month_price":"1500"})")); }));
        QVERIFY(readFails([] { shop::Plan::fromJson(parse(R"({"reset_price":true})")); }));
    }

    void planContentIsPlainText_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<std::optional<QString>>("text");
        // Content is reduced to its body text. White space only, or a body with no text, gives no
        // content at all instead of an empty text.
        QTest::newRow("bold and reference")
            << "<p>Fast <b>and</b> safe &amp; sound</p>"
            << std::optional<QString>(QStringLiteral("Fast and safe & sound"));
        QTest::newRow("white space only") << " \n\t " << std::optional<QString>();
        QTest::newRow("empty paragraph") << "<p></p>" << std::optional<QString>();
        QTest::newRow("plain text") << "100 GB" << std::optional<QString>(QStringLiteral("100 GB"));
        // Trimming runs on the raw HTML before references are decoded: "  <p>a</p>  " is trimmed
        // to "<p>a</p>", which then gives "a".
        QTest::newRow("trimmed first")
            << "  <p>a</p>  " << std::optional<QString>(QStringLiteral("a"));
        QTest::newRow("numeric references")
            << "&#20013;&#x6587;&lt;ok&gt;" << std::optional<QString>(QStringLiteral("中文<ok>"));
        // The cached form must keep what the reader would otherwise change.
        QTest::newRow("carriage return reference")
            << "a&#13;b&#13;\nc" << std::optional<QString>(QStringLiteral("a\rb\r\nc"));
        // Because trimming happens before decoding, blanks produced by &#160;, &nbsp; or &#32; at
        // the ends survive.
        QTest::newRow("blanks at the ends by reference")
            << "&#160; x &nbsp;&#32;" << std::optional<QString>(QStringLiteral("\u00a0 x \u00a0 "));
        // The raw text starts with "<p>", so nothing is trimmed and the blanks inside the
        // paragraph stay as the content.
        QTest::newRow("blanks only, inside the body")
            << "<p> \t </p>" << std::optional<QString>(QStringLiteral(" \t "));
        // References are decoded in a single pass: "&amp;amp;" becomes "&amp;", not "&". The round
        // trip below then requires that this text comes back unchanged.
        QTest::newRow("markup characters by reference")
            << "&lt;b&gt; &amp;amp; &quot;"
            << std::optional<QString>(QStringLiteral("<b> &amp; \""));
    }
    void planContentIsPlainText()
    {
        QFETCH(QString, html);
        QFETCH(std::optional<QString>, text);
        Json json = Json::object();
        json["content"] = html.toStdString();
        const shop::Plan plan = shop::Plan::fromJson(json);
        QCOMPARE(plan.content, text);
        // Written as the text, which reads back as the same text.
        QCOMPARE(shop::Plan::fromJson(plan.toJson()).content, text);
    }

    void planRoundTrip()
    {
        shop::Plan plan;
        plan.id = 4;
        plan.name = QStringLiteral("Pro");
        plan.sell = false;
        plan.show = true;
        plan.deviceLimit = 5;
        plan.yearPrice = 12000.5;
        plan.content = QStringLiteral("Unlimited");
        const Json json = plan.toJson();
        // Only a few fields were set, yet the object has 20 keys, so unset fields are written too;
        // adding a field to Plan changes this count.
        QCOMPARE(json.size(), std::size_t(20));
        QCOMPARE(shop::Plan::fromJson(json), plan);
    }

    void bodyText_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("text");
        // Tags disappear without adding breaks or spaces, so the break and the list item join into
        // "abc".
        QTest::newRow("nested markup") << "<div><p>a<br>b</p><ul><li>c</li></ul></div>"
                                       << "abc";
        QTest::newRow("comment dropped") << "a<!-- hidden -->b"
                                         << "ab";
        // The contents of title and style are dropped, but a script inside the body is kept as
        // text, as the next row shows.
        QTest::newRow("head parts dropped") << "<title>T</title><style>p{}</style><p>body</p>"
                                            << "body";
        QTest::newRow("script in body is text") << "<p>x</p><script>if (a<b) y()</script>"
                                                << "xif (a<b) y()";
        // A '<' that does not start a tag is kept. A tag left open at the end, as in "a<b", is
        // dropped.
        QTest::newRow("stray less-than") << "a < b"
                                         << "a < b";
        // A '>' inside a quoted attribute value does not end the tag.
        QTest::newRow("quoted attribute with >") << "<a title=\"x>y\">link</a>"
                                                 << "link";
        // Unknown named references are left as written, while "&amp" without a semicolon still
        // decodes to "&".
        QTest::newRow("unknown reference kept") << "AT&T &bogus; &amp"
                                                << "AT&T &bogus; &";
        QTest::newRow("nbsp") << "a&nbsp;b" << QStringLiteral("a\u00a0b");
        // Code point 0 and any value above 0x10FFFF each become U+FFFD.
        QTest::newRow("bad code point") << "&#0;&#x110000;" << QStringLiteral("\ufffd\ufffd");
        // CRLF and a lone CR both become LF. A CR written as &#13; survives, as the plain-text
        // rows show, because line breaks are normalised before references are decoded.
        QTest::newRow("line breaks normalised") << "a\r\nb\rc"
                                                << "a\nb\nc";
        QTest::newRow("unclosed tag") << "a<b"
                                      << "a";
    }
    void bodyText()
    {
        QFETCH(QString, html);
        QFETCH(QString, text);
        QCOMPARE(htmlBodyText(html), text);
    }

    void orders()
    {
        const Order order = Order::fromJson(parse(R"({"plan_id":3,"trade_no":"2024X",
            "total_amount":1500,"period":"month_price","status":0,"created_at":1700000000,
            "plan":{"id":3,"name":"Standard","onetime_price":null,"content":"<p>x</p>"}})"));
        QCOMPARE(order.tradeNo, std::optional<QString>(QStringLiteral("2024X")));
        QCOMPARE(order.totalAmount, std::optional<double>(1500));
        QCOMPARE(order.plan->name, QStringLiteral("Standard"));
        // An empty object reads as a default Order with every field empty.
        QCOMPARE(Order::fromJson(parse("{}")), Order{});
        // A nested plan is stricter than a bare Plan: both a name-only plan and an id-only plan
        // throw, though Plan::fromJson accepts {}.
        QVERIFY(readFails([] { Order::fromJson(parse(R"({"plan":{"name":"x"}})")); }));
        QVERIFY(readFails([] { Order::fromJson(parse(R"({"plan":{"id":1}})")); }));
        // plan_id and status are strict integers here: "3" and 1.0 throw, unlike the lenient plan
        // fields.
        QVERIFY(readFails([] { Order::fromJson(parse(R"({"plan_id":"3"})")); }));
        QVERIFY(readFails([] { Order::fromJson(parse(R"({"status":1.0})")); }));
    }

    void orderStatusTexts()
    {
        // A code outside the known set and a missing status both give "Unknown status".
        QCOMPARE(orderStatusText(0), QStringLiteral("Pending payment"));
        QCOMPARE(orderStatusText(4), QStringLiteral("Credited"));
        QCOMPARE(orderStatusText(9), QStringLiteral("Unknown status"));
        QCOMPARE(orderStatusText(std::nullopt), QStringLiteral("Unknown status"));
    }

    void inviteCodeStatus_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<qint64>("status");
        // Invite status accepts several forms: the words in these rows give 1 or 0, a numeric text
        // parses, any other text gives 0, a real is truncated (1.9 gives 1), true gives 1, and
        // null or an object gives 0.
        QTest::newRow("Yes") << QByteArray("\"Yes\"") << qint64(1);
        QTest::newRow("NO") << QByteArray("\"NO\"") << qint64(0);
        QTest::newRow("text 2") << QByteArray("\"2\"") << qint64(2);
        QTest::newRow("abc") << QByteArray("\"abc\"") << qint64(0);
        QTest::newRow("1.9") << QByteArray("1.9") << qint64(1);
        QTest::newRow("true") << QByteArray("true") << qint64(1);
        QTest::newRow("null") << QByteArray("null") << qint64(0);
        QTest::newRow("object") << QByteArray("{}") << qint64(0);
    }
    void inviteCodeStatus()
    {
        QFETCH(QByteArray, value);
        QFETCH(qint64, status);
        // The status value is spliced into an otherwise fixed code object, so only that field
        // varies between rows.
        const Json json = parse(R"({"user_id":1,"code":"c","pv":0,"created_at":1,"updated_at":2,)"
                                R"("status":)" +
                                value + "}");
        QCOMPARE(InviteCode::fromJson(json).status, status);
    }

    void inviteData()
    {
        const Json json = parse(R"({"codes":[{"user_id":1,"code":"AB","pv":3,"status":0,
            "created_at":1,"updated_at":2}],"stat":[2,1500,300,10,1200,99]})");
        const InviteCodesData data = InviteCodesData::fromJson(json);
        QCOMPARE(data.codes.size(), std::size_t(1));
        // stat is a positional array. The first five entries fill InviteStat and the sixth (99) is
        // ignored. Fewer than five entries, or a text among them, throws.
        QCOMPARE(data.stat, (InviteStat{2, 1500, 300, 10, 1200}));
        QCOMPARE(InviteCodesData::fromJson(data.toJson()), data);
        // The written keys name each array position in order: invited count, total commission,
        // pending commission, commission rate, commission balance.
        QCOMPARE(
            QString::fromStdString(data.stat.toJson().dump()),
            QStringLiteral(R"({"invitedCount":2,"totalCommission":1500,"pendingCommission":300,)"
                           R"("commissionRate":10,"commissionBalance":1200})"));
        QVERIFY(readFails(
            [] { InviteCodesData::fromJson(parse(R"({"codes":[],"stat":[1,2,3,4]})")); }));
        QVERIFY(readFails(
            [] { InviteCodesData::fromJson(parse(R"({"codes":[],"stat":[1,2,3,4,"5"]})")); }));
        // The codes list is required, and each code entry needs more than a code field.
        QVERIFY(readFails([] { InviteCodesData::fromJson(parse(R"({"stat":[1,2,3,4,5]})")); }));
        QVERIFY(readFails([] {
            InviteCodesData::fromJson(parse(R"({"codes":[{"code":"x"}],"stat":[1,2,3,4,5]})"));
        }));
    }

    void giftCards()
    {
        // Rewards are lenient: "1000" parses to 1000, 2.7 truncates to 2, a non-number text gives
        // 0, and the text "7" leaves plan_id empty while 7.9 gives 7.
        const GiftCardRewards rewards = GiftCardRewards::fromJson(parse(
            R"({"balance":"1000","expire_days":2.7,"plan_id":"7","reset_package":1,"plan_validity_days":"x"})"));
        QCOMPARE(rewards.balance, 1000);
        QCOMPARE(rewards.expireDays, 2);
        QVERIFY(!rewards.planId);
        QVERIFY(rewards.resetPackage);
        QCOMPARE(rewards.planValidityDays, 0);
        QCOMPARE(GiftCardRewards::fromJson(parse(R"({"plan_id":7.9})")).planId,
                 std::optional<qint64>(7));
        // Input that is not an object reads as all defaults instead of throwing.
        QCOMPARE(GiftCardRewards::fromJson(parse("[1]")), GiftCardRewards{});

        // The name is taken from code_info.template.name, and an empty reason text reads as no
        // reason.
        const GiftCardCheckResult check = GiftCardCheckResult::fromJson(parse(R"({
            "code_info":{"template":{"name":"Gift","description":"Ten","type_name":"balance"}},
            "can_redeem":1,"reason":"","reward_preview":{"balance":1000}})"));
        QCOMPARE(check.name, QStringLiteral("Gift"));
        QVERIFY(!check.canRedeem); // only JSON true
        QVERIFY(!check.reason);
        QCOMPARE(check.rewardPreview.balance, 1000);
        const GiftCardCheckResult bare =
            GiftCardCheckResult::fromJson(parse(R"({"code_info":{"template":5},"reason":"used"})"));
        QCOMPARE(bare.name, QString());
        QCOMPARE(bare.reason, std::optional<QString>(QStringLiteral("used")));
        QVERIFY(readFails([] {
            GiftCardCheckResult::fromJson(parse(R"({"code_info":{"template":{"type_name":3}}})"));
        }));
        QCOMPARE(GiftCardRedeemResult::fromJson(parse("{}")).templateName, QString());
    }

    void rechargeCards()
    {
        const RechargeCardItem item =
            RechargeCardItem::fromJson(parse(R"({"code":"RC1","amount":"500","status":"USED"})"));
        QCOMPARE(item.amount, 500);
        QCOMPARE(item.status, RechargeCardStatus::unknown);
        QCOMPARE(RechargeCardItem::fromJson(parse(R"({"status":"redeemed"})")).status,
                 RechargeCardStatus::redeemed);

        QCOMPARE(RechargeCardConfig::fromJson(parse("{}")), RechargeCardConfig{});
        const RechargeCardConfig config =
            RechargeCardConfig::fromJson(parse(R"({"enable":0,"min":"abc","max":"900"})"));
        QVERIFY(config.enable);
        QCOMPARE(config.min, 100);
        QCOMPARE(config.max, 900);
        QVERIFY(!RechargeCardConfig::fromJson(parse(R"({"enable":false})")).enable);
        // A real amount is truncated: 12.9 gives 12.
        QCOMPARE(RechargeCardCreateResult::fromJson(parse(R"({"amount":12.9})")).amount, 12);
    }

    void yuanToCents_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<qint64>>("cents");
        auto some = [](qint64 v) { return std::optional<qint64>(v); };
        // The text is trimmed, then read as digits with at most two decimals: "12.3" gives 1230.
        // The result must be above zero, so "0" and "0.00" give nothing, as do a missing integer
        // part, a comma and a sign.
        QTest::newRow("12") << "12" << some(1200);
        QTest::newRow("12.3 spaced") << "  12.3 " << some(1230);
        QTest::newRow("12.34") << "12.34" << some(1234);
        QTest::newRow("0.01") << "0.01" << some(1);
        QTest::newRow("12.345") << "12.345" << std::optional<qint64>();
        QTest::newRow("0") << "0" << std::optional<qint64>();
        QTest::newRow("0.00") << "0.00" << std::optional<qint64>();
        QTest::newRow(".5") << ".5" << std::optional<qint64>();
        QTest::newRow("1,5") << "1,5" << std::optional<qint64>();
        QTest::newRow("-1") << "-1" << std::optional<qint64>();
        // The largest qint64, 9223372036854775807, is exactly 92233720368547758.07 in yuan. One
        // cent more overflows and gives nothing instead of wrapping.
        QTest::newRow("largest") << "92233720368547758.07"
                                 << some(std::numeric_limits<qint64>::max());
        QTest::newRow("one cent too many") << "92233720368547758.08" << std::optional<qint64>();
        QTest::newRow("far too large") << "99999999999999999999999" << std::optional<qint64>();
        // Only ASCII digits are accepted.
        QTest::newRow("Arabic-Indic digits") << QStringLiteral("١٢") << std::optional<qint64>();
    }
    void yuanToCents()
    {
        QFETCH(QString, text);
        QFETCH(std::optional<qint64>, cents);
        QCOMPARE(parseYuanToCents(text), cents);
    }

    void rechargeCardCodes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("recharge");
        // A recharge code is "RC" followed by 16 characters and is checked after trimming and
        // upper-casing. The letter O and the digit 1 are rejected, and so are 15 or 17 characters
        // after "RC".
        QTest::newRow("valid") << "RCABCDEFGHJKMNPQRS" << true;
        QTest::newRow("lower case, spaced") << "  rcabcdefghjkmnpq23 " << true;
        QTest::newRow("letter O") << "RCABCDEFGHJKMNPQRO" << false;
        QTest::newRow("digit 1") << "RCABCDEFGHJKMNPQR1" << false;
        QTest::newRow("fifteen") << "RCABCDEFGHJKMNPQR" << false;
        QTest::newRow("seventeen") << "RCABCDEFGHJKMNPQRST" << false;
        QTest::newRow("gift card") << "GIFTDEMO" << false;
    }
    void rechargeCardCodes()
    {
        QFETCH(QString, text);
        QFETCH(bool, recharge);
        QCOMPARE(isRechargeCardCode(text), recharge);
        // Trimming also removes tabs, and the result is upper-cased.
        QCOMPARE(normalizeCardCode(QStringLiteral(" ab\t")), QStringLiteral("AB"));
    }
};

QTEST_GUILESS_MAIN(TestCommerceRecords)
#include "tst_commerce_records.moc"
