/*
 * Table-driven tests for the formatting helpers: traffic sizes, one-decimal numbers, prices in
 * cents and yuan, text-scaled sizes, "time ago" texts, dates, base64 extraction, string checks and
 * ARGB colour maths. Several helpers read a process-wide text scale factor, so cleanup resets it
 * to 1.0 after each test function. The age test injects englishAge as the wording and a fixed now,
 * so results depend on neither the clock nor a translation.
 */
#include <QTest>

#include "common/color_ext.h"
#include "common/date_time_ext.h"
#include "common/layout.h"
#include "common/num_ext.h"
#include "common/string_ext.h"

using namespace ovra;

// Registers the optional byte array as a metatype so it can be a QTest data column.
Q_DECLARE_METATYPE(std::optional<QByteArray>)

namespace {

// The English texts of the age messages.
QString englishAge(AgeUnit unit, qint64 n)
{
    // Adds the "s" for every count but 1, so 0 and 2 are both plural.
    auto plural = [n](const char *word) {
        return QStringLiteral("%1 %2%3 ago").arg(n).arg(QLatin1String(word)).arg(n == 1 ? "" : "s");
    };
    switch (unit) {
    case AgeUnit::justNow:
        return QStringLiteral("Just now");
    case AgeUnit::minutes:
        return plural("minute");
    case AgeUnit::hours:
        return plural("hour");
    case AgeUnit::days:
        return plural("day");
    case AgeUnit::months:
        return plural("month");
    case AgeUnit::years:
        return plural("year");
    }
    return {};
}

} // namespace

class TestFormatting : public QObject
{
    Q_OBJECT

private slots:
    // QTest calls cleanup after each test function, so a factor set in one test never leaks into
    // the next.
    void cleanup() { setCurrentTextScaleFactor(1.0); }

    void traffic_data()
    {
        QTest::addColumn<double>("bytes");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("unit");
        // Sizes step by 1024 into value text and unit: 1023 stays in bytes, 1024 is 1 KB and 1536
        // is 1.5 KB.
        QTest::newRow("zero") << 0.0 << "0"
                              << "B";
        QTest::newRow("below a kilobyte") << 1023.0 << "1023"
                                          << "B";
        QTest::newRow("one kilobyte") << 1024.0 << "1"
                                      << "KB";
        QTest::newRow("one and a half") << 1536.0 << "1.5"
                                        << "KB";
        // 1048575 bytes is one byte short of a megabyte, so the unit stays KB and 1023.999 KB
        // rounds to the text 1024.
        QTest::newRow("rounds up to 1024 KB") << 1048575.0 << "1024"
                                              << "KB";
        // 104858 bytes is just over a tenth of a megabyte, giving 5.1 MB.
        QTest::newRow("megabytes") << 5.0 * 1048576 + 104858 << "5.1"
                                   << "MB";
        QTest::newRow("five terabytes") << 5 * std::pow(2.0, 40) << "5"
                                        << "TB";
        // TB is the largest unit: 2^52 bytes stays 4096 TB and 3 × 2^50 is 3072 TB.
        QTest::newRow("no unit above TB") << std::pow(2.0, 52) << "4096"
                                          << "TB";
        QTest::newRow("3072 TB") << 3 * std::pow(2.0, 50) << "3072"
                                 << "TB";
        // Below one byte the fraction is kept.
        QTest::newRow("fraction of a byte") << 0.5 << "0.5"
                                            << "B";
    }

    void traffic()
    {
        QFETCH(double, bytes);
        QFETCH(QString, value);
        QFETCH(QString, unit);
        const TrafficParts parts = NumExt::traffic(bytes);
        QCOMPARE(parts.value, value);
        QCOMPARE(QString::fromStdString(enumName(parts.unit)), unit);
        // show() joins value and unit with no space.
        QCOMPARE(parts.show(), value + unit);
    }

    // One decimal, half away from zero on the exact value, then trailing zeros dropped.
    void fixed_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("100.0") << 100.0 << "100";
        QTest::newRow("10.0") << 10.0 << "10";
        QTest::newRow("1.0") << 1.0 << "1";
        QTest::newRow("0.0") << 0.0 << "0";
        QTest::newRow("0.5") << 0.5 << "0.5";
        QTest::newRow("12.34") << 12.34 << "12.3";
        // 0.25, -0.25 and 2.25 are exact in binary, so their ties go away from zero; the double
        // for 1.45 is slightly below it and that for 0.05 slightly above, giving 1.4 and 0.1.
        QTest::newRow("exact tie up") << 0.25 << "0.3";
        QTest::newRow("exact tie negative") << -0.25 << "-0.3";
        QTest::newRow("exact tie 2.25") << 2.25 << "2.3";
        QTest::newRow("1.45 is held below the tie") << 1.45 << "1.4";
        QTest::newRow("0.05 is held above the tie") << 0.05 << "0.1";
        // 1023.95 rounds to 1024.0 and dropping the trailing zero leaves 1024.
        QTest::newRow("1023.95") << 1023.95 << "1024";
        // -0.04 rounds to a negative zero, written as 0 without a sign.
        QTest::newRow("tiny negative is zero") << -0.04 << "0";
        QTest::newRow("negative") << -3.0 << "-3";
    }

    void fixed()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(NumExt::fixed(value), text);
    }

    void prices_data()
    {
        QTest::addColumn<double>("cents");
        QTest::addColumn<QString>("yuan");
        QTest::newRow("0") << 0.0 << "0";
        // Cents become yuan with at most two decimals and trailing zeros dropped: 150 is 1.5, 2000
        // is 20, and 12.5 cents is 0.125 yuan, written 0.13.
        QTest::newRow("1") << 1.0 << "0.01";
        QTest::newRow("5") << 5.0 << "0.05";
        QTest::newRow("150") << 150.0 << "1.5";
        QTest::newRow("1990") << 1990.0 << "19.9";
        QTest::newRow("2000") << 2000.0 << "20";
        QTest::newRow("1999") << 1999.0 << "19.99";
        QTest::newRow("half a cent rounds away from zero") << 12.5 << "0.13";
    }

    void prices()
    {
        QFETCH(double, cents);
        QFETCH(QString, yuan);
        QCOMPARE(cenToYuanStr(cents), yuan);
        // priceFormat takes yuan and must agree with cenToYuanStr for every row.
        QCOMPARE(priceFormat(cents / 100), yuan);
    }

    void priceFormatRoundsToWhole()
    {
        QCOMPARE(priceFormat(19.9), QStringLiteral("19.9"));
        QCOMPARE(priceFormat(20.0), QStringLiteral("20"));
        // 19.999 rounds to 20.00, written 20.
        QCOMPARE(priceFormat(19.999), QStringLiteral("20"));
        QCOMPARE(priceFormat(0.125), QStringLiteral("0.13"));
    }

    void textScale()
    {
        // Each case fits size × (1 + (factor − 1) / 2): 10 × 1.2 = 12, 10 × 0.9 = 9, and 16 × 1.2
        // = 19.2 at factor 1.4.
        QCOMPARE(NumExt::ap(10, 1.4), 12.0);
        QCOMPARE(NumExt::ap(10, 0.8), 9.0);
        // At factor 1.0 zero, one and two rows are 0, 80 and 176 high; at 1.4 one row becomes 96,
        // which is 80 × 1.2.
        QCOMPARE(getWidgetHeight(0), 0.0);
        QCOMPARE(getWidgetHeight(1), 80.0);
        QCOMPARE(getWidgetHeight(2), 176.0);
        setCurrentTextScaleFactor(1.4);
        QCOMPARE(getWidgetHeight(1), 96.0);
        // Without a factor argument ap uses the current one, 1.4 set above.
        QCOMPARE(NumExt::ap(16), 19.2);
    }

    void lastUpdateAge_data()
    {
        QTest::addColumn<qint64>("secondsAgo");
        QTest::addColumn<QString>("text");
        const qint64 minute = 60, hour = 3600, day = 86400;
        // Each age is floored to whole units: 59 s is just now, 23 h 59 min is 23 hours, 364 days
        // is 12 months; from 30 days months apply, from 365 days years, and a time in the future
        // is just now.
        QTest::newRow("59 s") << qint64(59) << "Just now";
        QTest::newRow("61 s") << qint64(61) << "1 minute ago";
        QTest::newRow("59 min") << 59 * minute << "59 minutes ago";
        QTest::newRow("23 h 59 min") << 23 * hour + 59 * minute << "23 hours ago";
        QTest::newRow("1 day") << day << "1 day ago";
        QTest::newRow("29 days") << 29 * day << "29 days ago";
        QTest::newRow("30 days") << 30 * day << "1 month ago";
        QTest::newRow("364 days") << 364 * day << "12 months ago";
        QTest::newRow("365 days") << 365 * day << "1 year ago";
        QTest::newRow("730 days") << 730 * day << "2 years ago";
        QTest::newRow("in the future") << -5 * day << "Just now";
    }

    void lastUpdateAge()
    {
        QFETCH(qint64, secondsAgo);
        QFETCH(QString, text);
        // A fixed UTC now keeps the results independent of the clock.
        const QDateTime now(QDate(2024, 6, 1), QTime(12, 0), Qt::UTC);
        QCOMPARE(DateTimeExtension::lastUpdateTimeDesc(now.addSecs(-secondsAgo), englishAge, now),
                 text);
    }

    void dates()
    {
        // show gives the date only; showFull adds the time to the second, dropping the 678 ms.
        const QDateTime local(QDate(2024, 1, 5), QTime(13, 4, 5, 678));
        QCOMPARE(DateTimeExtension::show(local), QStringLiteral("2024-01-05"));
        QCOMPARE(DateTimeExtension::showFull(local), QStringLiteral("2024-01-05 13:04:05"));
        // Written in its own zone, not converted.
        const QDateTime utc(QDate(2024, 12, 31), QTime(23, 30), Qt::UTC);
        QCOMPARE(DateTimeExtension::showFull(utc), QStringLiteral("2024-12-31 23:30:00"));
        // isBeforeNow compares with the current time: a second ago is before, a minute ahead is
        // not.
        QVERIFY(DateTimeExtension::isBeforeNow(QDateTime::currentDateTime().addSecs(-1)));
        QVERIFY(!DateTimeExtension::isBeforeNow(QDateTime::currentDateTime().addSecs(60)));
    }

    void base64_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<QByteArray>>("bytes");
        using O = std::optional<QByteArray>;
        // The payload after the "base64," marker is read up to the line end and may use the
        // URL-safe alphabet; no marker, an empty payload, a bad character, missing padding or
        // padding inside all give no value.
        QTest::newRow("data url") << "data:image/png;base64,aGVsbG8=" << O("hello");
        QTest::newRow("up to the line end") << "base64,aGk=\nrest" << O("hi");
        QTest::newRow("url-safe alphabet") << "base64,-_8=" << O(QByteArray("\xfb\xff", 2));
        QTest::newRow("no marker") << "aGVsbG8=" << O();
        QTest::newRow("empty") << "data:,base64," << O();
        QTest::newRow("bad character") << "base64,aGV*bG8=" << O();
        QTest::newRow("missing padding") << "base64,aGk" << O();
        QTest::newRow("padding inside") << "base64,aG=k" << O();
    }

    void base64()
    {
        QFETCH(QString, text);
        QFETCH(std::optional<QByteArray>, bytes);
        QCOMPARE(StringExtension::getBase64(text), bytes);
    }

    void strings()
    {
        QVERIFY(StringExtension::isSvg("icon.svg"));
        // Both checks are case sensitive: an uppercase extension or scheme fails, and a file URL
        // is not accepted.
        QVERIFY(!StringExtension::isSvg("icon.SVG"));
        QVERIFY(StringExtension::isUrl("https://a.b"));
        QVERIFY(StringExtension::isUrl("ftp://a.b"));
        QVERIFY(!StringExtension::isUrl("HTTP://a.b"));
        QVERIFY(!StringExtension::isUrl("file:///a"));
        // The digest comes back as lowercase hex.
        QCOMPARE(StringExtension::toMd5(""), QStringLiteral("d41d8cd98f00b204e9800998ecf8427e"));
        QCOMPARE(StringExtension::toMd5("abc"), QStringLiteral("900150983cd24fb0d6963f7d28e17f72"));
        // Pieces come back trimmed, with empty ones dropped, so a string of only separators gives
        // an empty list.
        QCOMPARE(StringExtension::splitByMultipleSeparators(" a,, b;c ;;d "),
                 (QStringList{"a", "b", "c", "d"}));
        QVERIFY(StringExtension::splitByMultipleSeparators(" ,; ").isEmpty());
    }

    void colours()
    {
        // hex writes only the RGB bytes, uppercase after '#', whatever the alpha.
        QCOMPARE(ColorExtension::hex(argb(0x80, 0x12, 0xAB, 0xEF)), QStringLiteral("#12ABEF"));
        QCOMPARE(ColorExtension::hex(argb(0x00, 0x12, 0xAB, 0xEF)), QStringLiteral("#12ABEF"));
        const Argb colour = argb(0xFF, 10, 20, 30);
        // The expected alphas are 15 for opacity10 and 204 for opacity80; opacity60 leaves the RGB
        // bytes as they were.
        QCOMPARE(alphaOf(ColorExtension::opacity10(colour)), 15);
        QCOMPARE(alphaOf(ColorExtension::opacity80(colour)), 204);
        QCOMPARE(ColorExtension::opacity60(colour) & 0xFFFFFFu, colour & 0xFFFFFFu);
        // White loses 0.05 of lightness; black cannot get darker.
        QCOMPARE(ColorExtension::darken(0xFFFFFFFFu), argb(0xFF, 242, 242, 242));
        QCOMPARE(ColorExtension::darken(0xFF000000u), 0xFF000000u);
        // Pure red keeps its alpha and hue: lightness 0.5 drops to 0.45, so red goes from 255 to
        // 229.5, rounded to 230.
        const Argb red = ColorExtension::darken(argb(0x80, 255, 0, 0));
        QCOMPARE(alphaOf(red), 0x80);
        QCOMPARE(redOf(red), 230);
        QCOMPARE(greenOf(red), 0);
        // Black with true and 0.3 becomes grey 77, 255 × 0.3 rounded; white with false and 0.2
        // becomes 204, 255 × 0.8.
        QCOMPARE(ColorExtension::blendDarken(0xFF000000u, true, 0.3), argb(0xFF, 77, 77, 77));
        QCOMPARE(ColorExtension::blendDarken(0xFFFFFFFFu, false, 0.2), argb(0xFF, 204, 204, 204));
    }

    void insetsAreScaledOnce()
    {
        // The padding is taken at factor 1.4: 19.2, 28.8 and 9.6 are 16, 24 and 8 times 1.2.
        setCurrentTextScaleFactor(1.4);
        const EdgeInsets first = listHeaderPadding();
        QVERIFY(qFuzzyCompare(first.left, 19.2) && qFuzzyCompare(first.top, 28.8));
        QVERIFY(qFuzzyCompare(first.right, 9.6) && qFuzzyCompare(first.bottom, 9.6));
        setCurrentTextScaleFactor(1.0);
        // Changing the factor back leaves the padding as first computed, so it is worked out once
        // and kept.
        QCOMPARE(listHeaderPadding(), first);
    }
};

QTEST_GUILESS_MAIN(TestFormatting)
#include "tst_formatting.moc"
