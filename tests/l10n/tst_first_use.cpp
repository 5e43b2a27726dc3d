// What the accessor answers before the first load, and what the first load changes. Kept in its
// own executable: the lookup state is process-wide and a load cannot be undone.
#include <QTest>

#include "l10n/app_localizations.h"
#include "l10n/intl/messages_all.h"
#include "l10n/message_lookup.h"

using namespace ovra;

class TestFirstUse : public QObject
{
    Q_OBJECT

private slots:
    void beforeTheFirstLoadTextsAreEnglishDefaults()
    {
        QVERIFY(!intl::isLookupInitialized());
        QVERIFY(!AppLocalizations::current());
        QCOMPARE(appLocalizations.about(), "About");
        QCOMPARE(appLocalizations.tools(), "Setting");
        QCOMPARE(appLocalizations.appTrafficUsedOfTotal("12.5", "100"), "Used 12.5 GB / 100 GB");
        QCOMPARE(appLocalizations.registerPasswordTooShort(),
                 "Password must be at least 8 characters");
        QCOMPARE(appLocalizations.minutesAgo(1), "1 minute ago");
        QCOMPARE(appLocalizations.minutesAgo(5), "5 minutes ago");
        QCOMPARE(appLocalizations.yearsAgo(1), "1 year ago");
        // Keys reached by name have no text without a catalogue: the name shows.
        QCOMPARE(appLocalizations.byName("rule"), "rule");
        QCOMPARE(appLocalizations.byName("zh_CN"), "zh_CN");
    }

    void readingTheUnsetLocaleMakesItEnUs()
    {
        QCOMPARE(intl::currentLocale(), "en_US");
        QVERIFY(intl::registeredLocales().isEmpty());
    }

    void firstLoadRegistersEnglishUnderItsLanguage()
    {
        const auto loaded = AppLocalizations::load({"en", std::nullopt, "US"});
        QVERIFY(loaded);
        QCOMPARE(AppLocalizations::current(), loaded);
        QVERIFY(intl::isLookupInitialized());
        QCOMPARE(intl::currentLocale(), "en_US");
        QCOMPARE(intl::registeredLocales(), QStringList{"en"});
        QCOMPARE(intl::catalogueFor("en_US"), l10n::findExact("en"));
        QCOMPARE(appLocalizations.about(), "About");
        QCOMPARE(appLocalizations.byName("rule"), "Smart");
        QCOMPARE(appLocalizations.byName("tab"), "Tab");
    }
};

QTEST_GUILESS_MAIN(TestFirstUse)
#include "tst_first_use.moc"
