// Texts of the accessor: catalogue answers and English defaults, placeholders, plurals, lookup by
// name, and Qt's own texts.
#include <QFileInfo>
#include <QLibraryInfo>
#include <QTest>

#include "common/enum_table.h"
#include "l10n/app_localizations.h"
#include "l10n/intl/messages_all.h"
#include "l10n/intl/messages_en.h"
#include "l10n/intl/messages_zh_CN.h"
#include "l10n/invitation_links.h"
#include "l10n/message_lookup.h"
#include "l10n/qt_translations.h"

namespace ovra {
// SampleViewType is declared through the project's enum macro so that byEnumerationMember can look
// up one of its members by value.
OVRA_ENUM(SampleViewType, tab, list)
}

using namespace ovra;

namespace {
// The name is split on '_' into language and optional country, and no script is set. A name such
// as "zh_Hans_CN" would therefore pass "Hans" as the country.
void loadName(const QString &name)
{
    const QStringList parts = name.split('_');
    AppLocalizations::load({parts[0], std::nullopt,
                            parts.size() > 1 ? std::optional(parts[1]) : std::nullopt});
}
} // namespace

class TestMessages : public QObject
{
    Q_OBJECT

private slots:
    // "en": the English catalogue answers; "de_DE": no catalogue serves, the accessor's English
    // defaults do. Both must read the same.
    void englishTexts_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::newRow("catalogue") << "en";
        QTest::newRow("defaults") << "de_DE";
    }
    void englishTexts()
    {
        QFETCH(QString, locale);
        loadName(locale);
        const AppLocalizations &t = appLocalizations;
        QCOMPARE(t.about(), "About");
        QCOMPARE(t.tools(), "Setting");
        QCOMPARE(t.rule(), "Smart");
        QCOMPARE(t.tip(), "tip");
        QCOMPARE(t.entries(), " entries");
        QCOMPARE(t.connecting(), "Connecting...");
        QCOMPARE(t.startButtonSyncingProfile(), u"Syncing nodes\u2026"_qs);
        QCOMPARE(t.startButtonSubscriptionExpired(), u"Subscription expired \u2014 get a plan"_qs);
        QCOMPARE(t.auto_(), "Auto");
        QCOMPARE(t.appTrafficUsedOfTotal("12.5", "100"), "Used 12.5 GB / 100 GB");
        QCOMPARE(t.planDetailTrafficDevice("100 GB", "3"), "Traffic: 100 GB  |  Devices: 3");
        QCOMPARE(t.rechargeCardRuleLimits("10", "500", 3),
                 u"Face value 10 \u2013 500 CNY each, up to 3 per day"_qs);
        QCOMPARE(t.rechargeCardRedeemSuccess("5"), u"Redeemed \u2014 \u00a55 added to your balance"_qs);
        QCOMPARE(t.rechargeCardAvailableFunds("1", "2"), u"Balance \u00a51 \u00b7 Commission \u00a52"_qs);
        QCOMPARE(t.paymentSyncing(2), u"Syncing plan 2/6\u2026"_qs);
        QCOMPARE(t.forgetPwdCountdownSeconds(59), "59 s");
        QCOMPARE(t.registerPasswordTooShort(), "Password must be at least 8 characters");
        QCOMPARE(t.forgetPwdPasswordTooShort(), "Password must be at least 6 characters");
        QCOMPARE(t.userCenterDepositMinError(), "Top-up amount must be at least 10 CNY");
        // portTip is given the text of another message, mixedPort, as its argument.
        QCOMPARE(t.portTip(t.mixedPort()), "Mixed Port must be between 1024 and 49151");
    }

    // An argument is inserted as it stands, even when it looks like a placeholder.
    void placeholdersInOnePass_data() { englishTexts_data(); }
    void placeholdersInOnePass()
    {
        QFETCH(QString, locale);
        loadName(locale);
        // If arguments were substituted one after another, the "{2}" inserted for the first
        // argument could then be replaced by the second. The result must stay "Used {2} GB / %1
        // GB".
        QCOMPARE(appLocalizations.appTrafficUsedOfTotal("{2}", "%1"), "Used {2} GB / %1 GB");
        QCOMPARE(appLocalizations.emptyTip("{1}"), "{1} cannot be empty");
        QCOMPARE(appLocalizations.rechargeCardRuleLimits("{3}", "%2", 7),
                 u"Face value {3} \u2013 %2 CNY each, up to 7 per day"_qs);
        // A null argument is inserted as empty text, which leaves two spaces between "No" and
        // "yet".
        QCOMPARE(appLocalizations.nullTip(QString()), "No  yet");
    }

    // In English only 1 takes the singular; 0, 2 and 21 take the plural. "en_US" follows the rules
    // of "en", and "de_DE", which has no catalogue, gets the same choice from the English
    // defaults.
    void plurals_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("minutes");
        QTest::newRow("en 0") << "en" << 0 << "0 minutes ago";
        QTest::newRow("en 1") << "en" << 1 << "1 minute ago";
        QTest::newRow("en 2") << "en" << 2 << "2 minutes ago";
        QTest::newRow("en 21") << "en" << 21 << "21 minutes ago";
        QTest::newRow("en_US 1") << "en_US" << 1 << "1 minute ago";
        QTest::newRow("defaults 1") << "de_DE" << 1 << "1 minute ago";
        QTest::newRow("defaults 5") << "de_DE" << 5 << "5 minutes ago";
    }
    void plurals()
    {
        QFETCH(QString, locale);
        QFETCH(int, count);
        QFETCH(QString, minutes);
        loadName(locale);
        QCOMPARE(appLocalizations.minutesAgo(count), minutes);
    }

    void otherPluralUnits()
    {
        loadName("en");
        QCOMPARE(appLocalizations.yearsAgo(1), "1 year ago");
        QCOMPARE(appLocalizations.hoursAgo(3), "3 hours ago");
        QCOMPARE(appLocalizations.daysAgo(1), "1 day ago");
        QCOMPARE(appLocalizations.monthsAgo(12), "12 months ago");
    }

    // byName returns the text for a key that takes no arguments; locale names such as "zh_CN" are
    // keys too. When the key is unknown, when it is a text rather than a key ("Default"), when it
    // takes arguments ("nullTip"), or when no catalogue serves ("zh_TW"), the name itself comes
    // back.
    void byName_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::newRow("mode") << "en" << "rule" << "Smart";
        QTest::newRow("global") << "en" << "global" << "Global";
        QTest::newRow("view type") << "en" << "tab" << "Tab";
        QTest::newRow("card type") << "en" << "expand" << "Standard";
        QTest::newRow("card min") << "en" << "min" << "Min";
        QTest::newRow("scheme") << "en" << "fruitSaladScheme" << "FruitSalad";
        QTest::newRow("page label") << "en" << "referer" << "Refer & Earn";
        QTest::newRow("locale en") << "en" << "en" << "English";
        QTest::newRow("locale zh_CN") << "en" << "zh_CN" << "Simplified Chinese";
        QTest::newRow("no such key") << "en" << "profiles" << "profiles";
        QTest::newRow("a text, not a key") << "en" << "Default" << "Default";
        QTest::newRow("key with arguments") << "en" << "nullTip" << "nullTip";
        QTest::newRow("no catalogue") << "zh_TW" << "list" << "list";
        QTest::newRow("no catalogue, mode") << "zh_TW" << "global" << "global";
    }
    void byName()
    {
        QFETCH(QString, locale);
        QFETCH(QString, name);
        QFETCH(QString, text);
        loadName(locale);
        QCOMPARE(appLocalizations.byName(name), text);
    }

    void byEnumerationMember()
    {
        loadName("en");
        // The member overload must give the same text as the key "list".
        QCOMPARE(appLocalizations.byName(SampleViewType::list), "List");
    }

    void catalogues()
    {
        // For a catalogue, localeName and toString return the same name.
        QCOMPARE(l10n::messages_en::messages().localeName(), "en");
        QCOMPARE(l10n::messages_en::messages().toString(), "en");
        QCOMPARE(l10n::messages_zh_CN::messages().toString(), "zh_CN");
        // The first message function belongs to the first key with arguments.
        QCOMPARE(l10n::messages_en::MessageLookup::m0({QStringLiteral("x")}), "Expires: x");

        const auto &en = l10n::messages_en::messages();
        // An unknown key returns the given default, or nullopt when there is none. With an empty
        // key the default is looked up in its place, so "tab" gives "Tab".
        QCOMPARE(en.lookupMessage(QStringLiteral("fallback"), "noSuchKey", {}), "fallback");
        QVERIFY(!en.lookupMessage(std::nullopt, "noSuchKey", {}));
        QCOMPARE(en.lookupMessage(std::nullopt, "", {}), std::nullopt);
        QCOMPARE(en.lookupMessage(QStringLiteral("tab"), "", {}), "Tab");
        QCOMPARE(en.lookupMessage(QStringLiteral("d"), "emptyTip", {QStringLiteral("Name")}),
                 "Name cannot be empty");
        // Arguments the message does not take give the default instead of a crash.
        QCOMPARE(en.lookupMessage(QStringLiteral("d"), "emptyTip", {}), "d");
        QCOMPARE(en.lookupMessage(QStringLiteral("d"), "about", {QStringLiteral("x")}), "d");
    }

    // The invitation must contain the first link, then the second, then the code, in that order,
    // across exactly four newlines.
    void invitationCarriesTheDeploymentLinks()
    {
        loadName("en");
        l10n::setInvitationLinks({"https://one.test/get", "https://two.test/get"});
        const QString text = appLocalizations.invitationText("AB12");
        const qsizetype first = text.indexOf("https://one.test/get");
        const qsizetype second = text.indexOf("https://two.test/get");
        const qsizetype code = text.indexOf("AB12");
        QVERIFY(first >= 0 && first < second && second < code);
        QCOMPARE(text.count('\n'), 4);
        // The links are process-wide, so they are cleared for the tests that run later.
        l10n::setInvitationLinks({});
    }

    // The test is skipped when Qt's Japanese translation file is missing from Qt's translations
    // directory. Loading a locale also installs Qt's translator for the language it settles on:
    // "ja_JP" installs "ja". The final load of "en" leaves Qt's texts untranslated for the tests
    // that follow.
    void qtTextsFollowTheLanguage()
    {
        const QString dir = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
        if (!QFileInfo::exists(dir + "/qtbase_ja.qm"))
            QSKIP("Qt's Japanese translation is not installed");
        loadName("ja");
        QCOMPARE(l10n::QtTranslations::installed(), "ja");
        QCOMPARE(QCoreApplication::translate("QProgressDialog", "Cancel"), u"キャンセル"_qs);
        loadName("zh_TW"); // no catalogue: the program and Qt both speak English
        QCOMPARE(l10n::QtTranslations::installed(), QString());
        QCOMPARE(QCoreApplication::translate("QProgressDialog", "Cancel"), "Cancel");
        loadName("ja_JP");
        QCOMPARE(l10n::QtTranslations::installed(), "ja");
        loadName("en");
        QCOMPARE(QCoreApplication::translate("QProgressDialog", "Cancel"), "Cancel");
    }
};

QTEST_GUILESS_MAIN(TestMessages)
#include "tst_messages.moc"
