/*
 * Checks the plural rules. pluralCategory maps a locale name and a count to a category, and
 * selectPlural picks one text from a PluralForms set for a count under those rules. Regional names
 * follow their language, so "en_US" acts like "en" and "ja_JP" like "ja". A locale without rules
 * puts every count in other.
 */
#include <QTest>

#include "l10n/plural_rules.h"

using namespace ovra::intl;

// The declarations let both types serve as QTest column types and be wrapped in QVariant.
Q_DECLARE_METATYPE(ovra::intl::PluralCategory)
Q_DECLARE_METATYPE(ovra::intl::PluralForms)

class TestPluralRules : public QObject
{
    Q_OBJECT

private slots:
    // The Russian rows trace the last-digit rule. 1, 21, 51 and 101 are one; 2–4, 22 and 34 are
    // few. 0, 5 to 20, 25, 111 and 112 are many, so 11–14 count as teens and not by their last
    // digit. Japanese and Chinese have only other.
    void categories_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QList<qint64>>("counts");
        QTest::addColumn<PluralCategory>("category");
        QTest::newRow("en one") << "en" << QList<qint64>{1} << PluralCategory::one;
        QTest::newRow("en other") << "en" << QList<qint64>{0, 2, 21, 101} << PluralCategory::other;
        QTest::newRow("en_US follows en") << "en_US" << QList<qint64>{1} << PluralCategory::one;
        QTest::newRow("ru one") << "ru" << QList<qint64>{1, 21, 51, 101} << PluralCategory::one;
        QTest::newRow("ru few") << "ru" << QList<qint64>{2, 3, 4, 22, 34} << PluralCategory::few;
        QList<qint64> many;
        for (qint64 n = 5; n <= 20; ++n)
            many << n;
        many << 0 << 25 << 111 << 112;
        QTest::newRow("ru many") << "ru" << many << PluralCategory::many;
        QTest::newRow("ja one form") << "ja" << QList<qint64>{1, 2, 5} << PluralCategory::other;
        QTest::newRow("ja_JP") << "ja_JP" << QList<qint64>{1} << PluralCategory::other;
        QTest::newRow("zh_CN one form") << "zh_CN" << QList<qint64>{1, 21} << PluralCategory::other;
        QTest::newRow("no rules") << "de_DE" << QList<qint64>{1, 2} << PluralCategory::other;
    }
    void categories()
    {
        QFETCH(QString, locale);
        QFETCH(QList<qint64>, counts);
        QFETCH(PluralCategory, category);
        // The loop checks every count and fails with the count in the message, so a failing row
        // shows which number was wrong.
        for (qint64 n : counts) {
            if (pluralCategory(locale, n) != category)
                QFAIL(qPrintable(QStringLiteral("wrong category for %1").arg(n)));
        }
    }

    void selection_data()
    {
        // Forms not named in an initializer are left empty, and the rows rely on that when a form
        // is missing.
        const PluralForms english{.one = "one", .other = "other"};
        const PluralForms russian{.one = "one", .few = "few", .many = "many", .other = "other"};
        const PluralForms single{.other = "other"};
        const PluralForms withZeroAndTwo{.zero = "zero", .two = "two", .few = "few", .other = "other"};
        QTest::addColumn<QString>("locale");
        QTest::addColumn<qint64>("count");
        QTest::addColumn<QString>("form");
        QTest::addColumn<QVariant>("forms");
        auto row = [](const char *tag, const QString &locale, qint64 n, const QString &form,
                      const PluralForms &forms) {
            QTest::newRow(tag) << locale << n << form << QVariant::fromValue(forms);
        };
        row("en 1", "en", 1, "one", english);
        row("en 0", "en", 0, "other", english);
        row("ru 21", "ru", 21, "one", russian);
        row("ru 22", "ru", 22, "few", russian);
        row("ru 25", "ru", 25, "many", russian);
        row("ja has one form", "ja", 1, "other", single);
        // An explicit one form is chosen for 1 even under Japanese rules, which put 1 in other.
        // Likewise zero and two forms win for 0 and 2 under English rules when they are present.
        // When a form such as many is missing, selection falls back to other.
        row("a one form serves 1 under any rule", "ja", 1, "one", english);
        row("no rules take other", "de", 5, "other", english);
        row("zero form for 0", "en", 0, "zero", withZeroAndTwo);
        row("two form for 2", "en", 2, "two", withZeroAndTwo);
        row("missing many form", "ru", 5, "other", PluralForms{.one = "one", .other = "other"});
    }
    void selection()
    {
        QFETCH(QString, locale);
        QFETCH(qint64, count);
        QFETCH(QString, form);
        QFETCH(QVariant, forms);
        QCOMPARE(selectPlural(count, locale, forms.value<PluralForms>()), form);
    }
};

QTEST_GUILESS_MAIN(TestPluralRules)
#include "tst_plural_rules.moc"
