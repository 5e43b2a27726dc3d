/*
 * Table-driven tests of planReminderFor, which turns a subscription's used bytes (u plus d), its
 * total and its expiry, at a fixed now, into a reminder or none. It also yields usage, expiry and
 * advice texts. A total of 0 shows as ∞, and an expiry of 0 picks the data-pack titles rather than
 * the cycle ones.
 */
#include <QTest>

#include "ui/shell/plan_reminder.h"

using namespace ovra;

namespace {
// 2^30 bytes; the texts divide by it, so 95 * kGiB reads "95.0 GB".
constexpr qint64 kGiB = 1073741824;
// A fixed instant keeps every case independent of the real clock.
const QDateTime kNow = QDateTime::fromSecsSinceEpoch(1'800'000'000);

// Seconds since epoch this many days from kNow, at 86400 per day; a negative count gives a past
// instant.
qint64 inDays(double days)
{
    return kNow.toSecsSinceEpoch() + qint64(days * 86400);
}
} // namespace

class TestPlanReminder : public QObject
{
    Q_OBJECT

private slots:
    void reminderCase_data();
    void reminderCase();
    void texts();
};

void TestPlanReminder::reminderCase_data()
{
    QTest::addColumn<qint64>("used");
    QTest::addColumn<qint64>("total");
    QTest::addColumn<qint64>("expiredAt");
    // The English title, or "" for no reminder.
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("usage");

    // Rows to read together: 89 % gives nothing but exactly 90 % reminds, three days ahead still
    // counts as expiring but four do not, an expiry in the past wins over a used-up pack, and
    // negative usage shows as 0.
    QTest::newRow("pack low") << 95 * kGiB << 100 * kGiB << qint64(0) << "Data pack running low"
                              << "Used 95.0 GB / 100.0 GB";
    QTest::newRow("below 90 %") << 89 * kGiB << 100 * kGiB << qint64(0) << ""
                                << "";
    QTest::newRow("exactly 90 %") << 90 * kGiB << 100 * kGiB << inDays(30) << "Traffic running low"
                                  << "Used 90.0 GB / 100.0 GB";
    QTest::newRow("pack used up") << 100 * kGiB << 100 * kGiB << qint64(0) << "Data pack used up"
                                  << "Used 100.0 GB / 100.0 GB";
    QTest::newRow("cycle used up")
        << 120 * kGiB << 100 * kGiB << inDays(30) << "Cycle traffic used up"
        << "Used 120.0 GB / 100.0 GB";
    QTest::newRow("unlimited, no expiry") << 500 * kGiB << qint64(0) << qint64(0) << ""
                                          << "";
    QTest::newRow("unlimited, expiring")
        << 5 * kGiB << qint64(0) << inDays(2) << "Plan expiring soon"
        << "Used 5.0 GB / ∞ GB";
    QTest::newRow("expiring in 2 days")
        << qint64(0) << 100 * kGiB << inDays(2) << "Plan expiring soon"
        << "Used 0.0 GB / 100.0 GB";
    QTest::newRow("72 hours is still expiring")
        << qint64(0) << 100 * kGiB << inDays(3) << "Plan expiring soon"
        << "Used 0.0 GB / 100.0 GB";
    QTest::newRow("expiring in 4 days") << 10 * kGiB << 100 * kGiB << inDays(4) << ""
                                        << "";
    QTest::newRow("expired and used up: expired wins")
        << 200 * kGiB << 100 * kGiB << inDays(-1) << "Plan expired"
        << "Used 200.0 GB / 100.0 GB";
    QTest::newRow("negative usage shows 0")
        << -5 * kGiB << qint64(0) << inDays(1) << "Plan expiring soon"
        << "Used 0.0 GB / ∞ GB";
}

void TestPlanReminder::reminderCase()
{
    QFETCH(qint64, used);
    QFETCH(qint64, total);
    QFETCH(qint64, expiredAt);
    QFETCH(QString, title);
    QFETCH(QString, usage);
    AccountSubscription subscription;
    // Usage is split over upload and download, and the two parts always sum to used; for example
    // 95 GiB gives u = d = 47.5 GiB.
    subscription.u = used / 2;
    subscription.d = used - used / 2;
    subscription.transferEnable = total;
    subscription.expiredAt = expiredAt;
    const std::optional<PlanReminder> reminder = planReminderFor(subscription, kNow);
    // No reminder maps to an empty string, matching the "" rows.
    QCOMPARE(reminder ? reminder->title() : QString(), title);
    if (reminder)
        QCOMPARE(reminder->usageText(), usage);
}

void TestPlanReminder::texts()
{
    AccountSubscription subscription;
    subscription.transferEnable = 100 * kGiB;
    subscription.u = 95 * kGiB;
    // expiredAt is left unset here, and the text reads "No expiry".
    std::optional<PlanReminder> reminder = planReminderFor(subscription, kNow);
    QVERIFY(reminder);
    QCOMPARE(reminder->expiryText(), QStringLiteral("No expiry"));
    QCOMPARE(reminder->advice(), QStringLiteral("Your data pack is running low. Buy a new plan in "
                                                "advance to avoid disconnection."));

    const QDateTime expiry(QDate(2030, 1, 2), QTime(3, 4));
    subscription.expiredAt = expiry.toSecsSinceEpoch();
    // One day before the expiry the plan is expiring, so a reminder exists to format the date.
    reminder = planReminderFor(subscription, expiry.addDays(-1));
    QCOMPARE(reminder->expiryText(), QStringLiteral("Expires: 2030-01-02 03:04"));
}

// No widgets are involved, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestPlanReminder)
#include "tst_plan_reminder.moc"
