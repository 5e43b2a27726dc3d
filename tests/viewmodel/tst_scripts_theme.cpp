/*
 * Exercises the scripts, editor and theme view models against a shared-state fixture. The
 * fixture's fake app UI records messages and notifiers and answers confirmations from
 * appUi.answer. Script tests cover the editor's starting values, save and name rules, leaving with
 * unsaved text, and selection and delete. Editor tests cover the save flag, the title limit,
 * import URL checks, file decoding, and refusal messages in other languages. Theme tests cover
 * grid geometry, table-driven colour operations checked in the stored theme props, and a separate
 * change signal per setting.
 */
#include <functional>

#include <QDir>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

#include "app/global_state.h"
#include "app/support/app_fakes.h"
#include "fakes/shared_state_fixture.h"
#include "l10n/app_localizations.h"
#include "state/notifiers.h"
#include "support/await_task.h"
#include "services/picker.h"
#include "viewmodel/editor/editor_view_model.h"
#include "viewmodel/proxies/providers_view_model.h"
#include "viewmodel/settings/scripts_view_model.h"
#include "viewmodel/settings/theme_view_model.h"

using namespace ovra;
using ovra::test::awaitTask;

namespace {

using StoreFixture = test::SharedStateFixture;

// Two scripts with the same content, so only id and label tell them apart.
const Script kWork{"s1", "Work", "const main = (c) => c;"};
const Script kHome{"s2", "Home", "const main = (c) => c;"};

// An answer to the name dialog, counting how often it was asked.
struct NameAnswer
{
    // What the dialog returns; nullopt stands for a dismissed dialog.
    std::optional<QString> name;
    int asked = 0;

    // Each call of the returned callback counts one question and yields the current name.
    ScriptsViewModel::AskName ask()
    {
        return [this]() -> QCoro::Task<std::optional<QString>> {
            ++asked;
            co_return name;
        };
    }
};

using ThemeStep = std::function<void(StoreFixture &, ThemeViewModel &)>;

} // namespace

// Registers the step type so it can be a QTest data column.
Q_DECLARE_METATYPE(ThemeStep)

class TstScriptsTheme : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { AppLocalizations::load(l10n::Locale{"en", std::nullopt, std::nullopt}); }

    // A new script's title and text; an existing one's label and content.
    void editorStart()
    {
        StoreFixture f;
        f.store.config.scripts = {kWork};
        ScriptsViewModel model(f.shared.context());
        const auto fresh = model.editorStart(std::nullopt);
        QVERIFY(!fresh.before);
        QCOMPARE(fresh.title, QString());
        // A new script starts from newScriptText, which is 45 UTF-16 units long.
        QCOMPARE(fresh.text, newScriptText());
        QCOMPARE(newScriptText().size(), 45);
        const auto existing = model.editorStart(QStringLiteral("s1"));
        QCOMPARE(existing.before, kWork);
        QCOMPARE(existing.title, kWork.label);
        // An unknown id falls back to the new-script start.
        QCOMPARE(model.editorStart(QStringLiteral("missing")).text, newScriptText());
    }

    // The save rules: a missing title asks for a name; a name another script bears is reported;
    // the unchanged name of the script itself passes.
    void save()
    {
        StoreFixture f;
        f.store.config.scripts = {kWork, kHome};
        ScriptsViewModel model(f.shared.context());
        NameAnswer answer;

        // No title: the name dialog; dismissed, nothing stored.
        QVERIFY(!awaitTask(model.save(QString(), "x", std::nullopt, answer.ask())));
        QCOMPARE(answer.asked, 1);
        QCOMPARE(f.store.config.scripts.size(), 2);
        // Named in the dialog: appended at the end under a fresh id.
        answer.name = QStringLiteral("New");
        QVERIFY(awaitTask(model.save(QString(), "x", std::nullopt, answer.ask())));
        QCOMPARE(f.store.config.scripts.size(), 3);
        QCOMPARE(f.store.config.scripts.last().label, QStringLiteral("New"));
        QCOMPARE(f.store.config.scripts.last().content, QStringLiteral("x"));
        QVERIFY(!f.store.config.scripts.last().id.isEmpty());

        // Renaming Work to Home: reported, nothing stored.
        QVERIFY(!awaitTask(model.save("Home", "y", kWork, answer.ask())));
        QCOMPARE(f.appUi.messages.last().text, appLocalizations.existsTip(appLocalizations.name()));
        QCOMPARE(f.store.config.scripts[0], kWork);
        // Work under its own name: replaced in place.
        QVERIFY(awaitTask(model.save("Work", "y", kWork, answer.ask())));
        QCOMPARE(f.store.config.scripts[0].content, QStringLiteral("y"));
        QCOMPARE(f.store.config.scripts[0].id, kWork.id);

        // The name dialog's check: empty, taken by another, or the script's own name.
        QCOMPARE(model.validateName({}, kWork), appLocalizations.emptyTip(appLocalizations.name()));
        QCOMPARE(model.validateName("Home", kWork),
                 appLocalizations.existsTip(appLocalizations.name()));
        QCOMPARE(model.validateName("Work", kWork), std::nullopt);
        QCOMPARE(model.validateName("A name much longer than twenty characters", kWork),
                 std::nullopt);
    }

    // Leaving asks only for a changed text; only Cancel discards, a dismissed question stays.
    void leave_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<bool>>("answer");
        QTest::addColumn<int>("action");
        QTest::addColumn<int>("questions");
        // Text equal to the start text leaves without asking.
        QTest::newRow("unchanged") << "start" << std::optional<bool>(true)
                                   << int(ScriptsViewModel::LeaveAction::leave) << 0;
        // Answering false discards and leaves.
        QTest::newRow("cancel") << "changed" << std::optional<bool>(false)
                                << int(ScriptsViewModel::LeaveAction::leave) << 1;
        // Answering true leads to save.
        QTest::newRow("confirm") << "changed" << std::optional<bool>(true)
                                 << int(ScriptsViewModel::LeaveAction::save) << 1;
        // A dismissed question keeps the editor open.
        QTest::newRow("dismissed") << "changed" << std::optional<bool>()
                                   << int(ScriptsViewModel::LeaveAction::stay) << 1;
    }

    void leave()
    {
        QFETCH(QString, text);
        QFETCH(std::optional<bool>, answer);
        QFETCH(int, action);
        QFETCH(int, questions);
        StoreFixture f;
        f.appUi.answer = answer;
        ScriptsViewModel model(f.shared.context());
        // The current text is compared with "start" to decide whether to ask.
        QCOMPARE(int(awaitTask(model.leave(text, "start"))), action);
        QCOMPARE(f.appUi.messages.size(), questions);
        if (questions)
            QCOMPARE(f.appUi.messages[0].text, appLocalizations.saveChanges());
    }

    // One script selected at a time; deleting it clears the selection; back clears first.
    void selectionAndDelete()
    {
        StoreFixture f;
        f.store.config.scripts = {kWork, kHome};
        ScriptsViewModel model(f.shared.context());
        model.toggleSelected("s1");
        // Selecting s2 replaces s1, since one script is selected at a time.
        model.toggleSelected("s2");
        QCOMPARE(model.selectedId(), QStringLiteral("s2"));
        model.toggleSelected("s2");
        QCOMPARE(model.selectedId(), QString());
        model.toggleSelected("s2");
        f.appUi.answer = false;
        // A refused delete keeps both the script and its selection.
        QVERIFY(!awaitTask(model.deleteScript("s2")));
        QCOMPARE(model.selectedId(), QStringLiteral("s2"));
        f.appUi.answer = true;
        QVERIFY(awaitTask(model.deleteScript("s2")));
        QCOMPARE(f.store.config.scripts, QList<Script>{kWork});
        QCOMPARE(model.selectedId(), QString());
        // The last message shown is deleteTip for a script.
        QCOMPARE(f.appUi.messages.last().text,
                 appLocalizations.deleteTip(appLocalizations.script()));
        model.toggleSelected("s1");
        // The first back only clears the selection and returns false; the next one returns true.
        QVERIFY(!model.handleBack());
        QVERIFY(model.handleBack());
    }

    // The editor's save state follows both the name and the text; the title stops at 20.
    void editorSaveState()
    {
        EditorViewModel model(QString(), newScriptText());
        QSignalSpy spy(&model, &EditorViewModel::canSaveChanged);
        QVERIFY(!model.canSave());
        // canSave is true when the title is non-empty or the text differs. The four toggles below
        // each flip it, giving four signals.
        model.setTitle("a");
        QVERIFY(model.canSave());
        model.setTitle({});
        QVERIFY(!model.canSave());
        model.setTextDiffers(true);
        QVERIFY(model.canSave());
        model.setTextDiffers(false);
        QVERIFY(!model.canSave());
        QCOMPARE(spy.size(), 4);
        // Titles are cut to 20 characters.
        QCOMPARE(EditorViewModel::limitTitle(QString(25, u'x')).size(), 20);
        QCOMPARE(EditorViewModel::validateImportUrl({}),
                 appLocalizations.emptyTip(appLocalizations.value()));
        QCOMPARE(EditorViewModel::validateImportUrl("HTTPS://a.example"),
                 appLocalizations.urlTip(appLocalizations.value()));
        QCOMPARE(EditorViewModel::validateImportUrl("ftp://a.example/x"), std::nullopt);
        // Files: UTF-8 text whole, anything else refused with a reason.
        const auto text = EditorViewModel::decodeFileText(QStringLiteral("ключ: 值 ✓").toUtf8());
        // The result is a variant: index 0 holds the decoded text, index 1 a refusal message.
        QCOMPARE(text.index(), std::size_t(0));
        QCOMPARE(std::get<0>(text), QStringLiteral("ключ: 值 ✓"));
        // Bytes 0xFF and 0xFE are not valid UTF-8, so the file is refused.
        const auto bad = EditorViewModel::decodeFileText(QByteArray("a\xff\xfe b", 5));
        QCOMPARE(bad.index(), std::size_t(1));
    }

    // Refused files are told in the user's language, with what the message names in it.
    void fileRefusalsFollowTheLanguage_data()
    {
        QTest::addColumn<QString>("language");
        for (const char *language : {"ja", "ru", "zh_CN"})
            QTest::newRow(language) << QString::fromLatin1(language);
    }
    void fileRefusalsFollowTheLanguage()
    {
        QFETCH(QString, language);
        const auto refusal = [](PickerError::Kind kind) {
            // The size is 2 << 20 = 2097152 bytes; the tooLarge message must contain "2".
            return EditorViewModel::pickRefusal(std::make_exception_ptr(
                PickerError(kind, "a.yaml", "Permission denied", qint64(2) << 20)));
        };
        // What each refusal must still name, and how it is made.
        const QList<std::pair<QStringList, std::function<QString()>>> refusals{
            {{},
             [] {
                 return std::get<1>(EditorViewModel::decodeFileText(QByteArray("a\xff\xfe", 3)));
             }},
            {{"a.yaml", "Permission denied"},
             [&] { return refusal(PickerError::Kind::unreadable); }},
            {{"2"}, [&] { return refusal(PickerError::Kind::tooLarge); }},
            {{"../x.yaml"},
             [] { return resolveProviderTarget(QDir::tempPath(), "../x.yaml", {}, {}).error; }},
        };
        QStringList english;
        // English texts are taken before switching, to show that each translation differs from
        // them.
        for (const auto &[named, make] : refusals)
            english << make();
        AppLocalizations::load(l10n::Locale{language, std::nullopt, std::nullopt});
        // Restores English even when a QVERIFY2 returns early, so later tests still compare
        // English strings.
        const auto restore = qScopeGuard(
            [] { AppLocalizations::load(l10n::Locale{"en", std::nullopt, std::nullopt}); });
        for (qsizetype i = 0; i < refusals.size(); ++i) {
            const QString text = refusals[i].second();
            // Each refusal must be non-empty, differ from its English text and contain every named
            // part.
            QVERIFY2(!text.isEmpty() && text != english[i], qPrintable(english[i]));
            for (const QString &named : refusals[i].first)
                QVERIFY2(text.contains(named), qPrintable(text));
        }
    }

    // The colour grid: columns and tile sides by width; the scale label.
    void themeGrid_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<int>("columns");
        QTest::addColumn<double>("side");
        // All rows satisfy side = (width - 16 * (columns - 1)) / columns. For example 500 gives 6
        // columns and (500 - 80) / 6 = 70.
        QTest::newRow("500") << 500.0 << 6 << 70.0;
        QTest::newRow("200") << 200.0 << 3 << 56.0;
        QTest::newRow("96") << 96.0 << 3 << (96.0 - 32) / 3;
        QTest::newRow("97") << 97.0 << 3 << (97.0 - 32) / 3;
        // 385 gives 5 columns and (385 - 64) / 5 = 64.2.
        QTest::newRow("385") << 385.0 << 5 << (385.0 - 64) / 5;
    }

    void themeGrid()
    {
        QFETCH(double, width);
        QFETCH(int, columns);
        QFETCH(double, side);
        QCOMPARE(ThemeViewModel::gridColumns(width), columns);
        QCOMPARE(ThemeViewModel::tileSide(width), side);
        QCOMPARE(ThemeViewModel::scaleLabel(0.8), QStringLiteral("80%"));
        QCOMPARE(ThemeViewModel::scaleLabel(1.0), QStringLiteral("100%"));
        QCOMPARE(ThemeViewModel::scaleLabel(1.4), QStringLiteral("140%"));
        // 1.125 rounds up to 113%.
        QCOMPARE(ThemeViewModel::scaleLabel(1.125), QStringLiteral("113%"));
    }

    // The colour operations from the default theme settings.
    void themeColors_data()
    {
        QTest::addColumn<ThemeStep>("step");
        QTest::addColumn<std::optional<quint32>>("primary");
        QTest::addColumn<QList<quint32>>("colors");
        QTest::addColumn<bool>("defaults");
        // The default list has seven colours; the rows below index d[0] to d[6].
        const QList<quint32> d = defaultThemeProps().primaryColors;

        QTest::newRow("defaults") << ThemeStep([](StoreFixture &, ThemeViewModel &) {})
                                  << std::optional<quint32>(0xFFD8C0C3) << d << true;
        QTest::newRow("add wheel colour") << ThemeStep([](StoreFixture &, ThemeViewModel &m) {
            // Same RGB as a default, but alpha 0: another colour.
            QVERIFY(m.addColor(0x00795548));
        }) << std::optional<quint32>(0xFFD8C0C3) << (d + QList<quint32>{0x00795548}) << false;
        // A second add of the same value is refused with existsTip and stores nothing.
        QTest::newRow("duplicate refused") << ThemeStep([](StoreFixture &f, ThemeViewModel &m) {
            QVERIFY(m.addColor(0x00000000));
            QVERIFY(!m.addColor(0x00000000));
            QCOMPARE(f.appUi.notifiers.last(),
                     appLocalizations.existsTip(appLocalizations.colorSchemes()));
        }) << std::optional<quint32>(0xFFD8C0C3) << (d + QList<quint32>{0x00000000}) << false;
        // Deleting the selected colour removes it and puts the primary back to 0xFFD8C0C3, and
        // delete mode ends.
        QTest::newRow("delete selected, default remains") << ThemeStep([](StoreFixture &f, ThemeViewModel &m) {
            m.selectColor(0xFF03A9F4);
            m.setMarkedColor(0xFF03A9F4);
            f.appUi.answer = true;
            QVERIFY(awaitTask(m.deleteMarkedColor()));
            QVERIFY(!m.isDeleteMode());
        }) << std::optional<quint32>(0xFFD8C0C3)
           << QList<quint32>{0xFF795548, 0xFFFFFF00, 0xFFBBC9CC, 0xFFABD397, 0xFFD8C0C3, 0xFF665390}
           << false;
        // Deleting the colour that is also the primary leaves no primary.
        QTest::newRow("delete the default selected") << ThemeStep([](StoreFixture &f, ThemeViewModel &m) {
            m.setMarkedColor(0xFFD8C0C3);
            f.appUi.answer = true;
            QVERIFY(awaitTask(m.deleteMarkedColor()));
        }) << std::optional<quint32>()
           << QList<quint32>{0xFF795548, 0xFF03A9F4, 0xFFFFFF00, 0xFFBBC9CC, 0xFFABD397, 0xFF665390}
           << false;
        // 0xFF665390 is the last default, so the list becomes d.mid(0, 6).
        QTest::newRow("delete another keeps selection") << ThemeStep([](StoreFixture &f, ThemeViewModel &m) {
            m.setMarkedColor(0xFF665390);
            f.appUi.answer = true;
            QVERIFY(awaitTask(m.deleteMarkedColor()));
        }) << std::optional<quint32>(0xFFD8C0C3) << d.mid(0, 6) << false;
        // A refused delete keeps both the list and the mark, so the defaults still hold.
        QTest::newRow("delete cancelled keeps the mark") << ThemeStep([](StoreFixture &f, ThemeViewModel &m) {
            m.setMarkedColor(0xFF665390);
            f.appUi.answer = false;
            QVERIFY(!awaitTask(m.deleteMarkedColor()));
            QCOMPARE(m.markedColor(), std::optional<Argb>(0xFF665390));
        }) << std::optional<quint32>(0xFFD8C0C3) << d << true;
        // Same colours in another order no longer count as the defaults.
        QTest::newRow("reordered list is not the default") << ThemeStep([](StoreFixture &f, ThemeViewModel &) {
            f.all.settings.themeSetting.updateState([](ThemeProps p) {
                p.primaryColors.move(0, 1);
                return p;
            });
        }) << std::optional<quint32>(0xFFD8C0C3)
           << QList<quint32>{d[1], d[0], d[2], d[3], d[4], d[5], d[6]} << false;
        // Reset restores the list, the primary and the content variant, but keeps pure black and
        // the theme mode.
        QTest::newRow("reset restores the three") << ThemeStep([](StoreFixture &f, ThemeViewModel &m) {
            m.selectColor(std::nullopt);
            m.setSchemeVariant(SchemeVariant::vibrant);
            m.addColor(0x00112233);
            m.setPureBlack(true);
            m.setThemeMode(ThemeMode::light);
            f.appUi.answer = true;
            QVERIFY(awaitTask(m.resetColors()));
            QCOMPARE(m.schemeVariant(), SchemeVariant::content);
            QVERIFY(m.pureBlack());
            QCOMPARE(m.themeMode(), ThemeMode::light);
        }) << std::optional<quint32>(0xFFD8C0C3) << d << true;
        // The defaults cover the scheme variant too, not only the colours.
        QTest::newRow("variant alone breaks the defaults") << ThemeStep([](StoreFixture &, ThemeViewModel &m) {
            m.setSchemeVariant(SchemeVariant::rainbow);
        }) << std::optional<quint32>(0xFFD8C0C3) << d << false;
    }

    void themeColors()
    {
        QFETCH(ThemeStep, step);
        QFETCH(std::optional<quint32>, primary);
        QFETCH(QList<quint32>, colors);
        QFETCH(bool, defaults);
        StoreFixture f;
        ThemeViewModel model(f.shared.context());
        // The step runs against a fresh store, and the stored theme props are then checked.
        step(f, model);
        QCOMPARE(f.store.config.themeProps.primaryColor, primary);
        QCOMPARE(f.store.config.themeProps.primaryColors, colors);
        QCOMPARE(model.colorDefaultsHold(), defaults);
    }

    // Each part tells only its own change; the scale is held within the slider's range.
    void themePartsSignalApart()
    {
        StoreFixture f;
        ThemeViewModel model(f.shared.context());
        QSignalSpy mode(&model, &ThemeViewModel::themeModeChanged);
        QSignalSpy colors(&model, &ThemeViewModel::colorsChanged);
        QSignalSpy black(&model, &ThemeViewModel::pureBlackChanged);
        QSignalSpy scale(&model, &ThemeViewModel::textScaleChanged);
        // Setting the mode already stored signals nothing.
        model.setThemeMode(ThemeMode::dark); // already stored
        QCOMPARE(mode.size(), 0);
        model.setThemeMode(ThemeMode::system);
        model.setPureBlack(true);
        model.setTextScaleEnabled(true);
        model.setTextScale(2.0);
        // Scale 2.0 is held at 1.4.
        QCOMPARE(f.store.config.themeProps.textScale.scale, 1.4);
        QVERIFY(f.store.config.themeProps.textScale.enable);
        QCOMPARE(mode.size(), 1);
        QCOMPARE(colors.size(), 0);
        QCOMPARE(black.size(), 1);
        // Two scale signals: one for enabling, one for the value. No colour signal is raised by
        // any of these setters.
        QCOMPARE(scale.size(), 2);
        model.setMarkedColor(0xFF795548);
        // A marked colour means delete mode; the first back leaves it and returns false, and the
        // next back returns true.
        QVERIFY(!model.handleBack());
        QVERIFY(!model.isDeleteMode());
        QVERIFY(model.handleBack());
    }
};

QTEST_GUILESS_MAIN(TstScriptsTheme)
#include "tst_scripts_theme.moc"
