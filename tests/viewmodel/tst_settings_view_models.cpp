/*
 * Exercises the settings view models and their validators against a shared fake state: field rows
 * on every settings page, the port dialog, DNS reset, the network page's guard before the ready
 * stage, and the locale picker. Each test builds a Fixture whose context the model reads, then
 * checks both what the model reports and what landed in f.store.config, the record the models
 * write to. Configurations are compared leaf by leaf through their JSON form, so a test can prove
 * that one write touched exactly one field. Dialog-backed resets are driven by a preloaded answer
 * in the fake UI and awaited to completion.
 */
#include <QSignalSpy>
#include <QTest>

#include "app/global_state.h"
#include "app/support/app_fakes.h"
#include "fakes/ready_account.h"
#include "fakes/shared_state_fixture.h"
#include "l10n/app_localizations.h"
#include "state/notifiers.h"
#include "support/await_task.h"
#include "support/scoped_language.h"
#include "viewmodel/settings/port_dialog_model.h"
#include "viewmodel/settings/setting_fields.h"
#include "viewmodel/settings/setting_validators.h"
#include "viewmodel/settings/settings_view_models.h"

using namespace ovra;

namespace {

using Json = ovra::Json;

// Every leaf of the JSON form under its path; arrays count as one leaf.
void flatten(const Json &json, const std::string &path, std::map<std::string, Json> &out)
{
    // Only objects are walked; scalars, nulls and arrays are stored whole. An empty object adds no
    // entry at all, because the loop runs zero times before the return.
    if (json.is_object()) {
        for (const auto &[key, value] : json.items())
            flatten(value, path + "/" + key, out);
        return;
    }
    // With an empty root path, keys become "/a", "/a/b" and so on.
    out[path] = json;
}

// The paths whose values differ between two configurations.
QStringList differingPaths(const Config &a, const Config &b)
{
    // Both sides are flattened so that a nested change is reported at its own leaf rather than as
    // a whole differing object.
    std::map<std::string, Json> left;
    std::map<std::string, Json> right;
    flatten(a.toJson(), {}, left);
    flatten(b.toJson(), {}, right);
    QStringList out;
    // This pass reports leaves that changed or that vanished from b. For a = {x:1, y:{z:2}} and b
    // = {x:1, y:{z:3}, w:4}, it yields "/y/z".
    for (const auto &[path, value] : left) {
        const auto it = right.find(path);
        if (it == right.end() || it->second != value)
            out << QString::fromStdString(path);
    }
    // This pass adds leaves present only in b; in the example above it adds "/w", giving two paths
    // in all, each reported once.
    for (const auto &[path, value] : right)
        if (!left.count(path))
            out << QString::fromStdString(path);
    return out;
}

// A value other than the current one, of the field's own kind.
QVariant otherValue(const QString &id, const QVariant &current)
{
    // Enum fields step to the next option and wrap around: with three options and the current one
    // at index 2, the result is index 0. A current value that is not among the options gives index
    // -1 + 1, so the first option.
    const QStringList options = SettingFieldsModel::enumOptions(id);
    if (!options.isEmpty())
        return options[(options.indexOf(current.toString()) + 1) % options.size()];
    // These two optional strings alternate between unset, meaning an invalid QVariant, and "ja".
    if (id == QLatin1String("globalUa") || id == QLatin1String("app.locale"))
        return current.isValid() ? QVariant() : QVariant(QStringLiteral("ja"));
    // Dispatch is on the runtime type of the model's current value, so each row gets a value the
    // model's setter accepts for that field.
    switch (current.typeId()) {
    case QMetaType::Bool:
        return !current.toBool();
    case QMetaType::LongLong:
        return current.toLongLong() + 1;
    case QMetaType::QString:
        return current.toString() + QStringLiteral("1");
    case QMetaType::QStringList:
        return current.toStringList() << QStringLiteral("added.example");
    // A list of pairs grows by one entry; because arrays count as one leaf in flatten, this is
    // still one differing path.
    case QMetaType::QVariantList: {
        QVariantList map = current.toList();
        map << QVariant(QStringList{QStringLiteral("added.example"), QStringLiteral("10.0.0.9")});
        return map;
    }
    // An unhandled type yields an invalid QVariant; the caller's QVERIFY(next != current) then
    // fails, unless the current value was invalid too.
    default:
        return {};
    }
}

// The base fixture is constructed before this member initialiser runs, so shared exists when its
// context is taken.
struct Fixture : test::SharedStateFixture
{
    ViewModelContext state = shared.context();
};

using PortCase = std::pair<PortTexts, PortField>;

} // namespace

// Qt needs these declarations before QTest::addColumn and QFETCH can carry the types in data rows.
Q_DECLARE_METATYPE(ovra::PortTexts)
Q_DECLARE_METATYPE(ovra::PortField)
Q_DECLARE_METATYPE(std::optional<bool>)

class TstSettingsViewModels : public QObject
{
    Q_OBJECT

private slots:
    // English is loaded once so that the literal strings expected by the hint and label tests
    // match.
    void initTestCase() { AppLocalizations::load(l10n::Locale{QStringLiteral("en"), std::nullopt, std::nullopt}); }

    // One row per field id across all four pages; app.locale is appended on its own.
    void eachChangeDiffersInOneField_data()
    {
        QTest::addColumn<QString>("id");
        QStringList ids = basicConfigFieldIds() + networkFieldIds() + dnsFieldIds() +
                          appSettingFieldIds();
        ids << QStringLiteral("app.locale");
        for (const QString &id : ids)
            QTest::newRow(qPrintable(id)) << id;
    }

    // Every row's write changes its own field of the whole configuration and nothing else, and
    // only that field's signal fires.
    void eachChangeDiffersInOneField()
    {
        // The row's id selects both the value to write and the single path and signal expected.
        QFETCH(QString, id);
        Fixture f;
        // knownIds() gives a model that can reach every id the data function lists.
        SettingFieldsModel model(f.state, SettingFieldsModel::knownIds());
        QSignalSpy changed(&model, &SettingFieldsModel::valueChanged);
        // The snapshot is taken before the write so the diff sees only what setValue changed.
        const Config before = f.store.config;
        const QVariant next = otherValue(id, model.value(id));
        // Guards against otherValue returning the value already held, which would make the diff
        // count zero.
        QVERIFY(next != model.value(id));

        model.setValue(id, next);

        QCOMPARE(model.value(id), next);
        // Exactly one differing leaf shows that the write did not reset or rewrite neighbouring
        // fields.
        QCOMPARE(differingPaths(before, f.store.config).size(), 1);
        QCOMPARE(changed.size(), 1);
        // The signal's first argument is the id of the field that changed.
        QCOMPARE(changed.at(0).at(0).toString(), id);
    }

    // A write applies to the record held at the moment of the write, so a change made
    // elsewhere since the page was built survives.
    void writeKeepsChangesMadeElsewhere()
    {
        Fixture f;
        // The model is built before the outside change, so it could only keep the other values if
        // it read the record at write time.
        SettingFieldsModel model(f.state, dnsFieldIds());
        // This edit goes through the settings notifier, not the model; returning the patched
        // record stores it.
        f.all.settings.patchClashConfig.updateState([](ClashConfig c) -> std::optional<ClashConfig> {
            c.mixedPort = 7000;
            c.dns.listen = QStringLiteral("127.0.0.1:53");
            return c;
        });
        model.setValue(QStringLiteral("dns.fallbackFilter.geoipCode"), QStringLiteral("US"));
        // Both the unrelated port and the sibling DNS field survive the model's write to the
        // fallback filter.
        QCOMPARE(f.store.config.patchClashConfig.mixedPort, 7000);
        QCOMPARE(f.store.config.patchClashConfig.dns.listen, QStringLiteral("127.0.0.1:53"));
        QCOMPARE(f.store.config.patchClashConfig.dns.fallbackFilter.geoipCode,
                 QStringLiteral("US"));
    }

    // Two-member enums are shown as switches: off reads as false, and writing true stores always.
    void enumSwitchesShowTheirOnMember()
    {
        Fixture f;
        SettingFieldsModel model(f.state, basicConfigFieldIds());
        f.store.config.patchClashConfig.findProcessMode = FindProcessMode::off;
        QCOMPARE(model.value(QStringLiteral("findProcessMode")), QVariant(false));
        model.setValue(QStringLiteral("findProcessMode"), true);
        QCOMPARE(f.store.config.patchClashConfig.findProcessMode, FindProcessMode::always);
        // For geodataLoader, false maps to standard; for externalController, true maps to open.
        model.setValue(QStringLiteral("geodataLoader"), false);
        QCOMPARE(f.store.config.patchClashConfig.geodataLoader, GeodataLoader::standard);
        model.setValue(QStringLiteral("externalController"), true);
        QCOMPARE(f.store.config.patchClashConfig.externalController,
                 ExternalControllerStatus::open);
        SettingFieldsModel dns(f.state, dnsFieldIds());
        // The DNS enhanced mode is a multi-member enum, shown by its option name, here the default
        // "fakeIp".
        QCOMPARE(dns.value(QStringLiteral("dns.enhancedMode")), QVariant(QStringLiteral("fakeIp")));
    }

    // Rows with an empty message expect no error. Blanks alone, fractions, letters and numbers
    // beyond 64 bits all fail number parsing, while zero and negative intervals pass the validator
    // and surrounding blanks are trimmed.
    void keepAliveAndTestUrlValidators_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        const QString interval = appLocalizations.interval();
        const QString testUrl = appLocalizations.testUrl();
        QTest::newRow("interval empty") << "interval" << "" << appLocalizations.emptyTip(interval);
        QTest::newRow("interval letters")
            << "interval" << "abc" << appLocalizations.numberTip(interval);
        QTest::newRow("interval fraction")
            << "interval" << "1.5" << appLocalizations.numberTip(interval);
        QTest::newRow("interval blanks only")
            << "interval" << "  " << appLocalizations.numberTip(interval);
        QTest::newRow("interval past 64 bits")
            << "interval" << "99999999999999999999" << appLocalizations.numberTip(interval);
        QTest::newRow("interval zero") << "interval" << "0" << "";
        QTest::newRow("interval negative") << "interval" << "-5" << "";
        QTest::newRow("interval blanks around") << "interval" << " 45 " << "";
        QTest::newRow("url empty") << "url" << "" << appLocalizations.emptyTip(testUrl);
        // Any lower-case scheme is accepted, ftp included; an upper-case scheme or none at all is
        // refused.
        QTest::newRow("url ftp") << "url" << "ftp://host/x" << "";
        QTest::newRow("url http") << "url" << "http://host/generate_204" << "";
        QTest::newRow("url capital scheme")
            << "url" << "HTTP://host" << appLocalizations.urlTip(testUrl);
        QTest::newRow("url no scheme") << "url" << "host/x" << appLocalizations.urlTip(testUrl);
    }

    void keepAliveAndTestUrlValidators()
    {
        QFETCH(QString, kind);
        QFETCH(QString, text);
        QFETCH(QString, message);
        const std::optional<QString> result = kind == QLatin1String("interval")
                                                  ? validateKeepAliveInterval(text)
                                                  : validateTestUrl(text);
        // A passing value yields no message, which value_or turns into the empty string the row
        // expects.
        QCOMPARE(result.value_or(QString()), message);
    }

    void portValidation_data()
    {
        QTest::addColumn<PortTexts>("texts");
        QTest::addColumn<PortField>("field");
        QTest::addColumn<QString>("message");
        const QString mixed = appLocalizations.mixedPort();
        const QString socks = appLocalizations.socksPort();
        const QString conflict = appLocalizations.portConflictTip();
        // Every field after the first defaults to "0" unless given, so most rows vary only the
        // field under test.
        auto texts = [](QString m, QString p = "0", QString s = "0", QString r = "0",
                        QString t = "0") { return PortTexts{m, p, s, r, t}; };
        // The mixed port must lie in 1024..49151; 1023, 49152 and 0 just outside this range fail.
        QTest::newRow("mixed 1024") << texts("1024") << PortField::mixedPort << "";
        QTest::newRow("mixed 49151") << texts("49151") << PortField::mixedPort << "";
        QTest::newRow("mixed 1023")
            << texts("1023") << PortField::mixedPort << appLocalizations.portTip(mixed);
        QTest::newRow("mixed 49152")
            << texts("49152") << PortField::mixedPort << appLocalizations.portTip(mixed);
        QTest::newRow("mixed 0")
            << texts("0") << PortField::mixedPort << appLocalizations.portTip(mixed);
        QTest::newRow("mixed empty")
            << texts("") << PortField::mixedPort << appLocalizations.emptyTip(mixed);
        QTest::newRow("mixed letters")
            << texts("78a0") << PortField::mixedPort << appLocalizations.numberTip(mixed);
        // This value exceeds the unsigned 64-bit maximum of 18446744073709551615, so it fails as a
        // number, not as a range.
        QTest::newRow("mixed past 64 bits")
            << texts("18446744073709559280") << PortField::mixedPort
            << appLocalizations.numberTip(mixed);
        // A socks port of 0 passes even though the other fields are also 0, so zeros never count
        // as a clash.
        QTest::newRow("socks 0 beside other 0s") << texts("7890") << PortField::socksPort << "";
        QTest::newRow("socks empty")
            << texts("7890", "0", "") << PortField::socksPort << appLocalizations.emptyTip(socks);
        QTest::newRow("socks out of range")
            << texts("7890", "0", "80") << PortField::socksPort << appLocalizations.portTip(socks);
        QTest::newRow("socks same number")
            << texts("7890", "0", "7890") << PortField::socksPort << conflict;
        // Conflicts compare parsed numbers, so "07890" and " 7890 " both clash with 7890.
        QTest::newRow("socks same number, leading zero")
            << texts("7890", "0", "07890") << PortField::socksPort << conflict;
        QTest::newRow("mixed conflicts with a hidden field")
            << texts("7890", "0", "0", " 7890 ") << PortField::mixedPort << conflict;
        QTest::newRow("blanks around, no conflict")
            << texts(" 7891 ", "7892") << PortField::mixedPort << "";
        // A neighbour that does not parse is left out of the conflict check rather than reported.
        QTest::newRow("an unreadable neighbour is no conflict")
            << texts("7890", "abc") << PortField::mixedPort << "";
    }

    void portValidation()
    {
        QFETCH(PortTexts, texts);
        QFETCH(PortField, field);
        QFETCH(QString, message);
        // The same validator serves every field, with all five texts given so it can check
        // conflicts.
        QCOMPARE(validatePort(field, texts).value_or(QString()), message);
    }

    // Submit while collapsed checks the hidden fields too: a failing one opens the form and
    // nothing is written.
    void portSubmitChecksHiddenFields()
    {
        // Only the mixed and redir ports are edited; redir 80 is below the allowed range.
        Fixture f;
        PortDialogModel model(f.state);
        QSignalSpy closed(&model, &PortDialogModel::closeRequested);
        model.setText(PortField::mixedPort, QStringLiteral("7891"));
        model.setText(PortField::redirPort, QStringLiteral("80"));
        const Config before = f.store.config;
        // The dialog starts collapsed, so the failing redir field is hidden when submit is called.
        QVERIFY(!model.expanded());

        // A failing submit expands the form to show the error, writes nothing and does not close.
        QVERIFY(!model.submit());
        QVERIFY(model.expanded());
        QVERIFY(model.error(PortField::redirPort).has_value());
        QCOMPARE(f.store.config, before);
        QCOMPARE(closed.size(), 0);

        // The surrounding blanks are trimmed and 7893 is in range, so the second submit passes.
        model.setText(PortField::redirPort, QStringLiteral(" 7893 "));
        QVERIFY(model.submit());
        QCOMPARE(closed.size(), 1);
        const ClashConfig &c = f.store.config.patchClashConfig;
        QCOMPARE(c.mixedPort, 7891);
        QCOMPARE(c.redirPort, 7893);
        // The two edited ports are the only differing leaves; the untouched fields keep their
        // stored values.
        QCOMPARE(differingPaths(before, f.store.config).size(), 2);
    }

    void portReset_data()
    {
        // An empty optional stands for a dialog closed without an answer.
        QTest::addColumn<std::optional<bool>>("answer");
        QTest::addColumn<bool>("written");
        QTest::newRow("confirmed") << std::optional<bool>(true) << true;
        QTest::newRow("cancelled") << std::optional<bool>(false) << false;
        QTest::newRow("dismissed") << std::optional<bool>() << false;
    }

    void portReset()
    {
        QFETCH(std::optional<bool>, answer);
        QFETCH(bool, written);
        Fixture f;
        f.store.config.patchClashConfig.mixedPort = 7000;
        f.store.config.patchClashConfig.socksPort = 7001;
        f.store.config.patchClashConfig.allowLan = true;
        // The fake UI replies to the confirmation with this answer.
        f.appUi.answer = answer;
        PortDialogModel model(f.state);
        QSignalSpy closed(&model, &PortDialogModel::closeRequested);

        // Only a confirmed answer returns true and writes; cancel and dismiss both return false.
        QCOMPARE(test::awaitTask(model.reset()), written);
        QCOMPARE(f.appUi.messages.size(), 1);
        // The confirmation is shown exactly once, whichever answer is given.
        QCOMPARE(f.appUi.messages.at(0).text, appLocalizations.resetTip());
        const ClashConfig &c = f.store.config.patchClashConfig;
        // A write restores the default ports: mixed 7890 and socks 0.
        QCOMPARE(c.mixedPort, written ? 7890 : 7000);
        QCOMPARE(c.socksPort, written ? 0 : 7001);
        // allowLan was set to true before the reset and is still true afterwards, so the reset
        // touches the ports but not this flag.
        QVERIFY(c.allowLan);
        // The dialog closes only when the reset was written.
        QCOMPARE(closed.size(), written ? 1 : 0);
        // The texts stay as they were.
        QCOMPARE(model.text(PortField::mixedPort), QStringLiteral("7000"));
    }

    // Reuses the three answers and their expected outcomes from the port reset.
    void dnsReset_data() { portReset_data(); }

    // Reset restores the default DNS record (the fallback filter included) and nothing else.
    void dnsReset()
    {
        QFETCH(std::optional<bool>, answer);
        QFETCH(bool, written);
        Fixture f;
        // The DNS record is changed along with fields outside it, so the comparison can show that
        // only the DNS record is restored.
        ClashConfig &c = f.store.config.patchClashConfig;
        c.dns.listen = QStringLiteral("127.0.0.1:5353");
        c.dns.fallbackFilter.geoipCode = QStringLiteral("US");
        c.dns.nameserver = {QStringLiteral("1.1.1.1")};
        c.mixedPort = 7000;
        c.tun.enable = true;
        f.store.config.overrideDns = true;
        const Config before = f.store.config;
        f.appUi.answer = answer;
        DnsViewModel model(f.state);

        QCOMPARE(test::awaitTask(model.resetDns()), written);
        QCOMPARE(f.appUi.messages.at(0).title, appLocalizations.reset());
        if (!written) {
            // Without a confirmed answer the whole configuration is unchanged.
            QCOMPARE(f.store.config, before);
            return;
        }
        // The expected record is the earlier one with only its DNS record replaced by the default,
        // so the mixed port, the tun flag and overrideDns stay as set.
        Config expected = before;
        expected.patchClashConfig.dns = Dns{};
        QCOMPARE(f.store.config, expected);
        // The model reads the restored record, not values cached before the reset.
        QCOMPARE(model.value(QStringLiteral("dns.listen")), QVariant(Dns{}.listen));
    }

    // The hint before the ready stage reads in the interface language.
    void preReadyHintFollowsTheLanguage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("hint");
        QTest::newRow("en") << "en" << "Sign in and click \"Start\" first to enable this";
        QTest::newRow("ja") << "ja" << "有効にするには、先にログインして「開始」をクリックしてください";
        QTest::newRow("ru") << "ru" << "Чтобы включить, сначала войдите и нажмите «Запустить»";
        QTest::newRow("zh_CN") << "zh_CN" << "请先登录并点击\"启动\"后启用";
    }

    // The hint text is compared with the literal for each language in the row.
    void preReadyHintFollowsTheLanguage()
    {
        QFETCH(QString, language);
        QFETCH(QString, hint);
        // Constructed before the fixture and model, and held to the end of the test.
        const test::ScopedLanguage scoped(language);
        Fixture f;
        NetworkViewModel model(f.state);
        QSignalSpy hints(&model, &NetworkViewModel::preReadyHintRequested);
        // A fresh fixture is not ready, so the guarded request is refused and emits the hint.
        QVERIFY(!model.request(QStringLiteral("tun.enable"), true));
        QCOMPARE(hints.size(), 1);
        QCOMPARE(hints.at(0).at(0).toString(), hint);
    }

    // Before the ready stage the guarded rows tell the hint and write nothing; the stack and
    // VPN rows act in every stage.
    void networkGuard()
    {
        Fixture f;
        NetworkViewModel model(f.state);
        QSignalSpy hints(&model, &NetworkViewModel::preReadyHintRequested);
        QSignalSpy ready(&model, &NetworkViewModel::readyChanged);
        const Config before = f.store.config;
        // The fresh fixture starts outside the ready stage.
        QVERIFY(!model.isReady());

        // These three rows are guarded: each one is refused, emits one hint and leaves the config
        // unchanged.
        QVERIFY(!model.request(QStringLiteral("systemProxy"), false));
        QVERIFY(!model.request(QStringLiteral("tun.enable"), true));
        QVERIFY(!model.request(QStringLiteral("vpn.systemProxy"), false));
        QCOMPARE(f.store.config, before);
        QCOMPARE(hints.size(), 3);
        QCOMPARE(hints.at(0).at(0).toString(),
                 QString("Sign in and click \"Start\" first to enable this"));
        // The stack and VPN rows are not guarded, so they write even before the ready stage.
        QVERIFY(model.request(QStringLiteral("tun.stack"), QStringLiteral("gvisor")));
        QVERIFY(model.request(QStringLiteral("vpn.enable"), false));
        QCOMPARE(f.store.config.patchClashConfig.tun.stack, TunStack::gvisor);
        QVERIFY(!f.store.config.vpnProps.enable);

        // Signed in, subscription loaded, one profile: ready.
        test::ReadyAccount account;
        // Readiness needs the account, the login flag with its signal, and a stored profile.
        f.all.installAccount(account);
        f.store.isLoggedIn = true;
        emit f.store.loginStateChanged(true);
        Profile profile;
        profile.id = QStringLiteral("p1");
        f.all.settings.profiles.setProfile(profile);
        // Readiness is reached through signals, so the check polls the event loop until it holds.
        QTRY_VERIFY(model.isReady());
        // At least one readyChanged emission, not an exact count, is required.
        QVERIFY(ready.size() >= 1);
        QVERIFY(model.request(QStringLiteral("systemProxy"), false));
        QVERIFY(!f.store.config.networkProps.systemProxy);
        // The count stays at 3, so the accepted request emitted no further hint.
        QCOMPARE(hints.size(), 3);
        // The account is removed from the shared state before the local account goes out of scope.
        f.all.removeAccount(account);
    }

    void localeChoices()
    {
        Fixture f;
        ToolsViewModel model(f.state);
        QSignalSpy changed(&model, &ToolsViewModel::localeChanged);
        // No locale shows the default text, a known code shows its English name, and an unknown
        // code shows the code itself.
        QCOMPARE(ToolsViewModel::localeLabel(std::nullopt), appLocalizations.defaultText());
        QCOMPARE(ToolsViewModel::localeLabel(QStringLiteral("zh_CN")),
                 QStringLiteral("Simplified Chinese"));
        QCOMPARE(ToolsViewModel::localeLabel(QStringLiteral("xx_YY")), QStringLiteral("xx_YY"));
        QCOMPARE(model.currentChoice(), std::nullopt);

        // Setting a locale writes it to the app settings, and the current choice reads it back.
        model.setLocale(QStringLiteral("zh_CN"));
        QCOMPARE(f.store.config.appSetting.locale, QStringLiteral("zh_CN"));
        QCOMPARE(model.currentChoice(), QStringLiteral("zh_CN"));
        QCOMPARE(changed.size(), 1);
        // Clearing the locale stores an empty optional and emits localeChanged a second time.
        model.setLocale(std::nullopt);
        QCOMPARE(f.store.config.appSetting.locale, std::nullopt);
        QCOMPARE(changed.size(), 2);
    }
};

// Runs the tests under a core application, with no GUI.
QTEST_GUILESS_MAIN(TstSettingsViewModels)
#include "tst_settings_view_models.moc"
