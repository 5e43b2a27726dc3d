// Loading locales: which name becomes current, which catalogue is registered and serves.
#include <QTest>

#include "l10n/app_localizations.h"
#include "l10n/intl/messages_all.h"
#include "l10n/message_lookup.h"

using namespace ovra;
using l10n::Locale;

namespace {
// Turns a table cell into an optional locale part: "-" gives no part, and any other text is kept
// as it stands, even an empty one. This is why the "ja, empty country" row passes "" and not "-".
// It checks that an empty country is accepted and yields the current name "ja", the same as having
// no country.
std::optional<QString> part(const QString &text)
{
    return text == "-" ? std::nullopt : std::optional(text);
}
} // namespace

class TestLoading : public QObject
{
    Q_OBJECT

private slots:
    // Each row gives the parts passed to load, the name that must become current, what
    // initializeMessages must return for that name, and the catalogue name that must serve it. For
    // example, "en_US" registers and is served by "en". "zh_TW", "zh_Hans_CN" and "de_DE" get no
    // catalogue, so their serving cell is empty.
    void loadAndRegistration_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("script");  // "-": none
        QTest::addColumn<QString>("country"); // "-": none
        QTest::addColumn<QString>("current");
        QTest::addColumn<bool>("registers");
        QTest::addColumn<QString>("serving"); // empty: no catalogue, English defaults
        QTest::newRow("en_US") << "en" << "-" << "US" << "en_US" << true << "en";
        QTest::newRow("zh_CN") << "zh" << "-" << "CN" << "zh_CN" << true << "zh_CN";
        QTest::newRow("zh") << "zh" << "-" << "-" << "zh" << false << "";
        QTest::newRow("zh_TW") << "zh" << "-" << "TW" << "zh_TW" << false << "";
        QTest::newRow("zh_Hans_CN") << "zh" << "Hans" << "CN" << "zh_Hans_CN" << false << "";
        QTest::newRow("de_DE") << "de" << "-" << "DE" << "de_DE" << false << "";
        QTest::newRow("ja_JP") << "ja" << "-" << "JP" << "ja_JP" << true << "ja";
        QTest::newRow("ja, empty country") << "ja" << "-" << "" << "ja" << true << "ja";
        QTest::newRow("ru") << "ru" << "-" << "-" << "ru" << true << "ru";
    }
    void loadAndRegistration()
    {
        QFETCH(QString, language);
        QFETCH(QString, script);
        QFETCH(QString, country);
        QFETCH(QString, current);
        QFETCH(bool, registers);
        QFETCH(QString, serving);

        // The registry is captured before loading, so that rows which register nothing can prove
        // the registry came out unchanged.
        const QStringList before = intl::registeredLocales();
        const auto accessor = AppLocalizations::load({language, part(script), part(country)});
        QVERIFY(accessor);
        QCOMPARE(AppLocalizations::current(), accessor);
        QCOMPARE(intl::currentLocale(), current);
        // initializeMessages is called again with the name that load made current, and its result
        // must equal the registers column.
        QCOMPARE(l10n::initializeMessages(current), registers);
        if (registers)
            QVERIFY(intl::registeredLocales().contains(serving));
        else
            QCOMPARE(intl::registeredLocales(), before);

        // catalogueFor may return null. Mapping null to an empty string lets one comparison cover
        // both the served rows, such as "en" for "en_US", and the rows with no catalogue.
        const intl::MessageCatalogue *catalogue = intl::catalogueFor(current);
        QCOMPARE(catalogue ? catalogue->localeName() : QString(), serving);
        // With no catalogue the accessor's English defaults answer. byName then returns the key
        // unchanged, and minutesAgo still picks the singular for 1 and the plural for 5.
        if (serving.isEmpty()) {
            QCOMPARE(accessor->about(), "About");
            QCOMPARE(accessor->byName("rule"), "rule");
            QCOMPARE(accessor->minutesAgo(5), "5 minutes ago");
            QCOMPARE(accessor->minutesAgo(1), "1 minute ago");
        }
    }

    // Each load returns a new accessor, and the newest one becomes current. Registering "ja" a
    // second time must not add a duplicate entry.
    void loadingTwiceRegistersOnce()
    {
        const auto first = AppLocalizations::load({"ja", std::nullopt, std::nullopt});
        const auto second = AppLocalizations::load({"ja", std::nullopt, std::nullopt});
        QVERIFY(first != second);
        QCOMPARE(AppLocalizations::current(), second);
        QCOMPARE(intl::registeredLocales().count("ja"), 1);
    }

    // The accessor kept from the German load reads whatever locale is current. Under "de_DE" no
    // catalogue serves, so "tab" comes back as itself; after "en" is loaded, the same accessor
    // returns "Tab".
    void earlierAccessorsFollowTheCurrentLocale()
    {
        const auto german = AppLocalizations::load({"de", std::nullopt, "DE"});
        QCOMPARE(german->byName("tab"), "tab");
        AppLocalizations::load({"en", std::nullopt, std::nullopt});
        QCOMPARE(german->byName("tab"), "Tab");
        QCOMPARE(appLocalizations.byName("tab"), "Tab");
    }

    // findExact matches only a registered name as written, and messagesExistFor must agree with
    // it. findGeneratedMessagesFor also tries the canonical form and then the language alone:
    // "zh-cn" finds "zh_CN" and "ja_JP" finds "ja", but "zh" and "zh_TW" find nothing.
    void registryFinders_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("exact");
        QTest::addColumn<QString>("generated");
        QTest::newRow("en") << "en" << "en" << "en";
        QTest::newRow("en_US") << "en_US" << "" << "en";
        QTest::newRow("zh") << "zh" << "" << "";
        QTest::newRow("zh_TW") << "zh_TW" << "" << "";
        QTest::newRow("zh-cn") << "zh-cn" << "" << "zh_CN";
        QTest::newRow("ja_JP") << "ja_JP" << "" << "ja";
    }
    void registryFinders()
    {
        QFETCH(QString, name);
        QFETCH(QString, exact);
        QFETCH(QString, generated);
        const auto *found = l10n::findExact(name);
        QCOMPARE(found ? found->localeName() : QString(), exact);
        QCOMPARE(l10n::messagesExistFor(name), !exact.isEmpty());
        const auto *verified = l10n::findGeneratedMessagesFor(name);
        QCOMPARE(verified ? verified->localeName() : QString(), generated);
    }

    // Loading also changes the default QLocale that a default-constructed QLocale reads, so number
    // formatting follows the loaded language.
    void numbersFollowTheCurrentLocale()
    {
        AppLocalizations::load({"ru", std::nullopt, std::nullopt});
        QCOMPARE(QLocale().language(), QLocale::Russian);
        AppLocalizations::load({"en", std::nullopt, "US"});
        QCOMPARE(QLocale().name(), "en_US");
    }
};

// QTest runs the private slots in order of declaration within one process, so the registry and the
// current locale carry over from one test to the next.
QTEST_GUILESS_MAIN(TestLoading)
#include "tst_loading.moc"
