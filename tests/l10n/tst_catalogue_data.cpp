// Consistency of the message data and of the catalogues built from it: every catalogue holds
// every key with the key's arguments, no text is empty or uses an argument the key lacks, and
// plural keys give the forms their language needs.
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QTest>

#ifndef Q_MOC_RUN // moc needs nothing from this large header
#include <nlohmann/json.hpp>
#endif

#include "l10n/intl/messages_all.h"
#include "l10n/message_lookup.h"

using namespace ovra;
using json = nlohmann::ordered_json;

namespace {

// The languages every catalogue and text is checked for.
const QStringList languages{"en", "ja", "ru", "zh_CN"};

// A missing file gives a null value and unreadable JSON gives a discarded one. Neither is a
// non-empty object, so initTestCase fails on both.
json readData()
{
    const QString path = QFINDTESTDATA("../../src/l10n/messages.json");
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return json();
    return json::parse(file.readAll().toStdString(), nullptr, false);
}

QString qs(const json &text)
{
    return QString::fromStdString(text.get<std::string>());
}

// Gives each {n} in order, repeats included: "{1} of {2}, {1}" gives 1, 2, 1. Braces around
// anything but digits, such as {x}, are not matched.
QList<int> placeholders(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral(R"(\{(\d+)\})"));
    QList<int> found;
    for (auto it = pattern.globalMatch(text); it.hasNext();)
        found << it.next().captured(1).toInt();
    return found;
}

// The forms a language's plural texts must give; empty: one text for every count.
QStringList neededForms(const QString &language)
{
    if (language == "en")
        return {"one", "other"};
    if (language == "ru")
        return {"one", "few", "many", "other"};
    return {};
}

// The plural category of the counts the test uses, by language.
QString category(const QString &language, int count)
{
    // Covers only the counts in pluralCounts; any other count falls to "other".
    static const QHash<int, QString> english{{1, "one"}};
    static const QHash<int, QString> russian{
        {1, "one"}, {2, "few"}, {5, "many"}, {11, "many"}, {21, "one"}, {22, "few"}};
    if (language == "en")
        return english.value(count, "other");
    if (language == "ru")
        return russian.value(count, "other");
    return "other";
}

// Chosen to reach each Russian category twice: 1 and 21 are one, 2 and 22 are few, 5 and 11 are
// many.
const QList<int> pluralCounts{1, 2, 5, 11, 21, 22};

// The text a message should give for the arguments "<1>", "<2>", "<3>", or for the count.
QString expectedText(const json &text, const QString &language, int count)
{
    // Count 1 takes a "one" form wherever one exists, even in languages whose category is always
    // "other". A category form the text lacks falls back to "other". Placeholders {1} to {3}
    // become <1> to <3>, and <1> then becomes the count when it is nonzero. For example, Russian
    // with count 22 picks "few", so "{1} дня" gives "22 дня". Count 0 marks a non-plural key,
    // whose <1> stays as the argument passed.
    QString chosen;
    if (text.is_string()) {
        chosen = qs(text);
    } else if (count == 1 && text.contains("one")) {
        chosen = qs(text["one"]);
    } else {
        const std::string form = category(language, count).toStdString();
        chosen = qs(text.contains(form) ? text[form] : text["other"]);
    }
    for (int n = 1; n <= 3; ++n)
        chosen.replace(QStringLiteral("{%1}").arg(n), QStringLiteral("<%1>").arg(n));
    return chosen.replace("<1>", count ? QString::number(count) : QStringLiteral("<1>"));
}

} // namespace

class TestCatalogueData : public QObject
{
    Q_OBJECT

private:
    // The parsed message data: each key maps to an entry with args, kind and one text per
    // language.
    json m_data;

    // A language counts as merged once any single entry has a text for it.
    bool merged(const QString &language) const
    {
        for (const auto &[key, entry] : m_data.items()) {
            if (entry.contains(language.toStdString()))
                return true;
        }
        return false;
    }

private slots:
    void initTestCase()
    {
        m_data = readData();
        QVERIFY2(m_data.is_object() && !m_data.empty(), "messages.json is missing or unreadable");
    }

    // Keys must rise strictly, compared with QString's operator<, which orders by UTF-16 code
    // unit.
    void keysAreInCodeUnitOrder()
    {
        QString previous;
        for (const auto &[key, entry] : m_data.items()) {
            const QString k = QString::fromStdString(key);
            QVERIFY2(previous.isEmpty() || previous < k, qPrintable(k));
            previous = k;
        }
    }

    void languageTexts_data()
    {
        QTest::addColumn<QString>("language");
        for (const QString &language : languages)
            QTest::newRow(qPrintable(language)) << language;
    }
    void languageTexts()
    {
        QFETCH(QString, language);
        QVERIFY2(merged(language), qPrintable(language + " has no texts in the message data"));
        const std::string lang = language.toStdString();
        QStringList faults;
        for (const auto &[key, entry] : m_data.items()) {
            const QString k = QString::fromStdString(key);
            if (!entry.contains(lang)) {
                faults << k + ": missing";
                continue;
            }
            // The number of arguments a key takes is the length of its args list.
            const int arity = int(entry["args"].size());
            const std::string kind = entry["kind"].get<std::string>();
            const json &text = entry[lang];
            QList<std::pair<QString, QString>> forms; // form name, text
            // One text for a plural key is allowed only in languages with no required forms, such
            // as ja and zh_CN.
            if (text.is_string()) {
                forms.append({QString(), qs(text)});
                if (kind == "plural" && !neededForms(language).isEmpty())
                    faults << k + ": needs the plural forms " + neededForms(language).join(", ");
            } else if (text.is_object() && kind == "plural") {
                QStringList given;
                for (const auto &[form, value] : text.items()) {
                    given << QString::fromStdString(form);
                    if (!value.is_string()) {
                        faults << k + ": form " + given.last() + " is no text";
                        continue;
                    }
                    forms.append({given.last(), qs(value)});
                }
                // A language with no plural distinctions must give exactly the single form "other"
                // when it gives an object.
                QStringList needed = neededForms(language);
                if (needed.isEmpty())
                    needed = {"other"};
                // Both lists are sorted, so the order of forms in the data does not matter.
                given.sort();
                needed.sort();
                if (given != needed)
                    faults << k + ": gives the forms " + given.join(", ") + ", needs "
                                  + needed.join(", ");
            } else {
                faults << k + ": not a text";
                continue;
            }
            for (const auto &[form, value] : forms) {
                const QString where = form.isEmpty() ? k : k + " (" + form + ")";
                // A text of only whitespace counts as empty.
                if (value.trimmed().isEmpty())
                    faults << where + ": empty";
                const QList<int> used = placeholders(value);
                for (int n : used) {
                    if (n < 1 || n > arity)
                        faults << where + QStringLiteral(": {%1} beyond its %2 arguments")
                                              .arg(n)
                                              .arg(arity);
                }
                // The one, zero and two forms may spell the count out.
                if (form == "one" || form == "zero" || form == "two")
                    continue;
                // Every other form must use every argument. An English "one" of "1 day" may leave
                // out {1}, but an "other" of "days" is reported.
                for (int n = 1; n <= arity; ++n) {
                    if (!used.contains(n))
                        faults << where + QStringLiteral(": leaves out {%1}").arg(n);
                }
            }
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
    }

    // The compiled catalogues hold exactly the data's keys, each taking the data's arguments and
    // giving the data's text (English where a language is not merged yet).
    void cataloguesMatchTheData_data() { languageTexts_data(); }
    void cataloguesMatchTheData()
    {
        QFETCH(QString, language);
        const intl::MessageCatalogue *catalogue = l10n::findExact(language);
        QVERIFY(catalogue);
        QCOMPARE(catalogue->localeName(), language);
        // A language not merged yet is expected to give the English text.
        const std::string source = merged(language) ? language.toStdString() : "en";
        // The current locale is set to the language under test before its messages are looked up.
        intl::setCurrentLocale(language);

        QStringList keys;
        QStringList faults;
        for (const auto &[key, entry] : m_data.items()) {
            const QString k = QString::fromStdString(key);
            keys << k;
            const qsizetype arity = qsizetype(entry["args"].size());
            if (catalogue->arity(k) != arity) {
                faults << k + QStringLiteral(": takes %1 arguments").arg(catalogue->arity(k));
                continue;
            }
            const bool plural = entry["kind"] == "plural";
            // A non-plural key is looked up once, with count 0; a plural key is looked up once for
            // each count in pluralCounts.
            for (int count : plural ? pluralCounts : QList<int>{0}) {
                intl::MessageArgs args;
                for (int n = 1; n <= arity; ++n)
                    args << QStringLiteral("<%1>").arg(n);
                // A plural key gets the count as its only argument, in place of the placeholder
                // texts.
                if (plural)
                    args = {intl::MessageArg(count)};
                const QString expected = expectedText(entry[source], language, count);
                const auto actual = catalogue->lookupMessage(std::nullopt, k, args);
                if (actual != expected)
                    faults << k + ": gives \"" + actual.value_or("(none)") + "\", expected \""
                                  + expected + "\"";
            }
        }
        // keys lists the data's keys in data order, so this fails on a missing key, an extra key
        // or a different order.
        QCOMPARE(catalogue->keys(), keys);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
    }
};

QTEST_GUILESS_MAIN(TestCatalogueData)
#include "tst_catalogue_data.moc"
