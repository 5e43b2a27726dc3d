/*
 * Assembles the editor page: an app bar with an editable title, a save button and a popup menu,
 * over a body with the find panel above the CodeEditor. A pop scope around it asks handlePop
 * before the page may be left. The view model gets the title and whether the text differs from the
 * text the page opened with, and its canSaveChanged signal enables the save button. The menu
 * offers search, undo, redo and importing from a URL or a file, and each import replaces the whole
 * text as one undo step. A right click rebuilds the selection toolbar at that point.
 */
#include "ui/editor/editor_page.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QShortcut>
#include <QVBoxLayout>

#include <qcoro/qcorosignal.h>

#include "l10n/app_localizations.h"
#include "services/picker.h"
#include "ui/editor/code_editor.h"
#include "ui/editor/editor_find.h"
#include "ui/editor/editor_icon_button.h"
#include "ui/editor/find_panel.h"
#include "ui/editor/selection_toolbar.h"
#include "ui/widgets/input.h"
#include "ui/widgets/pop_scope.h"
#include "ui/widgets/popup.h"
#include "ui/widgets/scaffold.h"
#include "ui/widgets/snack_bar.h"
#include "ui/widgets/theme.h"
#include "viewmodel/editor/editor_view_model.h"

namespace ovra::ui {
namespace {

// The narrow layout of the find panel, as the mobile view mode counts it.
constexpr int kEditorNarrowWidth = 600;

// The system's open-file dialog, shown without a nested event loop.
QCoro::Task<std::optional<QString>> chooseFileWithDialog(QString startDir)
{
    // A folder that is not there would be offered as a file name to open.
    if (!QDir(startDir).exists())
        startDir = QDir::homePath();
    // The QPointer tracks the dialog: if it is deleted while the coroutine waits for finished, the
    // check below sees null and returns nothing.
    QPointer<QFileDialog> dialog = new QFileDialog(QApplication::activeWindow(), QString(),
                                                   startDir);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->open();
    // Awaiting finished keeps the normal event loop running instead of exec()'s nested loop. The
    // result is the dialog's done code.
    const int result = co_await qCoro(dialog.data(), &QDialog::finished);
    if (!dialog)
        co_return std::nullopt;
    const QStringList files = dialog->selectedFiles();
    // The selected files are read before the dialog is scheduled for deletion.
    dialog->deleteLater();
    if (result != QDialog::Accepted || files.isEmpty())
        co_return std::nullopt;
    co_return files.first();
}

QIcon menuIcon(MaterialIcon icon)
{
    return material_icons::icon(icon, theme().colors().onSurface, 24);
}

} // namespace

// The editor and find panel are created without a parent and are placed in the body layout below.
// m_givenLength holds the opening text's UTF-8 byte length, the form textDiffers expects.
EditorPage::EditorPage(Options options, QWidget *parent)
    : QWidget(parent)
    , m_options(std::move(options))
    , m_givenLength(m_options.text.toUtf8().size())
    , m_model(new EditorViewModel(m_options.title, m_options.text, this))
    , m_editor(new CodeEditor(m_options.languages))
    , m_find(new EditorFind(m_editor, this))
    , m_findPanel(new FindPanel(m_find))
    , m_title(new QLineEdit)
{
    // Loaded as the base text, so it cannot be undone and the page starts unmodified.
    m_editor->setInitialText(m_options.text);

    m_title->setObjectName(QStringLiteral("editorTitle"));
    m_title->setFrame(false);
    m_title->setMaxLength(EditorViewModel::kTitleMaxLength);
    m_title->setPlaceholderText(appLocalizations.unnamed());
    m_title->setAccessibleName(appLocalizations.name());
    m_title->setText(m_options.title);
    const TextStyle titleStyle = theme().titleLarge();
    m_title->setFont(titleStyle.font);
    m_title->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; }"));
    connect(m_title, &QLineEdit::textChanged, m_model, &EditorViewModel::setTitle);

    m_save = new EditorIconButton(MaterialIcon::save, 24, 12);
    m_save->setAccessibleName(appLocalizations.save());
    m_save->setToolTip(appLocalizations.save());
    // Set once now, then kept in step by canSaveChanged.
    m_save->setEnabled(m_model->canSave());
    connect(m_model, &EditorViewModel::canSaveChanged, m_save,
            [this] { m_save->setEnabled(m_model->canSave()); });
    // onSave is optional; without it the button does nothing. When set, it gets the page and the
    // current title and text.
    connect(m_save, &QAbstractButton::clicked, this, [this] {
        if (m_options.onSave)
            m_options.onSave(this, title(), text());
    });

    // The first callback builds the anchor button, which opens the popup at 20 below its origin
    // when clicked. The second builds the menu through menuItems, which reads the undo and redo
    // state at the moment it runs.
    m_menu = new CommonPopupBox(
        [](CommonPopupBox::Open open) -> QWidget * {
            auto *button = new EditorIconButton(MaterialIcon::moreVert, 24, 12);
            connect(button, &QAbstractButton::clicked, button, [open] { open(QPointF(0, 20)); });
            return button;
        },
        [this]() -> QWidget * { return new CommonPopupMenu(menuItems()); });

    auto *bar = new CommonAppBar;
    bar->setTitleWidget(m_title);
    bar->setActions(genActions({m_save, m_menu}));

    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_findPanel);
    column->addWidget(m_editor, 1);

    CommonScaffold::Props props;
    props.appBar = bar;
    props.body = body;
    m_scaffold = new CommonScaffold(props);
    // The scope asks handlePop before the page may be left.
    auto *scope = new CommonPopScope([this] { return handlePop(); }, m_scaffold, this);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scope);

    connect(m_editor, &QsciScintilla::textChanged, this, &EditorPage::textChanged);
    connect(m_editor, &QWidget::customContextMenuRequested, this,
            &EditorPage::showSelectionToolbar);
    // The standard Find key sequence opens the same search as the menu entry.
    auto *find = new QShortcut(QKeySequence::Find, this);
    connect(find, &QShortcut::activated, this, &EditorPage::openSearch);
    setFocusProxy(m_editor);
}

EditorPage::~EditorPage()
{
    delete m_toolbar;
}

SelectionToolbar *EditorPage::selectionToolbar() const
{
    return m_toolbar;
}

QString EditorPage::title() const
{
    return m_title->text();
}

QString EditorPage::text() const
{
    return m_editor->text();
}

// Compares against the text the page opened with, not the last save, and uses the stored byte
// length for the quick mismatch check.
void EditorPage::textChanged()
{
    m_model->setTextDiffers(m_editor->textDiffers(m_options.text, m_givenLength));
}

QList<PopupMenuItemData> EditorPage::menuItems()
{
    const auto &l = appLocalizations;
    // The actions hold a QPointer, so an entry triggered after the page is gone does nothing.
    QPointer<EditorPage> self(this);
    QList<PopupMenuItemData> items;
    items.append({l.search(), [self] {
                      if (self)
                          self->openSearch();
                  },
                  menuIcon(MaterialIcon::search), {}});
    // Stays empty when there is nothing to undo, which leaves the item without an action; redo
    // below follows the same rule.
    std::function<void()> undo;
    if (m_editor->isUndoAvailable())
        undo = [self] {
            if (self)
                self->m_editor->undo();
        };
    items.append({l.undo(), undo, menuIcon(MaterialIcon::undo), {}});
    std::function<void()> redo;
    if (m_editor->isRedoAvailable())
        redo = [self] {
            if (self)
                self->m_editor->redo();
        };
    items.append({l.redo(), redo, menuIcon(MaterialIcon::redo), {}});
    QList<PopupMenuItemData> fetch{
        {l.importUrl(), [self] {
             if (self)
                 self->importFromUrl();
         },
         std::nullopt, {}},
        {l.importFile(), [self] {
             if (self)
                 self->importFromFile();
         },
         std::nullopt, {}},
    };
    // This entry has no action of its own; its two sub-items import from a URL or from a file.
    items.append({l.externalFetch(), {}, menuIcon(MaterialIcon::download), fetch});
    return items;
}

// Focusing the query field and selecting its text lets the next keystrokes replace the previous
// query.
void EditorPage::openSearch()
{
    m_find->setFindMode(true);
    m_findPanel->queryField()->setFocus(Qt::ShortcutFocusReason);
    m_findPanel->queryField()->selectAll();
}

// m_importing blocks a second import while the input dialog is open. It is cleared on cancel and
// again before the fetch, so another import can start while the fetch runs. If the page is
// destroyed while waiting, self is null and nothing more is touched.
QCoro::Task<void> EditorPage::importFromUrl()
{
    if (m_importing)
        co_return;
    m_importing = true;
    QPointer<EditorPage> self(this);
    InputDialog::Options options;
    options.title = appLocalizations.import_();
    options.labelText = appLocalizations.url();
    options.validator = EditorViewModel::validateImportUrl;
    const DialogResult<QString> url = co_await showInputDialog(this, options);
    if (!self)
        co_return;
    if (!url.hasValue()) {
        m_importing = false;
        co_return;
    }
    // The page stays usable while the fetch runs.
    m_importing = false;
    const std::optional<QString> fetched = co_await EditorViewModel::fetchUrlText(url.value());
    if (!self || !fetched)
        co_return;
    // The fetched text replaces everything as one undo step; a failed fetch (nullopt) leaves the
    // text as it was.
    m_editor->replaceAllText(*fetched);
}

QCoro::Task<void> EditorPage::importFromFile()
{
    if (m_importing)
        co_return;
    m_importing = true;
    QPointer<EditorPage> self(this);
    // The shared picker gets the system dialog only when none has been set on it yet.
    Picker &files = picker();
    if (!files.hasDialog())
        files.setDialog(chooseFileWithDialog);
    std::optional<PickedFile> picked;
    QString refused;
    // A refused pick arrives as an exception, and the view model turns it into the message shown
    // in a snack bar.
    try {
        picked = co_await files.pickerFile(EditorViewModel::fileImportMaxBytes());
    } catch (const std::exception &) {
        refused = EditorViewModel::pickRefusal(std::current_exception());
    }
    if (!self)
        co_return;
    m_importing = false;
    if (!refused.isEmpty()) {
        SnackBar::show(this, refused);
        co_return;
    }
    if (!picked)
        co_return;
    // Index 0 holds the decoded text and index 1 an error message. Both alternatives are QString,
    // so the index, not the type, tells them apart.
    const std::variant<QString, QString> decoded = EditorViewModel::decodeFileText(picked->bytes);
    if (decoded.index() == 1) {
        SnackBar::show(this, std::get<1>(decoded));
        co_return;
    }
    m_editor->replaceAllText(std::get<0>(decoded));
}

// Only one toolbar exists at a time: the old one is deleted, and the new one is placed at the
// click point mapped from editor to page coordinates.
void EditorPage::showSelectionToolbar(QPoint editorPoint)
{
    delete m_toolbar;
    m_toolbar = new SelectionToolbar(m_editor, this, m_editor->mapTo(this, editorPoint));
}

// Without onPop, the page may always be left; otherwise the callback's answer decides, given the
// current title and text.
QCoro::Task<bool> EditorPage::handlePop()
{
    if (!m_options.onPop)
        co_return true;
    co_return co_await m_options.onPop(this, title(), text());
}

void EditorPage::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The menu and the toolbar read their texts when they open; these are shown all along.
    if (event->type() == QEvent::LanguageChange) {
        m_title->setPlaceholderText(appLocalizations.unnamed());
        m_title->setAccessibleName(appLocalizations.name());
        m_save->setAccessibleName(appLocalizations.save());
        m_save->setToolTip(appLocalizations.save());
    }
}

// The find panel is narrow at 600 px or less. It is set before the base handler so that the panel
// switches layout in the same resize.
void EditorPage::resizeEvent(QResizeEvent *event)
{
    m_findPanel->setNarrow(width() <= kEditorNarrowWidth);
    QWidget::resizeEvent(event);
}

} // namespace ovra::ui
