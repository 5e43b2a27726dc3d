// The tray menu as a model, for the stopped and started states, its actions, and the view over
// it where no system tray exists.
#include <QDir>
#include <QImageReader>
#include <QMenu>
#include <QSet>
#include <QSystemTrayIcon>
#include <QTest>

#include "common/render.h"
#include "l10n/app_localizations.h"
#include "support/test_support.h"
#include "ui/shell/tray.h"
#include "ui/shell/tray_menu.h"

using namespace ovra;

namespace {

// Item texts in menu order, with each separator written as ---, so the expected lists show the
// menu's sections.
QStringList texts(const QList<TrayMenuItem> &items)
{
    QStringList out;
    for (const TrayMenuItem &item : items)
        out << (item.kind == TrayItemKind::separator ? QStringLiteral("---") : item.text);
    return out;
}

// First item with this action, or null when there is none; the pointer points into items, so it is
// valid only while that list lives.
const TrayMenuItem *find(const QList<TrayMenuItem> &items, TrayAction action)
{
    for (const TrayMenuItem &item : items)
        if (item.action == action)
            return &item;
    return nullptr;
}

} // namespace

class TestTrayMenu : public QObject
{
    Q_OBJECT

private slots:
    // English texts so that the literal strings compared below match.
    void initTestCase() { AppLocalizations::load(l10n::Locale{"en", std::nullopt}); }

    void stoppedMenu()
    {
        // The fields as these tests use them are mode, port, auto launch, system proxy, TUN and
        // started. Here the menu is stopped, with TUN and system proxy on.
        const auto menu = buildTrayMenu(TrayMenuState{Mode::rule, 7890, true, true, true, false});
        QCOMPARE(texts(menu),
                 QStringList({"Show", "Start", "---", "Smart", "Global", "---", "Auto launch",
                              "Copying environment variables", "---", "Exit"}));
        // While stopped, the TUN and system proxy entries are left out even though both are on in
        // the state.
        QVERIFY(!find(menu, TrayAction::tun));
        QVERIFY(!find(menu, TrayAction::systemProxy));
        QVERIFY(find(menu, TrayAction::modeRule)->checked);
        QVERIFY(!find(menu, TrayAction::modeGlobal)->checked);
        QVERIFY(find(menu, TrayAction::autoLaunch)->checked);
        // Start is a check box and is unchecked here; startedMenu shows it unchecked while running
        // too.
        QCOMPARE(find(menu, TrayAction::toggleStart)->kind, TrayItemKind::checkbox);
        QVERIFY(!find(menu, TrayAction::toggleStart)->checked);
        // Every entry except a separator is enabled.
        for (const TrayMenuItem &item : menu)
            QCOMPARE(item.enabled, item.kind != TrayItemKind::separator);
    }

    void startedMenu_data()
    {
        QTest::addColumn<bool>("tun");
        QTest::addColumn<bool>("systemProxy");
        QTest::newRow("both on") << true << true;
        QTest::newRow("tun only") << true << false;
        QTest::newRow("both off") << false << false;
    }

    void startedMenu()
    {
        QFETCH(bool, tun);
        QFETCH(bool, systemProxy);
        // Started: Stop replaces Start, and a TUN and system proxy section sits between the mode
        // and launch sections, making 13 entries.
        const auto menu =
            buildTrayMenu(TrayMenuState{Mode::global, 7890, false, systemProxy, tun, true});
        QCOMPARE(texts(menu), QStringList({"Show", "Stop", "---", "Smart", "Global", "---", "TUN",
                                           "System proxy", "---", "Auto launch",
                                           "Copying environment variables", "---", "Exit"}));
        // The checks on these two entries follow the state in every row.
        QCOMPARE(find(menu, TrayAction::tun)->checked, tun);
        QCOMPARE(find(menu, TrayAction::systemProxy)->checked, systemProxy);
        QVERIFY(find(menu, TrayAction::modeGlobal)->checked);
        QVERIFY(!find(menu, TrayAction::toggleStart)->checked);
    }

    void directModeChecksNoModeItem()
    {
        // Direct mode has no entry of its own, so neither mode item is checked.
        const auto menu =
            buildTrayMenu(TrayMenuState{Mode::direct, 7890, false, false, false, false});
        QVERIFY(!find(menu, TrayAction::modeRule)->checked);
        QVERIFY(!find(menu, TrayAction::modeGlobal)->checked);
    }

    void icons()
    {
        // Stopped with TUN gives status_1, and viewWithoutSystemTray shows that stopped with
        // everything off gives status_1 too.
        QCOMPARE(trayIconPath(false, true), QString("assets/images/icon/status_1.ico"));
        QCOMPARE(trayIconPath(true, false), QString("assets/images/icon/status_2.ico"));
        QCOMPARE(trayIconPath(true, true), QString("assets/images/icon/status_3.ico"));
    }

    // Every icon the tray names is in the tree and holds each size the taskbar may ask for.
    void iconFilesAreThereAndReadable()
    {
        // Icon paths are resolved against this directory, taken from test::dataPath.
        const QDir root(test::dataPath(QStringLiteral("../..")));
        QSet<QString> paths;
        for (const bool isStart : {false, true})
            for (const bool tun : {false, true})
                paths << trayIconPath(isStart, tun);
        // Four combinations give three paths, because TUN makes no difference while stopped.
        QCOMPARE(paths.size(), 3);
        for (const QString &path : paths) {
            QImageReader reader(root.filePath(path));
            QVERIFY2(reader.canRead(), qPrintable(path + ": " + reader.errorString()));
            QList<int> sizes;
            // Every image in the file is read, and each one must be square.
            for (int i = 0; i < reader.imageCount(); ++i) {
                QVERIFY(reader.jumpToImage(i));
                const QImage image = reader.read();
                QVERIFY2(!image.isNull(), qPrintable(path));
                QCOMPARE(image.width(), image.height());
                sizes << image.width();
            }
            std::sort(sizes.begin(), sizes.end());
            // After sorting, the widths must be exactly these six, so a missing or repeated size
            // fails.
            QCOMPARE(sizes, (QList<int>{16, 20, 24, 32, 48, 256}));
        }
    }

    void actionsReachTheController()
    {
        QStringList calls;
        TrayActions actions;
        actions.show = [&] { calls << "show"; };
        actions.updateStart = [&] { calls << "start"; };
        actions.changeMode = [&](Mode mode) { calls << QString::fromStdString(enumName(mode)); };
        actions.updateTun = [&] { calls << "tun"; };
        actions.updateSystemProxy = [&] { calls << "systemProxy"; };
        actions.updateAutoLaunch = [&] { calls << "autoLaunch"; };
        actions.copyText = [&](const QString &text) { calls << text; };
        actions.handleExit = [&] { calls << "exit"; };
        // Started with everything off: 13 entries, of which the 9 that are not separators make one
        // call each, in menu order.
        const TrayMenuState state{Mode::rule, 7890, false, false, false, true};
        for (const TrayMenuItem &item : buildTrayMenu(state))
            runTrayAction(item.action, state, actions);
        // The mode entries pass their mode, named by enumName, and the copy entry passes a command
        // built from port 7890.
        QCOMPARE(calls,
                 QStringList({"show", "start", "rule", "global", "tun", "systemProxy", "autoLaunch",
                              "set $env:all_proxy=http://127.0.0.1:7890", "exit"}));
        // An action that is not wired is skipped.
        runTrayAction(TrayAction::exit, state, TrayActions{});
    }

    void viewWithoutSystemTray()
    {
        int shown = 0;
        TrayActions actions;
        actions.show = [&] { ++shown; };
        Tray tray(actions);
        // Offscreen there is no system tray; the icon is made anyway, for a tray that appears
        // later (a desktop that starts its tray after the program at login).
        QVERIFY(!QSystemTrayIcon::isSystemTrayAvailable());
        QVERIFY(tray.hasIcon());
        tray.update(TrayMenuState{Mode::rule, 7890, false, false, false, false});
        QCOMPARE(tray.iconPath(), QString("assets/images/icon/status_1.ico"));
        // The stopped menu has 10 items, and the QMenu holds one QAction per item, separators
        // included.
        QCOMPARE(tray.items().size(), 10);
        QCOMPARE(tray.menu()->actions().size(), 10);
        // The first action is Show, which calls actions.show.
        tray.menu()->actions().first()->trigger();
        QCOMPARE(shown, 1);
        // Index 2 is the first separator.
        tray.trigger(2); // a separator does nothing
        QCOMPARE(shown, 1);

        tray.update(TrayMenuState{Mode::rule, 7890, false, true, true, true});
        QCOMPARE(tray.iconPath(), QString("assets/images/icon/status_3.ico"));
        QCOMPARE(tray.menu()->actions().size(), 13);
        // Index 6 is TUN in the started layout (Show, Stop, ---, Smart, Global, ---, TUN), and it
        // is checked because TUN is on.
        QVERIFY(tray.menu()->actions()[6]->isChecked());
    }

    // A click flips a menu check box by itself; the marks must keep showing the state until
    // the state changes.
    void checkMarksShowTheStateNotTheClick()
    {
        int starts = 0;
        TrayActions actions;
        actions.updateStart = [&] { ++starts; };
        // A mode handler is set so the Smart entry has something to call.
        actions.changeMode = [](Mode) {};
        Tray tray(actions);
        tray.update(TrayMenuState{Mode::rule, 7890, false, false, false, false});
        const QList<QAction *> menu = tray.menu()->actions();
        QAction *start = menu[1];
        QAction *rule = menu[3];
        QVERIFY(rule->isChecked());
        rule->trigger(); // the mode already chosen
        // The mark is still on after the trigger, because the state still names this mode.
        QVERIFY(rule->isChecked());
        start->trigger(); // a start that has not (yet) happened
        QCOMPARE(starts, 1);
        // The start handler ran once, but the state still says stopped, so the mark stays off.
        QVERIFY(!start->isChecked());
    }

    // The mode entries and the copy entry included.
    void everyClickWakesRendering()
    {
        TrayActions actions;
        // The mode and copy handlers are no-ops so that those entries have something to call.
        actions.changeMode = [](Mode) {};
        actions.copyText = [](const QString &) {};
        Tray tray(actions);
        tray.update(TrayMenuState{Mode::rule, 7890, false, false, false, true});
        for (qsizetype i = 0; i < tray.items().size(); ++i) {
            if (tray.items()[i].kind == TrayItemKind::separator)
                continue;
            // Rendering is paused before each trigger, and every entry that is not a separator
            // must wake it.
            render()._pause();
            tray.trigger(i);
            QVERIFY2(!render().isPaused(), qPrintable(tray.items()[i].text));
        }
        // Rendering is resumed so that it keeps running after this test.
        render().resume();
    }
};

QTEST_MAIN(TestTrayMenu)
#include "tst_tray_menu.moc"
