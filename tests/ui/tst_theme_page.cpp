/*
 * Drives the theme settings page inside a navigator window backed by a fake shared store. The
 * checks cover what the page shows for the stored theme properties and what its taps, dialogs and
 * slider write back to w.store.config. ThemeWindow bundles the window, the fixture and the page,
 * and each test fills the store before it calls open(). Other checks cover the rules, scripts and
 * editor pages picking up a language change, plus a data-driven render pass over all these screens
 * in both themes and at two text scales. Widget updates after an action land later, which is why
 * most checks that follow an action use QTRY.
 */
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QTest>

#include "fakes/shared_state_fixture.h"
#include "l10n/app_localizations.h"
#include "support/navigator_window.h"
#include "support/test_support.h"
#include "support/ui_test_support.h"
#include "ui/editor/editor_page.h"
#include "ui/editor/find_panel.h"
#include "ui/settings/added_rules_view.h"
#include "ui/settings/add_or_edit_rule_dialog.h"
#include "ui/settings/scripts_view.h"
#include "ui/settings/theme_view.h"
#include "ui/settings/theme_palette_dialog.h"
#include "ui/widgets/card.h"
#include "ui/widgets/color_scheme_box.h"
#include "ui/widgets/color_value.h"
#include "ui/widgets/common_switch.h"
#include "ui/widgets/dialog.h"
#include "ui/widgets/filled_button.h"
#include "ui/widgets/input.h"
#include "ui/widgets/list.h"
#include "ui/widgets/scroll.h"
#include "viewmodel/settings/added_rules_view_model.h"
#include "viewmodel/settings/scripts_view_model.h"
#include "viewmodel/settings/theme_view_model.h"
#include "viewmodel/view_model_context.h"

using namespace ovra;
using namespace ovra::ui;

namespace {

// Combines the navigator window with the fake shared state, so one object gives a test both the
// page and the store it edits (store, appUi, shared).
struct ThemeWindow : test::NavigatorWindow, test::SharedStateFixture
{
    // Stays null until open() runs; tileSelection() and every test that reads page assume open()
    // came first.
    ThemeView *page = nullptr;

    // Waits for exposure so later clicks and geometry checks land on a shown window; the result is
    // discarded, so a window that never appears is caught only by the checks that follow.
    ThemeWindow()
        : NavigatorWindow(QSize(560, 900))
    {
        (void)QTest::qWaitForWindowExposed(&nav);
    }

    void open()
    {
        // The page is built from the fixture's context, so it reads and writes the same store the
        // test inspects.
        page = new ThemeView(shared.context());
        // After this push nav.routes() has two entries, a count that deleteMode checks after back.
        nav.push(new PageRoute(page));
    }

    // The scrollables under `root` that show a bar other than the program's own thin one.
    static QStringList plainScrollBars(QWidget *root)
    {
        QStringList out;
        for (QAbstractScrollArea *area : root->findChildren<QAbstractScrollArea *>()) {
            // A bar counts as plain only when its policy can show it and it is not a
            // CommonScrollBar; a bar that is always off is ignored whatever its type.
            const auto plain = [](QScrollBar *bar, Qt::ScrollBarPolicy policy) {
                return policy != Qt::ScrollBarAlwaysOff && !qobject_cast<CommonScrollBar *>(bar);
            };
            // An area is listed once even when both of its bars are plain; the entry is the class
            // name and then the object name, so a failing compare names the offending widget.
            if (plain(area->verticalScrollBar(), area->verticalScrollBarPolicy())
                || plain(area->horizontalScrollBar(), area->horizontalScrollBarPolicy()))
                out << QString::fromLatin1(area->metaObject()->className()) + u' '
                           + area->objectName();
        }
        return out;
    }

    // One entry per colour tile, system tile first, true where that tile's card is selected; the
    // add tile is not among colorTiles() and has no entry.
    QList<bool> tileSelection() const
    {
        QList<bool> out;
        for (ColorSchemeBox *tile : page->colorTiles())
            out << tile->card()->isSelected();
        return out;
    }
};

} // namespace

class TstThemePage : public QObject
{
    Q_OBJECT

private slots:
    // English texts are loaded once so literal strings such as Content and 100% match.
    void initTestCase() { AppLocalizations::load(l10n::Locale{"en", std::nullopt, std::nullopt}); }
    // A fresh ScopedTimeScale lives for exactly one test function: made here before it and
    // destroyed by cleanup() after it.
    void init() { m_scale.emplace(0.05); }
    void cleanup() { m_scale.reset(); }

    // The stored defaults as the page shows them.
    void defaults()
    {
        ThemeWindow w;
        // Starting from defaultThemeProps() keeps reset hidden, because the stored values already
        // equal the defaults; emptyListAndAdd shows it appearing once they differ.
        w.store.config.themeProps = defaultThemeProps();
        w.open();
        const QList<CommonCard *> modes = w.page->modeCards();
        QCOMPARE(modes.size(), 3);
        // Three mode cards, and with the defaults only the third is selected.
        QVERIFY(!modes[0]->isSelected() && !modes[1]->isSelected() && modes[2]->isSelected());
        // Eight colour tiles, the system tile plus seven colours, and exactly one of them is
        // selected.
        QList<bool> selected(8, false);
        selected[6] = true; // 0xFFD8C0C3, the sixth colour after the system tile
        QCOMPARE(w.tileSelection(), selected);
        // The system tile at index 0 is the one that carries the picker badge.
        QVERIFY(w.page->colorTiles()[0]->hasPickerBadge());
        QCOMPARE(w.page->variantButton()->text(), QStringLiteral("Content"));
        QVERIFY(w.page->resetButton()->isHidden());
        // The add tile exists in normal mode; deleteMode shows it removed while delete mode is on.
        QVERIFY(w.page->addTile());
        QCOMPARE(w.page->textScaleLabel()->text(), QStringLiteral("100%"));
        // The slider stays disabled while the text-scale switch is off, and the switch is off by
        // default.
        QVERIFY(!w.page->textScaleSlider()->isEnabled());
        QVERIFY(!std::get<SwitchAction>(w.page->pureBlackRow()->action()).value);
        QVERIFY(!std::get<SwitchAction>(w.page->textScaleRow()->action()).value);

        // Tapping the stored mode changes nothing; another mode is written.
        const Config before = w.store.config;
        // The whole Config is compared, not just the mode, so tapping the card that is already
        // selected must write nothing at all.
        QTest::mouseClick(modes[2]->surface(), Qt::LeftButton);
        QCOMPARE(w.store.config, before);
        QTest::mouseClick(modes[1]->surface(), Qt::LeftButton);
        // The write is checked at once, while the card selection follows later, hence the QTRY
        // below.
        QCOMPARE(w.store.config.themeProps.themeMode, ThemeMode::light);
        QTRY_VERIFY(modes[1]->isSelected() && !modes[2]->isSelected());
    }

    // The grid's tiles are sized by the column rule.
    void gridTiles()
    {
        ThemeWindow w;
        w.open();
        ThemeColorGrid *grid = w.page->colorGrid();
        // Sizing the grid to its own heightForWidth gives it the height its layout asks for at
        // that width.
        grid->resize(500, grid->heightForWidth(500));
        QTRY_COMPARE(grid->tiles().first()->width(), 70);
        // Six tiles fit on a line at width 500, so index 6 wraps back to x 0.
        QCOMPARE(grid->tiles()[6]->x(), 0); // the seventh tile starts the second line
        // Nine tiles (eight colour tiles and the add tile) at six per line make two lines: 70 + 16
        // spacing + 70 = 156.
        QCOMPARE(grid->heightForWidth(500), 70 + 16 + 70);
        grid->resize(200, grid->heightForWidth(200));
        // At width 200 the tiles shrink from 70 to 56.
        QTRY_COMPARE(grid->tiles().first()->width(), 56);
    }

    // An empty colour list shows the system tile and the add tile; the colour dialog adds
    // transparent black when the wheel is not touched, and the same again is refused.
    void emptyListAndAdd()
    {
        ThemeWindow w;
        // Clearing the list before open() leaves only the system tile.
        w.store.config.themeProps.primaryColors.clear();
        w.open();
        QCOMPARE(w.page->colorTiles().size(), 1);
        // The grid holds one more tile than colorTiles(), and that extra tile is the add tile.
        QCOMPARE(w.page->colorGrid()->tiles().size(), 2);
        // An empty list no longer equals the defaults, so reset shows.
        QVERIFY(!w.page->resetButton()->isHidden());
        w.page->addColor();
        QTRY_VERIFY(w.topDialog<ThemePaletteDialog>());
        auto *dialog = w.topDialog<ThemePaletteDialog>();
        // The dialog starts from transparent black, previewed as #000000 with its alpha left out.
        QCOMPARE(dialog->previewText(), QStringLiteral("#000000"));
        QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
        // Confirming appends the colour to the list but leaves primaryColor at its earlier stored
        // value.
        QTRY_COMPARE(w.store.config.themeProps.primaryColors, QList<Argb>{0x00000000});
        QCOMPARE(w.store.config.themeProps.primaryColor, std::optional<Argb>(0xFFD8C0C3));
        QTRY_COMPARE(w.page->colorTiles().size(), 2);

        w.page->addColor();
        QTRY_VERIFY(w.topDialog<ThemePaletteDialog>());
        dialog = w.topDialog<ThemePaletteDialog>();
        // Only the RGB part is previewed, so 0x00FF0000 shows as #FF0000.
        dialog->color()->setValue(QColor::fromRgba(0x00FF0000));
        QCOMPARE(dialog->previewText(), QStringLiteral("#FF0000"));
        // Cancel writes nothing, and the list stays at one entry.
        QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
        QTRY_VERIFY(!w.topDialog<ThemePaletteDialog>());
        QCOMPARE(w.store.config.themeProps.primaryColors.size(), 1);

        w.page->addColor();
        QTRY_VERIFY(w.topDialog<ThemePaletteDialog>());
        // Confirming transparent black a second time is refused: one notifier is raised and the
        // list keeps its single entry.
        QTest::mouseClick(w.topDialog<ThemePaletteDialog>()->confirmButton(), Qt::LeftButton);
        QTRY_COMPARE(w.appUi.notifiers.size(), 1);
        QCOMPARE(w.store.config.themeProps.primaryColors.size(), 1);
    }

    // Delete mode: a long press marks a colour; the header shows Cancel, the tile a delete
    // button; back clears the mark first; a confirmed delete falls back to the default colour.
    void deleteMode()
    {
        ThemeWindow w;
        w.open();
        // Selecting the colour first places it on tile 2, which is then long-pressed.
        w.page->model()->selectColor(0xFF03A9F4);
        QTRY_VERIFY(w.page->colorTiles()[2]->card()->isSelected());
        // The QPointer turns null if delete mode deletes this tile while rebuilding, which is what
        // the guard before the release depends on.
        QPointer<ColorSchemeBox> blue = w.page->colorTiles()[2];
        // Only a press is sent; QTRY_VERIFY then waits until the held press counts as a long
        // press.
        QTest::mousePress(blue->card()->surface(), Qt::LeftButton);
        QTRY_VERIFY(w.page->model()->isDeleteMode());
        // Delete mode builds the tiles again: the pressed one may be gone.
        if (blue)
            QTest::mouseRelease(blue->card()->surface(), Qt::LeftButton);
        // The long-pressed colour becomes the marked one.
        QCOMPARE(w.page->model()->markedColor(), std::optional<Argb>(0xFF03A9F4));
        // Only the marked tile gets a delete button; the variant button gives way to Cancel and
        // the add tile is removed.
        QTRY_COMPARE(w.page->deleteButtons().size(), 1);
        QVERIFY(w.page->variantButton()->isHidden());
        QVERIFY(!w.page->cancelButton()->isHidden());
        QVERIFY(!w.page->addTile());

        // Back while in delete mode leaves delete mode instead of popping the page, so two routes
        // remain.
        w.nav.maybePop();
        QTRY_VERIFY(!w.page->model()->isDeleteMode());
        QCOMPARE(w.nav.routes().size(), 2);

        // Marking through the model enters delete mode again without a long press.
        w.page->model()->setMarkedColor(0xFF03A9F4);
        QTRY_COMPARE(w.page->deleteButtons().size(), 1);
        // Preset reply for the confirmation that the delete button asks for; true accepts it.
        w.appUi.answer = true;
        QTest::mouseClick(w.page->deleteButtons().first(), Qt::LeftButton);
        // Deleting the selected colour makes primaryColor fall back to 0xFFD8C0C3, the colour that
        // defaults shows selected on tile 6. The page also leaves delete mode, so the add tile
        // returns, and reset shows because the list now differs from the defaults.
        QTRY_VERIFY(!w.store.config.themeProps.primaryColors.contains(0xFF03A9F4));
        QCOMPARE(w.store.config.themeProps.primaryColor, std::optional<Argb>(0xFFD8C0C3));
        QTRY_VERIFY(w.page->addTile());
        QVERIFY(!w.page->resetButton()->isHidden());
    }

    // The text scale: the slider follows the switch, writes while dragging and the label shows
    // the stored scale even when off.
    void textScale()
    {
        ThemeWindow w;
        // A scale of 1.2 is stored with the switch off.
        w.store.config.themeProps.textScale = TextScale{false, 1.2};
        w.open();
        // The label shows the stored scale even while the switch is off: 1.2 reads 120%.
        QCOMPARE(w.page->textScaleLabel()->text(), QStringLiteral("120%"));
        QVERIFY(!w.page->textScaleSlider()->isEnabled());
        w.page->model()->setTextScaleEnabled(true);
        QTRY_VERIFY(w.page->textScaleSlider()->isEnabled());
        // The slider counts in thousandths, so 1400 stores 1.4; the store is checked without
        // waiting, so the write happens on each value change rather than on release.
        w.page->textScaleSlider()->setValue(1400);
        QCOMPARE(w.store.config.themeProps.textScale.scale, 1.4);
        QTRY_COMPARE(w.page->textScaleLabel()->text(), QStringLiteral("140%"));
        // The slider write keeps enable true.
        QVERIFY(w.store.config.themeProps.textScale.enable);
    }

    // The page is where the theme and the language change: its own texts and icons follow at
    // once, without leaving the page.
    void followsThemeAndLanguage()
    {
        // Starts from a known light theme; the end of the test sets light again so later tests see
        // it.
        test::applyUiTheme(test::UiTheme::light);
        ThemeWindow w;
        w.open();
        // Returns the label with this text inside the second (light) mode card, or null; the
        // search runs again after each change because the texts are replaced.
        const auto modeLabel = [&w](const QString &text) -> QLabel * {
            for (QLabel *label : w.page->modeCards()[1]->findChildren<QLabel *>())
                if (label->text() == text)
                    return label;
            return nullptr;
        };
        QVERIFY(modeLabel(appLocalizations.light()));
        test::applyUiTheme(test::UiTheme::dark);
        // After the switch to dark, the label's WindowText follows onSurface; the palette is
        // applied later, hence QTRY.
        QTRY_COMPARE(modeLabel(appLocalizations.light())->palette().color(QPalette::WindowText),
                     theme().colors().onSurface);
        // The text-scale label takes the titleMedium colour.
        QCOMPARE(w.page->textScaleLabel()->palette().color(QPalette::WindowText),
                 theme().titleMedium().color);

        // A marked colour and the stored values survive the new texts.
        w.page->model()->setMarkedColor(0xFF03A9F4);
        AppLocalizations::load(l10n::Locale{QStringLiteral("ru"), std::nullopt, std::nullopt});
        // Loading a locale alone does not change open widgets; the posted LanguageChange makes
        // them read their texts again, and it arrives later, hence QTRY below.
        QCoreApplication::postEvent(QCoreApplication::instance(), new QEvent(QEvent::LanguageChange));
        QTRY_VERIFY(modeLabel(appLocalizations.light()));
        // The Russian text must differ from the English one, or the checks would pass without any
        // retranslation.
        QVERIFY(appLocalizations.light() != QStringLiteral("Light"));
        // The marked colour survives the retranslation, so there is still one delete button.
        QCOMPARE(w.page->deleteButtons().size(), 1);
        QCOMPARE(w.page->cancelButton()->text(), appLocalizations.cancel());
        // The page title is found by scanning every label for the localized theme text.
        bool titled = false;
        for (QLabel *label : w.page->findChildren<QLabel *>())
            titled = titled || label->text() == appLocalizations.theme();
        QVERIFY(titled);
        // English is restored for the tests that follow.
        AppLocalizations::load(l10n::Locale{QStringLiteral("en"), std::nullopt, std::nullopt});
        QCoreApplication::postEvent(QCoreApplication::instance(), new QEvent(QEvent::LanguageChange));
        QTRY_VERIFY(modeLabel(QStringLiteral("Light")));
        test::applyUiTheme(test::UiTheme::light);
    }

    // The rules, scripts and editor pages read their texts again when the language changes
    // while they are open; the rules page keeps what a reset goes back to.
    void pagesFollowTheLanguage()
    {
        ThemeWindow w;
        // Only labels visible to the page count, so a hidden label holding the text does not pass.
        const auto showsText = [](QWidget *page, const QString &text) {
            for (QLabel *label : page->findChildren<QLabel *>())
                if (label->isVisibleTo(page) && label->text() == text)
                    return true;
            return false;
        };
        // One rule is stored before the rules page is built.
        w.store.config.rules = {{QStringLiteral("r1"), QStringLiteral("DOMAIN,a,DIRECT")}};
        auto *rules = new AddedRulesView(w.shared.context());
        w.nav.push(new PageRoute(rules));
        // The live rules value is emptied afterwards, so the page shows its empty state while the
        // stored rule stays in the config.
        w.all.settings.rules.setValue({});
        QTRY_VERIFY(rules->showsEmptyState());
        auto *scripts = new ScriptsView(w.shared.context());
        w.nav.push(new PageRoute(scripts));
        // The editor page is built from default options and not from the shared context.
        auto *editor = new EditorPage(EditorPage::Options{});
        w.nav.push(new PageRoute(editor));

        AppLocalizations::load(l10n::Locale{QStringLiteral("ru"), std::nullopt, std::nullopt});
        QCoreApplication::postEvent(QCoreApplication::instance(), new QEvent(QEvent::LanguageChange));
        const auto &l = appLocalizations;
        // Russian must change the Add text, or the compares below would pass without
        // retranslation.
        QVERIFY(l.add() != QStringLiteral("Add"));
        QTRY_COMPARE(rules->addButton()->text(), l.add());
        QTRY_VERIFY(showsText(rules, l.addedRules()));
        QVERIFY(rules->showsEmptyState());
        QVERIFY(showsText(rules, l.nullTip(l.rule())));
        // The reset action is still among the visible actions after retranslation.
        QVERIFY(rules->visibleActions().contains(rules->resetButton()));
        QCOMPARE(rules->selectAllButton()->text(), l.selectAll());
        QTRY_VERIFY(showsText(scripts, l.script()));
        QVERIFY(showsText(scripts, l.nullTip(l.script())));
        QVERIFY(scripts->showsEmptyState());
        QTRY_COMPARE(editor->titleField()->placeholderText(), l.unnamed());

        AppLocalizations::load(l10n::Locale{QStringLiteral("en"), std::nullopt, std::nullopt});
        QCoreApplication::postEvent(QCoreApplication::instance(), new QEvent(QEvent::LanguageChange));
        // English is restored, and the rules page follows back to it.
        QTRY_COMPARE(rules->addButton()->text(), QStringLiteral("Add"));
    }

    // Every page of these screens draws in light and dark, at text scale 1 and 1.4; with
    // OVRA_SHOT_DIR set the pictures are kept there for a look.
    void pagesRender_data()
    {
        // The switch in pagesRender treats component as the position of these names, from 0 for
        // rules up to 7 for palette.
        test::addThemeComponentRows({"rules", "ruleDialog", "scripts", "editor", "editorFind",
                                     "theme", "themeDelete", "palette"});
    }

    void pagesRender()
    {
        QFETCH(int, theme);
        QFETCH(int, component);
        // Theme and text scale are applied before each window is made, and every scale gets a
        // fresh window, so the two runs share no widgets.
        for (const double scale : {1.0, 1.4}) {
            test::applyUiTheme(test::UiTheme(theme));
            test::applyTextScale(scale);
            ThemeWindow w;
            w.nav.resize(900, 700);
            // The same rules and scripts fill every run, so the list pages draw several rows.
            w.store.config.rules = {{"a", "DOMAIN-SUFFIX,ads.example,REJECT"},
                                    {"b", "IP-CIDR,10.0.0.0/8,DIRECT,no-resolve"},
                                    {"c", "GEOIP,CN,DIRECT"}};
            w.store.config.scripts = {{"s1", "Work", "const main = (c) => c;"},
                                      {"s2", "A longer script name that wraps", "x"}};
            QWidget *shown = nullptr;
            switch (component) {
            case 0:
            case 1: {
                auto *page = new AddedRulesView(w.shared.context());
                w.nav.push(new PageRoute(page));
                // Rule b is selected for the list shot; the dialog case clears the selection again
                // before opening the rule dialog on index 1.
                page->model()->toggleSelected("b");
                shown = page;
                if (component == 1) {
                    page->model()->clearSelection();
                    page->addOrEdit(1);
                    QTRY_VERIFY(w.topDialog<AddOrEditRuleDialog>());
                }
                break;
            }
            case 2: {
                auto *page = new ScriptsView(w.shared.context());
                w.nav.push(new PageRoute(page));
                // Script s1 is selected so a selected row is drawn.
                page->model()->toggleSelected("s1");
                shown = page;
                break;
            }
            case 3:
            case 4: {
                EditorPage::Options options;
                options.title = QStringLiteral("Work");
                options.text = QStringLiteral(
                    "// Adds a rule in front\nconst main = (config) => {\n"
                    "  config.rules = ['DOMAIN,a.example,REJECT', ...config.rules];\n"
                    "  return config; /* 42 */\n}\n");
                options.languages = {Language::javaScript};
                auto *page = new EditorPage(options);
                w.nav.push(new PageRoute(page));
                if (component == 4) {
                    // The find panel opens with a query that occurs several times in the text.
                    page->openSearch();
                    page->findPanel()->queryField()->setText(QStringLiteral("config"));
                }
                shown = page;
                break;
            }
            // Components 5 to 7 are the theme page: plain, with a marked colour (delete mode), and
            // with the colour dialog open at 0x003F7FBF.
            default: {
                w.open();
                if (component == 6)
                    w.page->model()->setMarkedColor(0xFF03A9F4);
                if (component == 7) {
                    w.page->addColor();
                    QTRY_VERIFY(w.topDialog<ThemePaletteDialog>());
                    w.topDialog<ThemePaletteDialog>()->color()->setValue(QColor::fromRgba(0x003F7FBF));
                }
                shown = w.page;
                break;
            }
            }
            // Gives pending updates time to land before the render check and the grab.
            QTest::qWait(400);
            OVRA_VERIFY_RENDERS(&w.nav);
            // Lists and pages scroll with the program's thin bar (text editors keep their own).
            if (component == 0 || component == 2 || component >= 5)
                QCOMPARE(ThemeWindow::plainScrollBars(&w.nav), QStringList());
            const QByteArray dir = qgetenv("OVRA_SHOT_DIR");
            if (!dir.isEmpty()) {
                // The name is the data tag with each / turned into -, then 1 or 14 for the scale,
                // then the component number.
                const QString name = QStringLiteral("%1-%2-%3.png")
                                         .arg(QString::fromLatin1(QTest::currentDataTag()).replace(u'/', u'-'))
                                         .arg(scale == 1.0 ? QStringLiteral("1") : QStringLiteral("14"))
                                         .arg(component);
                w.nav.grab().save(QDir(QString::fromLocal8Bit(dir)).filePath(name));
            }
            Q_UNUSED(shown)
        }
        // Light is restored after both scales so the next row and test start from it.
        test::applyUiTheme(test::UiTheme::light);
    }

private:
    // Kept as an optional so that init() can build one and cleanup() can end it for each test.
    std::optional<test::ScopedTimeScale> m_scale;
};

QTEST_MAIN(TstThemePage)
#include "tst_theme_page.moc"
