/*
 * Checks the helpers that rewrite locale names and the delegate that chooses a supported locale.
 * canonicalizedLocale, shortLocale and deprecatedLocale each rewrite one name. verifiedLocale
 * combines those rewrites and asks a membership predicate which candidate exists; here the
 * predicate is backed by a fixed list of names. localeNameForLoad and Locale::fromQLocale build
 * names from Locale parts. AppLocalizationDelegate's supported list, isSupported and resolve
 * decide which locale the program settles on.
 */
#include <QTest>

#include "l10n/app_localization_delegate.h"
#include "l10n/locale_names.h"

using namespace ovra;
using l10n::Locale;

namespace {
// These are the names the verification rows treat as known. They are also the exact order in which
// the delegate's supported locales must be listed.
const QStringList catalogueNames{"en", "ja", "ru", "zh_CN"};
}

class TestLocaleNames : public QObject
{
    Q_OBJECT

private slots:
    // A dash becomes an underscore and the country is upper-cased: "en-us" gives "en_US", and
    // "fil-ph" gives "fil_PH". A long middle part such as "Hans" is kept as it is. "en_u",
    // "english" and the empty name all come back unchanged.
    void canonicalForm_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("canonical");
        QTest::newRow("dash and lower-case country") << "en-us" << "en_US";
        QTest::newRow("already canonical") << "zh_CN" << "zh_CN";
        QTest::newRow("script part is long") << "zh_Hans_CN" << "zh_Hans_CN";
        QTest::newRow("language alone") << "en" << "en";
        QTest::newRow("four characters stay") << "en_u" << "en_u";
        QTest::newRow("three-letter language") << "fil-ph" << "fil_PH";
        QTest::newRow("no separator") << "english" << "english";
        QTest::newRow("empty") << "" << "";
    }
    void canonicalForm()
    {
        QFETCH(QString, name);
        QFETCH(QString, canonical);
        QCOMPARE(l10n::canonicalizedLocale(name), canonical);
    }

    // The language part is lower-cased: "EN-gb" gives "en". A name without a separator is
    // lower-cased when it has three letters ("ENG" gives "eng"), while "English" and "E" come back
    // unchanged.
    void languageOnlyForm_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("language");
        QTest::newRow("language and country") << "en_US" << "en";
        QTest::newRow("script and country") << "zh_Hans_CN" << "zh";
        QTest::newRow("upper-case language") << "EN-gb" << "en";
        QTest::newRow("three letters lower-cased") << "ENG" << "eng";
        QTest::newRow("long name stays") << "English" << "English";
        QTest::newRow("one character stays") << "E" << "E";
    }
    void languageOnlyForm()
    {
        QFETCH(QString, name);
        QFETCH(QString, language);
        QCOMPARE(l10n::shortLocale(name), language);
    }

    // The rows show "iw" and "he" mapping to each other. "fil", "in" and "nb" map to "tl", "id"
    // and "no", and any other name is returned unchanged.
    void deprecatedCodes_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("other");
        QTest::newRow("iw") << "iw" << "he";
        QTest::newRow("he") << "he" << "iw";
        QTest::newRow("fil") << "fil" << "tl";
        QTest::newRow("in") << "in" << "id";
        QTest::newRow("nb") << "nb" << "no";
        QTest::newRow("others stay") << "en" << "en";
    }
    void deprecatedCodes()
    {
        QFETCH(QString, name);
        QFETCH(QString, other);
        QCOMPARE(l10n::deprecatedLocale(name), other);
    }

    // The rows trace the order of candidates. The "pt-br" row knows both "pt" and "pt_BR" and must
    // resolve to "pt_BR", so the canonical form is tried before the language. "iw_IL" reaches "he"
    // only through the deprecated twin of its language "iw". The "zh" rows fail because only
    // "zh_CN" is known.
    void verification_data()
    {
        QTest::addColumn<QStringList>("known");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("verified"); // empty: none
        QTest::newRow("exact") << catalogueNames << "zh_CN" << "zh_CN";
        QTest::newRow("canonical") << catalogueNames << "zh-cn" << "zh_CN";
        QTest::newRow("language of en_US") << catalogueNames << "en_US" << "en";
        QTest::newRow("language of ja_JP") << catalogueNames << "ja_JP" << "ja";
        QTest::newRow("zh alone") << catalogueNames << "zh" << "";
        QTest::newRow("zh_TW") << catalogueNames << "zh_TW" << "";
        QTest::newRow("zh with script") << catalogueNames << "zh_Hans_CN" << "";
        QTest::newRow("de_DE") << catalogueNames << "de_DE" << "";
        QTest::newRow("deprecated code of the language") << QStringList{"he"} << "iw_IL" << "he";
        QTest::newRow("canonical before language") << QStringList{"pt", "pt_BR"} << "pt-br"
                                                    << "pt_BR";
    }
    void verification()
    {
        QFETCH(QStringList, known);
        QFETCH(QString, name);
        QFETCH(QString, verified);
        // The predicate reads the row's list by reference, and value_or turns the absence of a
        // result into the empty string that the rows use for "none".
        const auto result =
            l10n::verifiedLocale(name, [&](const QString &n) { return known.contains(n); });
        QCOMPARE(result.value_or(QString()), verified);
    }

    // The parts are joined with underscores and the country is upper-cased ("us" gives "US"). An
    // empty country drops the script as well, so "zh", "Hant", "" gives "zh". Without that script
    // rule the name would keep "Hant".
    void loadName_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("script"); // "-": none
        QTest::addColumn<QString>("country"); // "-": none
        QTest::addColumn<QString>("name");
        QTest::newRow("language and country") << "en" << "-" << "US" << "en_US";
        QTest::newRow("no country") << "ja" << "-" << "-" << "ja";
        QTest::newRow("empty country drops the rest") << "zh" << "Hant" << "" << "zh";
        QTest::newRow("script and country") << "zh" << "Hans" << "CN" << "zh_Hans_CN";
        QTest::newRow("lower-case country") << "en" << "-" << "us" << "en_US";
    }
    void loadName()
    {
        QFETCH(QString, language);
        QFETCH(QString, script);
        QFETCH(QString, country);
        QFETCH(QString, name);
        const Locale locale{language, script == "-" ? std::nullopt : std::optional(script),
                            country == "-" ? std::nullopt : std::optional(country)};
        QCOMPARE(l10n::localeNameForLoad(locale), name);
    }

    // Japanese in Japan must convert to exactly {"ja", no script, "JP"}. For Chinese in Taiwan
    // only the string form is compared, so whatever script part the conversion sets is not
    // asserted.
    void fromQLocale()
    {
        QCOMPARE(Locale::fromQLocale(QLocale(QLocale::Japanese, QLocale::Japan)),
                 (Locale{"ja", std::nullopt, "JP"}));
        QCOMPARE(Locale::fromQLocale(QLocale(QLocale::Chinese, QLocale::Taiwan)).toString(),
                 "zh_TW");
    }

    // Here an empty cell means no part, unlike the "-" used in the loading rows. isSupported
    // accepts more than the catalogue list: "en_GB", "zh_TW", "zh" with "Hant", and "ru" pass.
    // "de_DE" and the old code "in" are rejected.
    void supported_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("country");
        QTest::addColumn<bool>("supported");
        QTest::newRow("English, GB") << "en" << "" << "GB" << true;
        QTest::newRow("Chinese, TW") << "zh" << "" << "TW" << true;
        QTest::newRow("Chinese, Hant") << "zh" << "Hant" << "" << true;
        QTest::newRow("Russian") << "ru" << "" << "" << true;
        QTest::newRow("German") << "de" << "" << "DE" << false;
        QTest::newRow("Indonesian under its old code") << "in" << "" << "" << false;
    }
    void supported()
    {
        QFETCH(QString, language);
        QFETCH(QString, script);
        QFETCH(QString, country);
        QFETCH(bool, supported);
        const Locale locale{language, script.isEmpty() ? std::nullopt : std::optional(script),
                            country.isEmpty() ? std::nullopt : std::optional(country)};
        QCOMPARE(AppLocalizationDelegate().isSupported(locale), supported);
    }

    // The string forms of supportedLocales must match catalogueNames in content and in order. Two
    // fresh delegates must not ask for a reload.
    void delegate()
    {
        const auto &locales = AppLocalizationDelegate::supportedLocales();
        QStringList names;
        for (const Locale &l : locales)
            names << l.toString();
        QCOMPARE(names, catalogueNames);
        QVERIFY(!AppLocalizationDelegate().shouldReload(AppLocalizationDelegate()));
    }

    // resolve walks the preferences in order. "de_DE" is skipped, and "ja_JP" wins as "ja" before
    // "ru" is reached, so the country is dropped. "zh_TW" resolves to "zh_CN". Having nothing
    // supported, or no preference at all, gives "en".
    void resolution_data()
    {
        QTest::addColumn<QStringList>("preferred");
        QTest::addColumn<QString>("resolved");
        QTest::newRow("first supported language wins") << QStringList{"de_DE", "ja_JP", "ru"}
                                                       << "ja";
        QTest::newRow("Traditional Chinese") << QStringList{"zh_TW"} << "zh_CN";
        QTest::newRow("nothing supported") << QStringList{"fr_FR"} << "en";
        QTest::newRow("no preference") << QStringList{} << "en";
    }
    void resolution()
    {
        QFETCH(QStringList, preferred);
        QFETCH(QString, resolved);
        QList<Locale> locales;
        for (const QString &p : preferred) {
            // Splitting on '_' gives the language and, if present, the country. No script is ever
            // set, which is why the rows use at most one underscore.
            const QStringList parts = p.split('_');
            locales.append({parts[0], std::nullopt,
                            parts.size() > 1 ? std::optional(parts[1]) : std::nullopt});
        }
        QCOMPARE(AppLocalizationDelegate::resolve(locales).toString(), resolved);
    }
};

QTEST_GUILESS_MAIN(TestLocaleNames)
#include "tst_locale_names.moc"
