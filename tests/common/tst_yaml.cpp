/*
 * Tests the YAML encoder `yaml().encode` in four ways: golden files, small exact cases, malformed
 * UTF-8, and a long list of awkward texts that must read back unchanged. Golden rows pair a JSON
 * input with the exact YAML expected from the test data. The round trip puts each text into a key,
 * a value, a list item and a nested value, then encodes it. The result is read back once through
 * yaml-cpp via `readBack` and once through libyaml, and both must equal the original JSON. The
 * key-quoting predicate is also checked on its own against a table of keys.
 */
#include <QTest>

#include <string>

#ifndef Q_MOC_RUN // moc needs nothing from this large header
#include <nlohmann/json.hpp>
#endif
#include <yaml-cpp/yaml.h>

#include "common/yaml.h"
#include "yaml_read_back.h"
#include "support/test_support.h"

using ovra::yaml;
using Json = nlohmann::ordered_json;

namespace {

// Reads a YAML node back into JSON terms: maps and lists by structure, scalars as their texts
// (yaml-cpp keeps the text of every scalar), so quoting differences show as text differences.
Json readBack(const YAML::Node &node)
{
    // Null and undefined nodes fall to the default case and become JSON null. A text that was
    // meant as a string but reads back as null then fails the round-trip comparison.
    switch (node.Type()) {
    case YAML::NodeType::Map: {
        Json out = Json::object();
        // Keys are taken by their scalar text. With a duplicate key, the entry keeps its first
        // position and takes the later value.
        for (const auto &entry : node)
            out[entry.first.Scalar()] = readBack(entry.second);
        return out;
    }
    case YAML::NodeType::Sequence: {
        Json out = Json::array();
        for (const auto &item : node)
            out.push_back(readBack(item));
        return out;
    }
    case YAML::NodeType::Scalar:
        // Every scalar comes back as a JSON string, numbers and booleans included. So the round
        // trip compares string values only, and every value it writes is a string.
        return node.Scalar();
    default:
        return nullptr;
    }
}

} // namespace

class TestYaml : public QObject
{
    Q_OBJECT

private slots:
    // Each row names a pair of data files, `yaml/<name>.json` as input and `yaml/<name>.yaml` as
    // the exact expected text.
    void goldens_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("quoting") << "quoting";
        QTest::newRow("literal blocks") << "blocks";
        QTest::newRow("containers and numbers") << "containers";
    }

    void goldens()
    {
        QFETCH(QString, name);
        const QByteArray input = ovra::test::readData("yaml/" + name + ".json");
        const QByteArray expected = ovra::test::readData("yaml/" + name + ".yaml");
        // `Json::parse` throws on a malformed input file, which fails the row.
        const std::string actual = yaml().encode(Json::parse(input.toStdString()));
        // A mismatch first prints the whole actual output as readable text, and QCOMPARE then
        // reports the difference.
        if (actual != expected.toStdString()) {
            qWarning().noquote() << "actual output:\n" << QString::fromStdString(actual);
            QCOMPARE(QByteArray::fromStdString(actual), expected);
        }
    }

    void singleEntries_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("yamlText");
        // These rows pin the encoder's choices. Numbers stay plain and string values are
        // double-quoted. An empty map becomes `{}`, the key "true" is quoted so it is not read as
        // a boolean, and list items start with "- ".
        QTest::newRow("number") << R"({"mixed-port": 7890})"
                                << "mixed-port: 7890\n";
        QTest::newRow("text") << R"({"mode": "rule"})"
                              << "mode: \"rule\"\n";
        QTest::newRow("empty map") << R"({"dns": {}})"
                                   << "dns: {}\n";
        QTest::newRow("key true") << R"({"true": false})"
                                  << "\"true\": false\n";
        QTest::newRow("empty document") << "{}"
                                        << "{}\n";
        QTest::newRow("top-level list") << R"(["a", {"b": 1}])"
                                        << "- \"a\"\n- b: 1\n";
    }

    void singleEntries()
    {
        QFETCH(QString, json);
        QFETCH(QString, yamlText);
        // The whole encoded text must match exactly, final newline included.
        QCOMPARE(QString::fromStdString(yaml().encode(Json::parse(json.toStdString()))), yamlText);
    }

    void malformedUtf8IsReplaced()
    {
        Json map = Json::object();
        // The literal is split so the hex escape stops after its two digits; otherwise 'b', itself
        // a hex digit, would join the escape.
        map["name"] = std::string("a\xff"
                                  "b");
        // A lead byte with no continuation byte, used as a key, so key and value paths are both
        // exercised.
        map[std::string("k\xc3")] = 1;
        // The expected text lists "name" before the bad key because the ordered JSON keeps
        // insertion order and the encoder follows it.
        QCOMPARE(QString::fromStdString(yaml().encode(map)),
                 QString::fromUtf8("name: \"a\xef\xbf\xbd"
                                   "b\"\n\"k\xef\xbf\xbd\": 1\n"));
    }

    // Every text, as a value and as a key, must read back unchanged with a YAML reader.
    void roundTrip_data()
    {
        // The texts cover YAML indicators at the start, middle and end, and words that plain YAML
        // reads as booleans, nulls or numbers. They also cover document markers, tabs and line
        // breaks in every position, control bytes, and the non-ASCII spaces and breaks named by
        // each entry's prefix.
        QTest::addColumn<QString>("text");
        const char *const texts[] = {
            "plain",
            "",
            " ",
            "  lead",
            "trail  ",
            "a: b",
            "a:b",
            "a #b",
            "a#b",
            "#x",
            "- x",
            "-x",
            "? x",
            "?x",
            ":x",
            "x:",
            "x: ",
            "true",
            "True",
            "TRUE",
            "yes",
            "no",
            "on",
            "null",
            "Null",
            "~",
            "-",
            "?",
            ":",
            "123",
            "-1.5",
            ".5",
            "1.",
            "1e3",
            "+1",
            "0x1F",
            "0o17",
            "0b101",
            "1_000",
            ".inf",
            "-.Inf",
            ".nan",
            "<<",
            "!tag",
            "&a",
            "*a",
            "|",
            ">",
            "%x",
            "@x",
            "`x",
            "'x",
            "\"x",
            "{x}",
            "[x]",
            ",x",
            "a,b",
            "a[b]",
            "---",
            "--- x",
            "...",
            "... x",
            "a\tb",
            "\tlead-tab",
            "trail-tab\t",
            "quote\"and\\back",
            "line\nbreak",
            "\n",
            "\n\n",
            "a\n",
            "a\n\n",
            "\nx",
            "\n\nx",
            "  x\ny",
            "\n  x\ny",
            "x\n  y",
            "x\n\n\ny",
            "x\n ",
            "x\n\t",
            "\tx\ny",
            "\n\tx\ny",
            "x\n\ty",
            "\t\n",
            "a\r\nb",
            "cr\r",
            "\r",
            "nul\x01\x02\x1f",
            "del\x7f",
            "bom\xef\xbb\xbf",
            "\xef\xbb\xbf"
            "lead-bom",
            "nel\xc2\x85",
            "c1\xc2\x9b",
            "ls\xe2\x80\xa8",
            "ps\xe2\x80\xa9",
            "nbsp\xc2\xa0",
            "\xc2\xa0"
            "nbsp-lead",
            "emoji \xf0\x9f\x98\x80",
            "fffe\xef\xbf\xbe",
            "x\n#not comment",
            "x\n- not item",
            "x\n---\ny",
            "x\n...\ny",
            "DOMAIN,a.com,DIRECT",
        };
        // Percent-encoding gives rows with spaces, tabs or control bytes a printable name.
        for (const char *text : texts)
            QTest::newRow(QByteArray(text).toPercentEncoding().constData())
                << QString::fromUtf8(text);
        // At 1500 characters this key is past the 1024-character limit YAML sets on implicit keys,
        // so it needs a form that still reads back.
        QTest::newRow("long key") << QString(1500, QLatin1Char('k'));
    }

    void roundTrip()
    {
        QFETCH(QString, text);
        const std::string s = text.toStdString();
        Json map = Json::object();
        // The same text is used as both key and value. The next lines repeat it inside a list, as
        // a key in a map inside a list, and one level deeper, because indentation and quoting
        // differ by context.
        map[s] = s;
        map["list"] = Json::array({s, Json::object({{s, s}})});
        map["nested"] = Json::object({{"inner", s}});
        const std::string written = yaml().encode(map);
        Json back;
        try {
            // `YAML::Load` throws on text it cannot parse. QFAIL then returns from the test, so
            // `back` is never compared.
            back = readBack(YAML::Load(written));
        } catch (const YAML::Exception &e) {
            QFAIL(qPrintable(
                QStringLiteral("does not read back: %1\n%2")
                    .arg(QString::fromStdString(e.what()), QString::fromStdString(written))));
        }
        if (back != map) {
            qWarning().noquote() << QString::fromStdString(written);
            // The replace handler stops `dump` from throwing if a read-back string holds invalid
            // UTF-8, so the difference is still printed.
            const auto replace = Json::error_handler_t::replace;
            QCOMPARE(QString::fromStdString(back.dump(-1, ' ', false, replace)),
                     QString::fromStdString(map.dump(-1, ' ', false, replace)));
        }
        // libyaml is stricter than yaml-cpp (it refuses a tab where indentation is expected).
        try {
            // The helper throws `ReadError` when libyaml rejects the text.
            back = ovra::yaml_check::readWithLibyaml(written);
        } catch (const ovra::yaml_check::ReadError &e) {
            QFAIL(qPrintable(QStringLiteral("libyaml does not read it back: %1\n%2")
                                 .arg(QString::fromStdString(e.what()),
                                      QString::fromStdString(written))));
        }
        if (back != map) {
            qWarning().noquote() << QString::fromStdString(written);
            const auto replace = Json::error_handler_t::replace;
            QCOMPARE(QString::fromStdString(back.dump(-1, ' ', false, replace)),
                     QString::fromStdString(map.dump(-1, ' ', false, replace)));
        }
    }

    // A row is quoted when the key would otherwise read differently: a colon followed by a space,
    // a tab or the end, or a space followed by '#'. The same holds for a leading no-break space, a
    // number form, and a lone dash or a dash with a space. A colon inside a word, a dotted address
    // and a dash before a word stay plain.
    void keyQuotingFollowsThePattern_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("quoted");
        QTest::newRow("plain") << "external-controller" << false;
        QTest::newRow("ip") << "8.8.8.8" << false;
        QTest::newRow("domain wildcard") << "+.example.com" << false;
        QTest::newRow("geosite") << "geosite:cn" << false;
        QTest::newRow("colon inside") << "a:b" << false;
        QTest::newRow("colon space no further char") << "a: " << true;
        QTest::newRow("colon space then char") << "a: b" << true;
        QTest::newRow("colon tab then char") << "a:\tb" << true;
        QTest::newRow("space hash") << "a #" << true;
        QTest::newRow("nbsp lead") << QString::fromUtf8("\xc2\xa0x") << true;
        QTest::newRow("number") << "42" << true;
        QTest::newRow("negative fraction") << "-4.25" << true;
        QTest::newRow("point digits") << ".25" << true;
        QTest::newRow("dash only") << "-" << true;
        QTest::newRow("dash space") << "- a" << true;
        QTest::newRow("dash word") << "-a" << false;
        QTest::newRow("trailing colon") << "a:" << true;
    }

    void keyQuotingFollowsThePattern()
    {
        QFETCH(QString, key);
        QFETCH(bool, quoted);
        // The predicate gets the key as UTF-8 bytes.
        QCOMPARE(ovra::yaml_detail::keyNeedsQuotes(key.toStdString()), quoted);
    }
};

QTEST_GUILESS_MAIN(TestYaml)
#include "tst_yaml.moc"
