/*
 * Pins how SubscriptionInfo::formHString reads a header of semicolon-separated key=value pairs
 * into upload, download, total and expire. The rows cover key order, blanks, signs, hexadecimal,
 * the 64-bit limits and bad values. A key whose value does not read is left at zero. A later
 * occurrence of a key replaces an earlier one, even when the later value does not read.
 */
#include <QtTest>

#include "model/subscription_info.h"

using namespace ovra;

class TestSubscriptionInfo : public QObject
{
    Q_OBJECT

private slots:
    void readsHeader_data();
    void readsHeader();
    void noHeaderGivesZeros();
};

void TestSubscriptionInfo::readsHeader_data()
{
    QTest::addColumn<QString>("header");
    QTest::addColumn<qint64>("upload");
    QTest::addColumn<qint64>("download");
    QTest::addColumn<qint64>("total");
    QTest::addColumn<qint64>("expire");

    // The limits are checked exactly: the largest and smallest qint64 values read, while one step
    // beyond either reads as zero rather than wrapping or saturating.
    const qint64 max = std::numeric_limits<qint64>::max();
    const qint64 min = std::numeric_limits<qint64>::min();
    QTest::newRow("four keys") << "upload=1; download=2; total=3; expire=4" << 1LL << 2LL << 3LL
                               << 4LL;
    QTest::newRow("other order") << "expire=4;total=3; download=2 ;upload=1" << 1LL << 2LL << 3LL
                                 << 4LL;
    QTest::newRow("empty") << "" << 0LL << 0LL << 0LL << 0LL;
    QTest::newRow("trailing semicolon") << "upload=1;" << 1LL << 0LL << 0LL << 0LL;
    QTest::newRow("letters") << "upload=5; total=abc" << 5LL << 0LL << 0LL << 0LL;
    // total=1=2 is expected to read as 1 rather than fail.
    QTest::newRow("two equal signs") << "total=1=2" << 0LL << 0LL << 1LL << 0LL;
    QTest::newRow("beyond 64 bits") << "total=9223372036854775808" << 0LL << 0LL << 0LL << 0LL;
    QTest::newRow("far beyond") << "total=99999999999999999999999" << 0LL << 0LL << 0LL << 0LL;
    QTest::newRow("largest") << "total=9223372036854775807" << 0LL << 0LL << max << 0LL;
    QTest::newRow("smallest") << "total=-9223372036854775808" << 0LL << 0LL << min << 0LL;
    QTest::newRow("below smallest") << "total=-9223372036854775809" << 0LL << 0LL << 0LL << 0LL;
    QTest::newRow("signs") << "upload=+7; download=-3" << 7LL << -3LL << 0LL << 0LL;
    // Hexadecimal needs the 0x prefix, takes either letter case and keeps the same signed limit.
    // 0x8000000000000000 is one beyond the largest qint64, so it reads as zero.
    QTest::newRow("hexadecimal") << "total=0x10; expire=0xfF" << 0LL << 0LL << 16LL << 255LL;
    QTest::newRow("hex beyond 64 bits") << "total=0x8000000000000000" << 0LL << 0LL << 0LL << 0LL;
    QTest::newRow("bare 0x") << "total=0x" << 0LL << 0LL << 0LL << 0LL;
    QTest::newRow("hex digits without 0x") << "total=ff" << 0LL << 0LL << 0LL << 0LL;
    QTest::newRow("fraction") << "total=1.5" << 0LL << 0LL << 0LL << 0LL;
    // Blanks and tabs around a value are trimmed. A blank inside the value, or between the key and
    // the equals sign, spoils the match.
    QTest::newRow("blanks around value") << "total= 12 ;expire=\t9" << 0LL << 0LL << 12LL << 9LL;
    QTest::newRow("blank inside value") << "total=1 2" << 0LL << 0LL << 0LL << 0LL;
    QTest::newRow("key case matters") << "Total=5; UPLOAD=1" << 0LL << 0LL << 0LL << 0LL;
    QTest::newRow("blank before equals is another key") << "total =5" << 0LL << 0LL << 0LL << 0LL;
    QTest::newRow("later key wins") << "total=5; total=7" << 0LL << 0LL << 7LL << 0LL;
    QTest::newRow("later bad value wins") << "total=5; total=x" << 0LL << 0LL << 0LL << 0LL;
    // A key without '=' or with an empty value leaves that field at zero without stopping the
    // pairs after it.
    QTest::newRow("key without value") << "upload; download=2" << 0LL << 2LL << 0LL << 0LL;
    QTest::newRow("empty value") << "upload=; download=2" << 0LL << 2LL << 0LL << 0LL;
}

void TestSubscriptionInfo::readsHeader()
{
    QFETCH(QString, header);
    QFETCH(qint64, upload);
    QFETCH(qint64, download);
    QFETCH(qint64, total);
    QFETCH(qint64, expire);
    const SubscriptionInfo info = SubscriptionInfo::formHString(header);
    QCOMPARE(info.upload, upload);
    QCOMPARE(info.download, download);
    QCOMPARE(info.total, total);
    QCOMPARE(info.expire, expire);
}

void TestSubscriptionInfo::noHeaderGivesZeros()
{
    // With no header at all, the result equals a default-built SubscriptionInfo.
    QVERIFY(SubscriptionInfo::formHString(std::nullopt) == SubscriptionInfo{});
}

QTEST_GUILESS_MAIN(TestSubscriptionInfo)
#include "tst_subscription_info.moc"
