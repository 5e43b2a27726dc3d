/*
 * Qt Test cases that drive the settings pages with real mouse clicks and check both what lands in
 * the shared store's config and what the rows then show. Window combines a navigator window with
 * the shared state fixture, and builds a ViewModelContext and a PageRegistry on it. Most tests
 * follow the same steps: build a view model on that context, place one row on the home page, click
 * its tile, and wait with QTRY for a dialog or route to appear. They then close it and compare
 * store.config against a snapshot. Some tests swap in global page builders or a hint presenter and
 * set them back to empty before they finish, so later tests get the default behaviour.
 */
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QTest>

#include "app/global_state.h"
#include "app/support/app_fakes.h"
#include "fakes/shared_state_fixture.h"
#include "l10n/app_localizations.h"
#include "state/notifiers.h"
#include "support/navigator_window.h"
#include "ui/settings/about_view.h"
#include "ui/settings/advanced_config_view.h"
#include "ui/settings/application_setting_view.h"
#include "ui/settings/config_view.h"
#include "ui/widgets/localized_page.h"
#include "ui/settings/network_list_view.h"
#include "ui/settings/port_dialog.h"
#include "ui/settings/setting_rows.h"
#include "ui/settings/settings_pages.h"
#include "ui/settings/tools_view.h"
#include "ui/shell/locale_manager.h"
#include "ui/shell/page_registry.h"
#include "ui/widgets/dialog.h"
#include "ui/widgets/input.h"
#include "ui/widgets/list.h"
#include "ui/widgets/list_header.h"
#include "ui/widgets/map_input_page.h"
#include "ui/widgets/scaffold.h"
#include "ui/widgets/snack_bar.h"
#include "viewmodel/settings/settings_view_models.h"
#include "viewmodel/view_model_context.h"

using namespace ovra;
using namespace ovra::ui;

namespace {

struct Window : test::NavigatorWindow, test::SharedStateFixture
{
    // The shared member comes from the SharedStateFixture base, which is built before any member,
    // so shared.context() is ready here.
    ViewModelContext state = shared.context();
    // Members are initialised in declaration order, so state must stay declared above registry,
    // which is built from it.
    PageRegistry registry{state};

    explicit Window(QSize size = {1000, 700})
        : NavigatorWindow(size)
    {}

    // A row placed on the home page.
    template <class Row> Row *place(Row *row)
    {
        // Parenting to home shows the row inside the window and ties its lifetime to the window's
        // widgets.
        row->setParent(home);
        // The fixed width of 500 leaves room for clicks such as the one at x = 200. The height
        // comes from the row's own size hint.
        row->resize(500, row->sizeHint().height());
        row->show();
        return row;
    }

    // The point (2, 2) of the top route's widget is a corner outside the dialog body, so the click
    // reaches the barrier rather than an option.
    void tapBarrier() { QTest::mouseClick(nav.topRoute()->widget(), Qt::LeftButton, {}, QPoint(2, 2)); }
};

// The row of a page whose title reads `title`.
ListItem *rowTitled(QWidget *page, const QString &title)
{
    // Any label in the row may match, not only its title. The first row in findChildren order
    // wins.
    for (ListItem *row : page->findChildren<ListItem *>()) {
        for (QLabel *label : row->findChildren<QLabel *>())
            if (label->text() == title)
                return row;
    }
    // Callers that need a row check the result or click it at once.
    return nullptr;
}

// One row of a freshly built list; the others are dropped.
ListItem *takeRow(QList<QWidget *> rows, int index)
{
    // The list is taken by value, so takeAt removes only the kept row from this copy and
    // qDeleteAll frees every other row. If the widget at index is not a ListItem, qobject_cast
    // yields null.
    auto *row = qobject_cast<ListItem *>(rows.takeAt(index));
    qDeleteAll(rows);
    return row;
}

// Collects the non-empty label texts that are visible within page, in findChildren order. The
// Japanese test relies on this to compare counts and contents across languages.
QStringList shownTexts(QWidget *page)
{
    QStringList out;
    for (QLabel *label : page->findChildren<QLabel *>())
        if (label->isVisibleTo(page) && !label->text().isEmpty())
            out << label->text();
    return out;
}

// How a test closes the option dialog: by an option's row, by the radio of the option already
// chosen, or by the barrier.
enum class Close
{
    chooseRow,
    toggleChosen,
    dismiss,
};

// row is used only by chooseRow. The other two ways ignore it.
void closeOptions(Window &w, Close how, int row)
{
    auto *dialog = w.topDialog<OptionsDialog>();
    QVERIFY(dialog);
    switch (how) {
    case Close::chooseRow:
        // The click lands at x = 200 inside the tile, away from the leading radio, so the row's
        // own tap path is exercised.
        QTest::mouseClick(dialog->rows()[row]->tile(), Qt::LeftButton, {}, QPoint(200, 10));
        break;
    case Close::toggleChosen:
        QVERIFY(dialog->currentRow());
        // The click goes to the leading widget of the chosen row, which is its radio, so the
        // already chosen option is toggled.
        QTest::mouseClick(dialog->currentRow()->tile()->leading(), Qt::LeftButton);
        break;
    case Close::dismiss:
        w.tapBarrier();
        break;
    }
    // Every way of closing must end with the dialog gone before the caller compares the store.
    QTRY_VERIFY(!w.topDialog<OptionsDialog>());
}

} // namespace

// QTest::addColumn needs both Close and std::optional<QString> registered as metatypes.
Q_DECLARE_METATYPE(Close)
Q_DECLARE_METATYPE(std::optional<QString>)

class TstSettingsPages : public QObject
{
    Q_OBJECT

private slots:
    // Columns: language picks the locale row over the user-agent row, how and row say how to
    // close, and stored is the value expected afterwards. Row 0 is "Default", which stores none.
    // Dismissing or toggling the chosen option keeps the prior value. For example, "language ru"
    // picks row 3 and expects "ru".
    void languageAndUserAgentDialogs_data()
    {
        QTest::addColumn<bool>("language");
        QTest::addColumn<Close>("how");
        QTest::addColumn<int>("row");
        QTest::addColumn<std::optional<QString>>("stored");
        const std::optional<QString> none;
        // Stored before: "ja" and the first fixed user agent.
        QTest::newRow("language dismissed") << true << Close::dismiss << 0 << std::optional<QString>("ja");
        QTest::newRow("language chosen toggled off")
            << true << Close::toggleChosen << 0 << std::optional<QString>("ja");
        QTest::newRow("language Default") << true << Close::chooseRow << 0 << none;
        QTest::newRow("language ru") << true << Close::chooseRow << 3 << std::optional<QString>("ru");
        QTest::newRow("ua dismissed")
            << false << Close::dismiss << 0 << std::optional<QString>("clash-verge/v2.4.2");
        QTest::newRow("ua chosen toggled off")
            << false << Close::toggleChosen << 0 << std::optional<QString>("clash-verge/v2.4.2");
        QTest::newRow("ua Default") << false << Close::chooseRow << 0 << none;
        QTest::newRow("ua other")
            << false << Close::chooseRow << 2 << std::optional<QString>("ClashforWindows/0.19.23");
    }

    // Only a chosen option writes; "Default" stores none.
    void languageAndUserAgentDialogs()
    {
        QFETCH(bool, language);
        QFETCH(Close, how);
        QFETCH(int, row);
        QFETCH(std::optional<QString>, stored);
        Window w;
        // Both values are seeded first so that a close which writes nothing can be told apart from
        // one that clears the value.
        w.store.config.appSetting.locale = QStringLiteral("ja");
        w.store.config.patchClashConfig.globalUa = QStringLiteral("clash-verge/v2.4.2");
        ToolsViewModel tools(w.state);
        SettingFieldsModel basic(w.state, basicConfigFieldIds());
        ListItem *item = nullptr;
        if (language) {
            item = w.place(localeItem(&tools));
        } else {
            // Index 2 of the general items is the user-agent row.
            item = w.place(takeRow(generalItems(&basic), 2));
        }
        QVERIFY(item);
        QTest::mouseClick(item->tile(), Qt::LeftButton);
        QTRY_VERIFY(w.topDialog<OptionsDialog>());
        closeOptions(w, how, row);
        // A close that writes nothing leaves no state to poll with QTRY, so a short fixed wait
        // lets any late write land first.
        QTest::qWait(20);
        const std::optional<QString> now = language ? w.store.config.appSetting.locale
                                                    : w.store.config.patchClashConfig.globalUa;
        QCOMPARE(now, stored);
        // The row's subtitle is its last label. For the locale it shows localeLabel of the stored
        // value; for the user agent it shows the value itself, or the default text when none is
        // stored.
        QLabel *subtitle = item->findChildren<QLabel *>().last();
        QCOMPARE(subtitle->text(), language ? ToolsViewModel::localeLabel(stored)
                                            : stored.value_or(appLocalizations.defaultText()));
    }

    // An editor page left without a result writes nothing; a returned map replaces the field.
    void editorRowsWriteOnlyAResult()
    {
        Window w;
        QPointer<QWidget> opened;
        // Both editors are replaced by bare widgets so the test decides how the page is left. The
        // QPointer opened clears itself once the pushed page is deleted.
        setEditorPageBuilders(
            [&](const QString &, const QVariant &) { return opened = new QWidget; },
            [&](const QString &, const QVariant &) { return opened = new QWidget; });
        SettingFieldsModel basic(w.state, basicConfigFieldIds());
        // Index 10 of the general items is the hosts row.
        auto *hosts = w.place(takeRow(generalItems(&basic), 10));
        // The entry is written directly into the store before the snapshot, so the field starts
        // non-empty.
        w.store.config.patchClashConfig.hosts.insert(QStringLiteral("a.lan"), QStringLiteral("10.0.0.1"));
        const Config before = w.store.config;

        QTest::mouseClick(hosts->tile(), Qt::LeftButton);
        QTRY_VERIFY(opened);
        // Popping without a result must leave the config exactly equal to before.
        w.nav.maybePop();
        QTRY_VERIFY(w.nav.routes().size() == 1);
        QCOMPARE(w.store.config, before);

        QTest::mouseClick(hosts->tile(), Qt::LeftButton);
        // The route count of 2 confirms that the new editor page is pushed, not just that opened
        // is set.
        QTRY_VERIFY(opened && w.nav.routes().size() == 2);
        const QVariantList entries{QVariant(QStringList{"b.lan", "10.0.0.2"})};
        // The result is a list of key/value string pairs. It replaces the whole map, so "a.lan" is
        // dropped and exactly one entry, "b.lan", remains.
        Navigator::popOf(opened, RouteResult::of(entries));
        QTRY_VERIFY(w.store.config.patchClashConfig.hosts.contains(QStringLiteral("b.lan")));
        QCOMPARE(w.store.config.patchClashConfig.hosts.size(), std::size_t(1));

        // The shared map editor: leaving it hands back the entries as shown.
        setEditorPageBuilders({}, {});
        const Config shown = w.store.config;
        QTest::mouseClick(hosts->tile(), Qt::LeftButton);
        // The pushed route may be the map editor itself or a page that wraps it.
        QTRY_VERIFY(qobject_cast<MapInputPage *>(w.nav.topRoute()->widget()) ||
                    w.nav.topRoute()->widget()->findChild<MapInputPage *>());
        w.nav.maybePop();
        QTRY_COMPARE(w.nav.routes().size(), 1);
        // Leaving the map editor hands back the entries it was shown, so the stored config is
        // unchanged.
        QCOMPARE(w.store.config, shown);
    }

    // Before the ready stage the guarded rows carry the hint and a tap shows it for 4 s.
    void guardedNetworkRows()
    {
        Window w;
        QStringList shown;
        QList<int> durations;
        // The presenter records each hint's text and duration instead of showing it.
        setPreReadyHintPresenter([&](QWidget *, const QString &text, int ms) {
            shown << text;
            durations << ms;
        });
        NetworkViewModel model(w.state);
        ListItem *proxy = w.place(systemProxyItem(&model));
        ListItem *tun = w.place(tunItem(&model));
        ListItem *vpnProxy = w.place(vpnSystemProxyItem(&model));
        ListItem *stack = w.place(tunStackItem(&model));
        const Config before = w.store.config;
        // The three guarded rows carry the pre-ready hint as a tooltip. The TUN stack row is not
        // guarded and has no tooltip.
        for (ListItem *row : {proxy, tun, vpnProxy})
            QCOMPARE(row->toolTip(), NetworkViewModel::preReadyHint());
        QCOMPARE(stack->toolTip(), QString());

        // Two guarded taps before the ready stage must change nothing and call the presenter
        // twice, with 4000 ms each time.
        QTest::mouseClick(proxy->tile(), Qt::LeftButton);
        QTest::mouseClick(tun->tile(), Qt::LeftButton);
        QCOMPARE(w.store.config, before);
        QCOMPARE(shown, QStringList(2, NetworkViewModel::preReadyHint()));
        QCOMPARE(durations, QList<int>({kPreReadyHintMs, kPreReadyHintMs}));
        QCOMPARE(kPreReadyHintMs, 4000);
        // Resetting the presenter makes later tests fall back to the snack bar.
        setPreReadyHintPresenter({});
    }

    // Without a presenter of its own the hint is a snack bar at the bottom of the row's page.
    void preReadyHintIsASnackBarOnThePage()
    {
        Window w;
        NetworkViewModel model(w.state);
        // The row sits in a scaffold pushed on the navigator, so the snack bar has a page to
        // attach to and SnackBar::current(page) can find it.
        auto *page = new BaseScaffold(QStringLiteral("Network"),
                                      generateListView({tunItem(&model)}));
        w.nav.pushPage(page);
        ListItem *tun = page->findChild<ListItem *>();
        QTRY_VERIFY(tun->isVisible());
        QTest::mouseClick(tun->tile(), Qt::LeftButton);
        QTRY_VERIFY(SnackBar::current(page));
        QCOMPARE(SnackBar::current(page)->message(), NetworkViewModel::preReadyHint());
        // The hint snack bar carries no action button, and the tap leaves TUN disabled.
        QVERIFY(!SnackBar::current(page)->actionButton());
        QVERIFY(!w.store.config.patchClashConfig.tun.enable);
    }

    // Submit while collapsed with a bad hidden field opens the form and shows its message;
    // a good submit closes the dialog and the port row shows the new port.
    void portDialogFromTheRow()
    {
        Window w;
        // A socks port of 80 leads to the socks error below on submit. Index 8 is the port row,
        // whose subtitle shows the mixed port, starting at 7890.
        w.store.config.patchClashConfig.socksPort = 80;
        SettingFieldsModel basic(w.state, basicConfigFieldIds());
        auto *port = w.place(takeRow(generalItems(&basic), 8));
        QCOMPARE(port->findChildren<QLabel *>().last()->text(), QStringLiteral("7890"));

        QTest::mouseClick(port->tile(), Qt::LeftButton);
        QTRY_VERIFY(w.topDialog<PortDialog>());
        PortDialog *dialog = w.topDialog<PortDialog>();
        QVERIFY(!dialog->extraFieldsShown());
        // Only the visible mixed-port field is edited. The invalid socks port stays in the hidden
        // extra fields.
        dialog->field(PortField::mixedPort)->setText(QStringLiteral("7899"));
        // Validation fails on that hidden field, so submit expands the form, shows the socks port
        // tip, and stores nothing; mixedPort stays at 7890.
        QTest::mouseClick(dialog->submitButton(), Qt::LeftButton);
        QTRY_VERIFY(dialog->extraFieldsShown());
        QCOMPARE(dialog->field(PortField::socksPort)->errorText(),
                 appLocalizations.portTip(appLocalizations.socksPort()));
        QCOMPARE(w.store.config.patchClashConfig.mixedPort, 7890);
        // The dialog grows with its form: the last field ends above the buttons.
        FormTextField *last = dialog->field(PortField::tproxyPort);
        // Positions are mapped into dialog coordinates. The dialog must grow with the expanded
        // form so that the tproxy field ends above the submit button and the button stays inside
        // the dialog.
        QTRY_VERIFY(last->mapTo(dialog, QPoint(0, last->height())).y() <=
                    dialog->submitButton()->mapTo(dialog, QPoint(0, 0)).y());
        QWidget *submit = dialog->submitButton();
        QVERIFY(submit->mapTo(dialog, QPoint(0, submit->height())).y() <= dialog->height());

        // A socks port of 0 is accepted. Submit then stores both ports and closes the dialog, and
        // the row subtitle follows at once.
        dialog->field(PortField::socksPort)->setText(QStringLiteral("0"));
        QTest::mouseClick(dialog->submitButton(), Qt::LeftButton);
        QTRY_VERIFY(!w.topDialog<PortDialog>());
        QCOMPARE(w.store.config.patchClashConfig.mixedPort, 7899);
        QCOMPARE(w.store.config.patchClashConfig.socksPort, 0);
        QCOMPARE(port->findChildren<QLabel *>().last()->text(), QStringLiteral("7899"));
    }

    // The keep-alive dialog's Reset stores 30 without checking.
    void keepAliveReset()
    {
        Window w;
        // Index 4 is the keep-alive row. Its subtitle shows the value followed by the localized
        // "seconds" text, e.g. "120 " plus seconds().
        w.store.config.patchClashConfig.keepAliveInterval = 120;
        SettingFieldsModel basic(w.state, basicConfigFieldIds());
        auto *keepAlive = w.place(takeRow(generalItems(&basic), 4));
        QCOMPARE(keepAlive->findChildren<QLabel *>().last()->text(),
                 QStringLiteral("120 ") + appLocalizations.seconds());
        QTest::mouseClick(keepAlive->tile(), Qt::LeftButton);
        QTRY_VERIFY(w.topDialog<InputDialog>());
        QTest::mouseClick(w.topDialog<InputDialog>()->resetButton(), Qt::LeftButton);
        // QTRY is used because the reset is only required to land eventually.
        QTRY_COMPARE(w.store.config.patchClashConfig.keepAliveInterval, 30);
    }

    // The switches show the defaults in order and follow a change made elsewhere at once.
    void applicationSwitchesFollowTheSettings()
    {
        Window w;
        // Widgets that are not ListItems, such as headers, are deleted because they are never
        // placed.
        SettingFieldsModel model(w.state, appSettingFieldIds());
        QList<bool> shown;
        QList<ListItem *> rows;
        for (QWidget *widget : applicationSettingItems(&model)) {
            if (auto *row = qobject_cast<ListItem *>(widget)) {
                rows << w.place(row);
                shown << std::get<SwitchAction>(row->action()).value;
            } else {
                delete widget;
            }
        }
        // Nine switch rows in order. rows[1] is the start-at-login switch, which starts off.
        QCOMPARE(shown, QList<bool>({true, false, false, false, true, false, true, false, true}));
        // The tray's start-at-login item writes through the same notifier.
        w.all.settings.appSetting.updateState([](AppSettingProps p) {
            p.autoLaunch = true;
            return p;
        });
        QVERIFY(std::get<SwitchAction>(rows[1]->action()).value);
        // Tapping the now-on switch turns it off and writes false back into the store.
        QTest::mouseClick(rows[1]->tile(), Qt::LeftButton);
        QVERIFY(!w.store.config.appSetting.autoLaunch);
    }

    // The settings rows in their order, the about row alone under "Other".
    void toolsPageOrder()
    {
        Window w;
        // ToolsView reads from the registry's context, so its rows open whatever the registry
        // builds.
        QWidget *page = new ToolsView(w.registry.context());
        page->setParent(w.home);
        page->resize(800, 700);
        page->show();
        QStringList titles;
        for (ListItem *row : page->findChildren<ListItem *>())
            titles << row->findChildren<QLabel *>().first()->text();
        const auto &l = appLocalizations;
        QCOMPARE(titles, QStringList({l.language(), l.theme(), l.loopback(), l.basicConfig(),
                                      l.advancedConfig(), l.application(), l.about()}));
        // With no locale stored, the language row shows the default text.
        QCOMPARE(rowTitled(page, l.language())->findChildren<QLabel *>().last()->text(),
                 l.defaultText());
        // No entry is moved here: the page opens with the settings header.
        const QList<ListHeader *> headers = page->findChildren<ListHeader *>();
        QVERIFY(!headers.isEmpty());
        // The first header on the page is the settings header, so nothing sits above it.
        QCOMPARE(headers.first()->findChild<QLabel *>()->text(), l.settings());
    }

    // The more section: a header over one row per entry, named after its page, each opening the
    // page the registry builds; nothing for no entries.
    void moreSectionOpensTheEntriesPages()
    {
        Window w;
        // An empty entry list yields no widgets at all, not even a header.
        QVERIFY(navigationMenu({}, w.registry).isEmpty());
        QStringList built;
        for (PageLabel label : {PageLabel::proxies, PageLabel::tools})
            w.registry.add(PageEntry{label, QString::fromStdString(enumName(label)),
                                     ShellIcon::dashboard, true,
                                     [&built, label](const PageContext &) -> QWidget * {
                                         built << QString::fromStdString(enumName(label));
                                         return new QLabel(QStringLiteral("page"));
                                     }});
        NavigationItem proxies, tools;
        proxies.label = PageLabel::proxies;
        tools.label = PageLabel::tools;
        auto *section = new QWidget(w.home);
        auto *column = new QVBoxLayout(section);
        const QList<QWidget *> widgets = navigationMenu({proxies, tools}, w.registry);
        for (QWidget *widget : widgets)
            column->addWidget(widget);
        section->resize(600, 300);
        section->show();
        // Two entries yield four widgets: a header, a row, a divider and a row.
        QCOMPARE(widgets.size(), 4); // header, row, divider, row
        QVERIFY(qobject_cast<ListHeader *>(widgets[0]));
        QCOMPARE(widgets[0]->findChild<QLabel *>()->text(), appLocalizations.more());
        QVERIFY(qobject_cast<ListItem *>(widgets[1]) && qobject_cast<ListItem *>(widgets[3]));
        ListItem *row = rowTitled(section, appLocalizations.byName(QStringLiteral("tools")));
        QVERIFY(row);
        QVERIFY(rowTitled(section, appLocalizations.byName(QStringLiteral("proxies"))));
        QTest::mouseClick(row->tile(), Qt::LeftButton);
        QTRY_COMPARE(w.nav.routes().size(), 2);
        // Only the tapped tools entry is built; the proxies builder is never called.
        QCOMPARE(built, QStringList({QStringLiteral("tools")}));
    }

    // The theme, added-rules and script rows open the registry's sub-pages of their ids.
    void rowsOpenTheRegisteredSubPages()
    {
        Window w;
        QStringList built;
        // Each sub-page builder logs its id, so the final list shows which pages were opened and
        // in what order.
        for (QLatin1String id : {kThemePageId, kAddedRulesPageId, kScriptsPageId})
            w.registry.addSubPage(id, [&built, id](const PageContext &) -> QWidget * {
                built << id;
                return new QLabel(id);
            });
        QWidget *tools = new ToolsView(w.registry.context());
        QWidget *advanced = new AdvancedConfigView(w.registry.context());
        for (QWidget *page : {tools, advanced}) {
            page->setParent(w.home);
            page->resize(800, 700);
            page->show();
        }
        const auto &l = appLocalizations;
        const QList<std::pair<QWidget *, QString>> rows{
            {tools, l.theme()}, {advanced, l.addedRules()}, {advanced, l.script()}};
        // Each row pushes exactly one route, and popping returns to the single home route before
        // the next click.
        for (const auto &[page, title] : rows) {
            QTest::mouseClick(rowTitled(page, title)->tile(), Qt::LeftButton);
            QTRY_COMPARE(w.nav.routes().size(), 2);
            w.nav.maybePop();
            QTRY_COMPARE(w.nav.routes().size(), 1);
        }
        QCOMPARE(built, QStringList({kThemePageId, kAddedRulesPageId, kScriptsPageId}));
    }

    // The about row opens the about page: brand, version unchanged, description.
    void aboutPageOpensFromTheToolsPage()
    {
        Window w;
        // The version is set before the page is built and must appear unchanged.
        w.store.packageInfo.version = QStringLiteral("1.2.3");
        QWidget *tools = new ToolsView(w.registry.context());
        tools->setParent(w.home);
        tools->resize(800, 700);
        tools->show();
        QTest::mouseClick(rowTitled(tools, appLocalizations.about())->tile(), Qt::LeftButton);
        QTRY_COMPARE(w.nav.routes().size(), 2);
        QWidget *about = w.nav.topRoute()->widget();
        // Labels are found by object name. A missing label yields an empty string, so the
        // comparison fails instead of crashing.
        auto text = [about](const char *name) {
            auto *label = about->findChild<QLabel *>(QLatin1String(name));
            return label ? label->text() : QString();
        };
        QCOMPARE(text("aboutBrand"), QStringLiteral("Ovra"));
        QCOMPARE(text("aboutVersion"), QStringLiteral("1.2.3"));
        QCOMPARE(text("aboutDesc"), appLocalizations.desc());
    }

    // The icon and the names share a line, centred on each other, until the page is too narrow;
    // then the names go below the icon.
    void aboutLineWrapsWhenNarrow()
    {
        Window w;
        QWidget *page = new AboutView(w.state);
        page->setParent(w.home);
        // At a width of 600, icon and names share one line.
        page->resize(600, 500);
        page->show();
        auto *icon = page->findChild<QLabel *>(QStringLiteral("aboutIcon"));
        auto *brand = page->findChild<QLabel *>(QStringLiteral("aboutBrand"));
        auto *line = page->findChild<QWidget *>(QStringLiteral("aboutLine"));
        QVERIFY(icon && brand && line);
        auto namesBox = [&] { return brand->parentWidget()->geometry(); };
        QTRY_VERIFY(line->width() > 0);
        // The names block is centred on the icon within 1 px and starts at least 16 px to its
        // right.
        QVERIFY(qAbs(namesBox().center().y() - icon->geometry().center().y()) <= 1);
        QVERIFY(namesBox().left() >= icon->geometry().right() + 16);

        // A width of icon plus 40 px is too narrow for one line, so the names move below the icon
        // and the line grows to at least the icon's height plus the brand's height.
        page->resize(icon->width() + 40, 500);
        QTRY_VERIFY(namesBox().top() >= icon->geometry().bottom());
        QVERIFY(line->height() >= icon->height() + brand->height());
    }

    // Choosing "ja" in the language row shows the page in Japanese.
    void japaneseSwitchesTheTexts()
    {
        Window w;
        // The manager starts in English so the page's first texts are known.
        LocaleManager locale(w.state,
                             l10n::Locale{QStringLiteral("en"), std::nullopt, std::nullopt});
        QWidget *page = new ToolsView(w.registry.context());
        page->setParent(w.home);
        // A height of 320 makes the page scroll, so a scroll offset of 40 is reachable.
        page->resize(800, 320);
        page->show();
        const QStringList english = shownTexts(page);
        // Scrolled down a little: the rebuilt page opens at the same place.
        QScrollBar *bar = page->findChild<QScrollArea *>()->verticalScrollBar();
        QTRY_VERIFY(bar->maximum() > 40);
        bar->setValue(40);
        QVERIFY(english.contains(QStringLiteral("Settings")));

        ListItem *language = rowTitled(page, QStringLiteral("Language"));
        QTest::mouseClick(language->tile(), Qt::LeftButton);
        QTRY_VERIFY(w.topDialog<OptionsDialog>());
        // Row 2 of the language dialog is "ja".
        closeOptions(w, Close::chooseRow, 2);
        QCOMPARE(w.store.config.appSetting.locale, QStringLiteral("ja"));
        QTRY_VERIFY(shownTexts(page).contains(appLocalizations.settings()));
        const QStringList japanese = shownTexts(page);
        // Rebuilding replaces every visible text with its translation: the same count, and none
        // left in English.
        QCOMPARE(japanese.size(), english.size());
        for (const QString &text : japanese)
            QVERIFY2(!english.contains(text), qPrintable(text));
        QVERIFY(japanese.contains(appLocalizations.byName(QStringLiteral("ja"))));
        QScrollArea *rebuilt = nullptr;
        // The rebuilt page has a new scroll area. The last one visible within the page is taken as
        // the current one.
        for (QScrollArea *area : page->findChildren<QScrollArea *>())
            if (area->isVisibleTo(page))
                rebuilt = area;
        QVERIFY(rebuilt && rebuilt->verticalScrollBar() != bar);
        // The rebuilt page restores the old scroll offset of 40.
        QTRY_COMPARE(rebuilt->verticalScrollBar()->value(), 40);
        // Clearing the locale and notifying puts the shared localizations back to English.
        w.store.config.appSetting.locale.reset();
        w.store.notifyChanged();
        QTRY_COMPARE(appLocalizations.settings(), QStringLiteral("Settings"));
    }
};

// QTEST_MAIN creates the application and runs each private slot. The moc include is needed because
// the Q_OBJECT class lives in this .cpp file.
QTEST_MAIN(TstSettingsPages)
#include "tst_settings_pages.moc"
