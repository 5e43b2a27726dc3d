#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include "app/global_state.h"
#include "app/support/app_fakes.h"
#include "fakes/shared_state_fixture.h"
#include "l10n/app_localizations.h"
#include "services/picker.h"
#include "state/notifiers.h"
#include "support/await_task.h"
#include "support/navigator_window.h"
#include "support/test_support.h"
#include "support/ui_test_support.h"
#include "ui/editor/code_editor.h"
#include "ui/editor/editor_find.h"
#include "ui/editor/editor_icon_button.h"
#include "ui/editor/editor_page.h"
#include "ui/editor/find_panel.h"
#include "ui/editor/selection_toolbar.h"
#include "ui/settings/scripts_view.h"
#include "ui/widgets/dialog.h"
#include "ui/widgets/filled_button.h"
#include "ui/widgets/input.h"
#include "ui/widgets/list.h"
#include "ui/widgets/popup.h"
#include "ui/widgets/snack_bar.h"
#include "ui/widgets/theme.h"
#include "viewmodel/settings/scripts_view_model.h"
#include "viewmodel/view_model_context.h"

using namespace ovra;
using ovra::test::awaitTask;
using namespace ovra::ui;

namespace {

// A loopback HTTP server answering one path with a status and a body, optionally only when
// told to (a fetch that is still running).
class EditorTextServer : public QObject
{
public:
    QByteArray body;
    int status = 200;
    bool hold = false;
    QList<QPointer<QTcpSocket>> held;

    EditorTextServer()
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    if (!socket->readAll().contains("\r\n\r\n"))
                        return;
                    if (hold)
                        held << socket;
                    else
                        answer(socket);
                });
            }
        });
    }

    QString url(const QString &path = QStringLiteral("/script.js")) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path);
    }

    void release()
    {
        for (const QPointer<QTcpSocket> &socket : std::as_const(held))
            if (socket)
                answer(socket);
        held.clear();
    }

private:
    void answer(QTcpSocket *socket)
    {
        QByteArray reply = "HTTP/1.1 " + QByteArray::number(status) +
                           (status == 200 ? " OK" : " Not Found") +
                           "\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: " +
                           QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
        socket->write(reply);
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
};

struct EditorWindow : test::NavigatorWindow, test::SharedStateFixture
{
    EditorWindow()
        : NavigatorWindow(QSize(1000, 700))
    {
        (void)QTest::qWaitForWindowExposed(&nav);
    }

    EditorPage *topEditor() const
    {
        QWidget *top = nav.topRoute() ? nav.topRoute()->widget() : nullptr;
        if (auto *page = qobject_cast<EditorPage *>(top))
            return page;
        return top ? top->findChild<EditorPage *>() : nullptr;
    }

    EditorPage *openEditor(QString title, QString text)
    {
        EditorPage::Options options;
        options.title = std::move(title);
        options.text = std::move(text);
        options.languages = {Language::javaScript};
        options.onPop = [this](QWidget *, QString, QString) -> QCoro::Task<bool> {
            ++leaveAsks;
            co_return leaveAnswer;
        };
        options.onSave = [this](QWidget *, QString title, QString text) {
            saved << QStringList{title, text};
        };
        auto *page = new EditorPage(std::move(options));
        nav.push(new PageRoute(page));
        return page;
    }

    int leaveAsks = 0;
    bool leaveAnswer = true;
    QList<QStringList> saved;
};

PopupMenuItemData itemLabelled(const QList<PopupMenuItemData> &items, const QString &label)
{
    for (const PopupMenuItemData &item : items)
        if (item.label.text() == label)
            return item;
    return {};
}

// Runs the URL import and answers its dialog with `url`.
void importUrl(EditorWindow &w, EditorPage *page, const QString &url)
{
    page->importFromUrl();
    QTRY_VERIFY(w.topDialog<InputDialog>());
    auto *dialog = w.topDialog<InputDialog>();
    QCOMPARE(dialog->title(), appLocalizations.import_());
    dialog->field()->setText(url);
    QTest::mouseClick(dialog->submitButton(), Qt::LeftButton);
    QTRY_VERIFY(!w.topDialog<InputDialog>());
}

// A new editor page with its find field open and holding a query.
FindQueryField *openFindWithQuery(EditorWindow &w)
{
    EditorPage *page = w.openEditor(QString(), QStringLiteral("abc"));
    page->openSearch();
    page->findPanel()->queryField()->setText(QStringLiteral("ab"));
    return page->findPanel()->queryField();
}

} // namespace

class TstEditorPage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { AppLocalizations::load(l10n::Locale{"en", std::nullopt, std::nullopt}); }
    void init() { m_scale.emplace(0.05); }
    void cleanup() { m_scale.reset(); }

    // The save button follows the name and the text; the name stops at 20 characters; undo and
    // redo in the menu follow the history.
    void saveButtonAndMenu()
    {
        EditorWindow w;
        EditorPage *page = w.openEditor(QString(), newScriptText());
        QVERIFY(!page->saveButton()->isEnabled());
        QCOMPARE(page->titleField()->placeholderText(), appLocalizations.unnamed());
        QVERIFY(!itemLabelled(page->menuItems(), appLocalizations.undo()).onPressed);
        QVERIFY(!itemLabelled(page->menuItems(), appLocalizations.redo()).onPressed);

        QTest::keyClicks(page->titleField(), "a");
        QVERIFY(page->saveButton()->isEnabled());
        QTest::keyClick(page->titleField(), Qt::Key_Backspace);
        QVERIFY(!page->saveButton()->isEnabled());

        page->editor()->setFocus();
        QTest::keyClicks(page->editor(), "x");
        QVERIFY(page->saveButton()->isEnabled());
        QVERIFY(itemLabelled(page->menuItems(), appLocalizations.undo()).onPressed);
        QTest::keyClick(page->editor(), Qt::Key_Backspace);
        QVERIFY(!page->saveButton()->isEnabled());

        QTest::keyClicks(page->titleField(), QString(21, u'n'));
        QCOMPARE(page->titleField()->text(), QString(20, u'n'));
        QTest::mouseClick(page->saveButton(), Qt::LeftButton);
        QCOMPARE(w.saved, (QList<QStringList>{{QString(20, u'n'), newScriptText()}}));

        // Leaving asks the opener; a "no" keeps the page.
        w.leaveAnswer = false;
        w.nav.maybePop();
        QTRY_COMPARE(w.leaveAsks, 1);
        QCOMPARE(w.topEditor(), page);
        w.leaveAnswer = true;
        w.nav.maybePop();
        QTRY_COMPARE(w.nav.routes().size(), 1);
    }

    // A URL's text replaces the whole text as one undoable step, non-ASCII intact; a 404 leaves
    // the text alone; capitals in the scheme are refused by the dialog.
    void importFromUrl()
    {
        EditorWindow w;
        EditorPage *page = w.openEditor(QStringLiteral("s"), QStringLiteral("before"));
        EditorTextServer server;
        server.body = QStringLiteral("// Schlüssel 配置 ✓\nconst main = (c) => c;").toUtf8();
        importUrl(w, page, server.url());
        QTRY_COMPARE(page->text(), QString::fromUtf8(server.body));
        QVERIFY(page->saveButton()->isEnabled());
        page->editor()->undo();
        QCOMPARE(page->text(), QStringLiteral("before"));

        server.status = 404;
        server.body = "missing";
        importUrl(w, page, server.url());
        QTest::qWait(200);
        QCOMPARE(page->text(), QStringLiteral("before"));

        page->importFromUrl();
        QTRY_VERIFY(w.topDialog<InputDialog>());
        auto *dialog = w.topDialog<InputDialog>();
        dialog->field()->editor()->setFocus();
        QTest::keyClicks(dialog->field()->editor(), QStringLiteral("HTTP://a.example"));
        QTest::mouseClick(dialog->submitButton(), Qt::LeftButton);
        QCOMPARE(dialog->field()->errorText(), appLocalizations.urlTip(appLocalizations.value()));
        QVERIFY(w.topDialog<InputDialog>());
    }

    // A fetch that ends after the page closed changes nothing and does not crash.
    void importAfterThePageClosed()
    {
        EditorWindow w;
        EditorPage *page = w.openEditor(QStringLiteral("s"), QStringLiteral("before"));
        EditorTextServer server;
        server.hold = true;
        server.body = "late";
        importUrl(w, page, server.url());
        QTRY_COMPARE(server.held.size(), 1);
        QPointer<EditorPage> gone(page);
        w.nav.maybePop();
        QTRY_VERIFY(!gone);
        server.release();
        QTest::qWait(200);
        QCOMPARE(w.nav.routes().size(), 1);
    }

    // A file of UTF-8 text replaces the text (one undo brings the old one back); other bytes
    // and files over the cap are refused with a message.
    void importFromFile()
    {
        EditorWindow w;
        EditorPage *page = w.openEditor(QStringLiteral("s"), QStringLiteral("before"));
        QTemporaryDir dir;
        const QString good = dir.filePath("good.js");
        const QString bad = dir.filePath("bad.js");
        {
            QFile file(good);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(QStringLiteral("// ключ 值\n").toUtf8());
        }
        {
            QFile file(bad);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(QByteArray("ok \xff\xfe no", 9));
        }
        QString chosen = good;
        picker().setDialog([&chosen](QString) -> QCoro::Task<std::optional<QString>> {
            const QString path = chosen; // a copy: co_return would move from the capture
            co_return path;
        });
        awaitTask(page->importFromFile());
        QCOMPARE(page->text(), QStringLiteral("// ключ 值\n"));
        page->editor()->undo();
        QCOMPARE(page->text(), QStringLiteral("before"));

        chosen = bad;
        awaitTask(page->importFromFile());
        QCOMPARE(page->text(), QStringLiteral("before"));
        QVERIFY(SnackBar::current(page));
        QCOMPARE(SnackBar::current(page)->message(), QStringLiteral("The file is not UTF-8 text."));

        // The cap is checked before the file is read.
        QString refusal;
        try {
            const std::optional<PickedFile> read = awaitTask(picker().pickerFile(4));
            refusal = read ? QStringLiteral("read %1 bytes").arg(read->bytes.size())
                           : QStringLiteral("nothing chosen");
        } catch (const std::exception &error) {
            refusal = QString::fromStdString(error.what());
        }
        QCOMPARE(refusal, QStringLiteral("bad.js is larger than 0 MB"));

        // A file that cannot be read is named in the refusal.
        chosen = dir.filePath("missing.js");
        awaitTask(page->importFromFile());
        QCOMPARE(page->text(), QStringLiteral("before"));
        QTRY_VERIFY(SnackBar::current(page));
        QVERIFY2(SnackBar::current(page)->message().startsWith("Cannot read missing.js: "),
                 qPrintable(SnackBar::current(page)->message()));
        picker().setDialog({});
    }

    // The counter reads "2/3" on the second of three matches and "none" without a result; the
    // arrows follow; the case and expression toggles change the matches.
    void findCounter()
    {
        EditorWindow w;
        EditorPage *page = w.openEditor(QString(), QStringLiteral("Abc abc ABC x1 x22"));
        QVERIFY(!page->findPanel()->isVisible());
        page->openSearch();
        FindPanel *panel = page->findPanel();
        QTRY_VERIFY(panel->isVisible());
        QCOMPARE(panel->height(), 60);
        QCOMPARE(panel->counter()->text(), appLocalizations.none());
        QVERIFY(!panel->nextButton()->isEnabled());

        QTest::keyClicks(panel->queryField(), "abc");
        QCOMPARE(page->findState()->matches().size(), 3);
        QCOMPARE(panel->counter()->text(), QStringLiteral("1/3"));
        QTest::keyClick(panel->queryField(), Qt::Key_Return);
        QCOMPARE(panel->counter()->text(), QStringLiteral("2/3"));
        QVERIFY(panel->queryField()->hasFocus());
        QVERIFY(panel->previousButton()->isEnabled());
        QTest::mouseClick(panel->caseToggle(), Qt::LeftButton);
        QCOMPARE(panel->counter()->text(), QStringLiteral("1/1"));
        QTest::mouseClick(panel->caseToggle(), Qt::LeftButton);
        panel->queryField()->setText(QStringLiteral("x\\d+"));
        QCOMPARE(panel->counter()->text(), appLocalizations.none());
        QVERIFY(!panel->nextButton()->isEnabled());
        QTest::mouseClick(panel->regexToggle(), Qt::LeftButton);
        QCOMPARE(page->findState()->matches().size(), 2);
        // An expression that does not compile, or matches only empty text, finds nothing.
        panel->queryField()->setText(QStringLiteral("("));
        QCOMPARE(panel->counter()->text(), appLocalizations.none());
        panel->queryField()->setText(QStringLiteral("y*"));
        QCOMPARE(panel->counter()->text(), appLocalizations.none());

        page->resize(500, 700);
        QTRY_COMPARE(panel->height(), 112);
        QTest::mouseClick(panel->closeButton(), Qt::LeftButton);
        QTRY_VERIFY(!panel->isVisible());
        QCOMPARE(panel->panelHeight(), 0);
    }

    // A kept page's find field follows a live switch of the theme: its text and outline are
    // those of a field built in the new theme, focused or not.
    void findFieldFollowsTheTheme()
    {
        test::applyUiTheme(test::UiTheme::light);
        auto restore = qScopeGuard([] { test::applyUiTheme(test::UiTheme::light); });
        EditorWindow w;
        w.nav.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w.nav));
        // What a field shows: its text colour, its picture without the focus and its outline
        // (two pixels deep) with it.
        struct Look
        {
            QColor text;
            QImage unfocused;
            bool focused = false;
            QColor focusedOutline;
        };
        const auto lookOf = [](FindQueryField *field) {
            Look look;
            look.text = field->palette().color(QPalette::Text);
            field->setFocus();
            look.focused = field->hasFocus();
            const QImage focused = test::renderWidget(field);
            look.focusedOutline = focused.pixelColor(1, field->height() / 2);
            field->clearFocus();
            look.unfocused = test::renderWidget(field);
            return look;
        };
        FindQueryField *kept = openFindWithQuery(w);
        QTRY_VERIFY(kept->isVisible());
        const QColor lightText = kept->palette().color(QPalette::Text);

        test::applyUiTheme(test::UiTheme::dark);
        const Look followed = lookOf(kept);
        FindQueryField *fresh = openFindWithQuery(w);
        QTRY_VERIFY(fresh->isVisible());
        QCOMPARE(fresh->size(), kept->size());
        const Look built = lookOf(fresh);
        QVERIFY(followed.focused && built.focused);
        QVERIFY(built.text != lightText);
        QCOMPARE(followed.text, built.text);
        QCOMPARE(followed.unfocused.pixelColor(0, kept->height() / 2),
                 built.unfocused.pixelColor(0, fresh->height() / 2));
        QCOMPARE(followed.unfocused, built.unfocused);
        QCOMPARE(followed.focusedOutline, built.focusedOutline);
    }

    // The right-click toolbar: Paste alone without a selection; Copy, Paste and Cut with all
    // text selected; Select all while only part is selected.
    void rightClickToolbar()
    {
        EditorWindow w;
        EditorPage *page = w.openEditor(QString(), QStringLiteral("one two"));
        const auto &l = appLocalizations;
        page->showSelectionToolbar(QPoint(40, 20));
        QVERIFY(page->selectionToolbar());
        QCOMPARE(page->selectionToolbar()->entries(), QStringList{l.paste()});
        page->editor()->selectAll(true);
        page->showSelectionToolbar(QPoint(40, 20));
        QCOMPARE(page->selectionToolbar()->entries(), (QStringList{l.copy(), l.paste(), l.cut()}));
        page->editor()->setSelection(0, 0, 0, 3);
        page->showSelectionToolbar(QPoint(40, 20));
        QCOMPARE(page->selectionToolbar()->entries(),
                 (QStringList{l.copy(), l.paste(), l.cut(), l.selectAll()}));
        QPointer<SelectionToolbar> toolbar = page->selectionToolbar();
        QVERIFY(toolbar->press(l.selectAll()));
        QTRY_VERIFY(!toolbar);
        QVERIFY(page->editor()->isAllSelected());
    }

    // The scripts page with the editor: add and save under a name, the name dialog, a taken
    // name, leaving with and without changes, deleting.
    void scriptsWithTheEditor()
    {
        EditorWindow w;
        w.store.config.scripts = {Script{"s1", "Work", "const main = (c) => c;"}};
        auto *scripts = new ScriptsView(w.shared.context());
        w.nav.push(new PageRoute(scripts));
        QCOMPARE(scripts->rows().size(), 1);
        QCOMPARE(scripts->visibleActions(), QList<FilledButton *>{scripts->addButton()});

        // Add, then leave without typing: nothing asked, nothing stored.
        QTest::mouseClick(scripts->addButton(), Qt::LeftButton);
        QTRY_VERIFY(w.topEditor());
        EditorPage *editor = w.topEditor();
        QVERIFY(!editor->saveButton()->isEnabled());
        w.nav.maybePop();
        QTRY_VERIFY(!w.topEditor());
        QCOMPARE(w.appUi.messages.size(), 0);
        QCOMPARE(w.store.config.scripts.size(), 1);

        // Add, type, save without a title: the name dialog; empty shows the error; dismissed,
        // nothing stored and the editor stays.
        QTest::mouseClick(scripts->addButton(), Qt::LeftButton);
        QTRY_VERIFY(w.topEditor());
        editor = w.topEditor();
        editor->editor()->replaceAllText(QStringLiteral("const main = (c) => { return c; }"));
        QTest::mouseClick(editor->saveButton(), Qt::LeftButton);
        QTRY_VERIFY(w.topDialog<InputDialog>());
        auto *name = w.topDialog<InputDialog>();
        QCOMPARE(name->title(), appLocalizations.save());
        name->field()->editor()->setFocus();
        QTest::keyClicks(name->field()->editor(), "a");
        QTest::keyClick(name->field()->editor(), Qt::Key_Backspace);
        QCOMPARE(name->field()->errorText(), appLocalizations.emptyTip(appLocalizations.name()));
        QTest::keyClick(w.nav.topRoute()->widget(), Qt::Key_Escape);
        QTRY_VERIFY(!w.topDialog<InputDialog>());
        QCOMPARE(w.topEditor(), editor);
        QCOMPARE(w.store.config.scripts.size(), 1);

        // A taken name: the message, nothing stored.
        QTest::mouseClick(editor->saveButton(), Qt::LeftButton);
        QTRY_VERIFY(w.topDialog<InputDialog>());
        w.topDialog<InputDialog>()->field()->setText(QStringLiteral("Work"));
        QTest::mouseClick(w.topDialog<InputDialog>()->submitButton(), Qt::LeftButton);
        QVERIFY(w.topDialog<InputDialog>()); // refused by the dialog's own check
        w.topDialog<InputDialog>()->field()->setText(QStringLiteral("Second"));
        QTest::mouseClick(w.topDialog<InputDialog>()->submitButton(), Qt::LeftButton);
        QTRY_VERIFY(!w.topEditor());
        QCOMPARE(w.store.config.scripts.size(), 2);
        QCOMPARE(w.store.config.scripts[1].label, QStringLiteral("Second"));
        QTRY_COMPARE(scripts->rows().size(), 2);

        // Edit Second: a changed text and leave; dismissed stays, Cancel leaves unsaved,
        // Confirm stores and closes.
        scripts->model()->toggleSelected(w.store.config.scripts[1].id);
        QTRY_COMPARE(scripts->visibleActions(),
                     (QList<FilledButton *>{scripts->deleteButton(), scripts->editButton()}));
        QTest::mouseClick(scripts->editButton(), Qt::LeftButton);
        QTRY_VERIFY(w.topEditor());
        editor = w.topEditor();
        QCOMPARE(editor->title(), QStringLiteral("Second"));
        editor->editor()->replaceAllText(QStringLiteral("changed"));
        w.appUi.answer = std::nullopt;
        w.nav.maybePop();
        QTRY_COMPARE(w.appUi.messages.size(), 1);
        QCOMPARE(w.appUi.messages[0].text, appLocalizations.saveChanges());
        QTest::qWait(50);
        QCOMPARE(w.topEditor(), editor);
        w.appUi.answer = true;
        w.nav.maybePop();
        QTRY_VERIFY(!w.topEditor());
        QCOMPARE(w.store.config.scripts[1].content, QStringLiteral("changed"));

        // Only the title changed: no question, the old title stays.
        QTest::mouseClick(scripts->editButton(), Qt::LeftButton);
        QTRY_VERIFY(w.topEditor());
        editor = w.topEditor();
        editor->titleField()->setText(QStringLiteral("Renamed"));
        const int asked = w.appUi.messages.size();
        w.nav.maybePop();
        QTRY_VERIFY(!w.topEditor());
        QCOMPARE(w.appUi.messages.size(), asked);
        QCOMPARE(w.store.config.scripts[1].label, QStringLiteral("Second"));

        // Delete the selected one: the selection goes and Add is back.
        w.appUi.answer = true;
        QTest::mouseClick(scripts->deleteButton(), Qt::LeftButton);
        QTRY_COMPARE(w.store.config.scripts.size(), 1);
        QTRY_COMPARE(scripts->visibleActions(), QList<FilledButton *>{scripts->addButton()});

        // Back with a selection clears it first.
        scripts->model()->toggleSelected("s1");
        w.nav.maybePop();
        QTRY_VERIFY(scripts->model()->selectedId().isEmpty());
        QCOMPARE(w.nav.routes().size(), 2);
    }

private:
    std::optional<test::ScopedTimeScale> m_scale;
};

QTEST_MAIN(TstEditorPage)
#include "tst_editor_page.moc"
