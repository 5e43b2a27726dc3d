/*
 * Builds the scripts page. A stacked body switches between a scrolling list of selectable rows and
 * an empty state, inside a scaffold whose bar shows Add, or Delete and Edit, depending on the
 * selection. Each scriptsChanged or selectionChanged rebuilds every row from the model. Add and
 * Edit push an EditorPage whose save and pop callbacks hold only a QPointer to this page, so they
 * close plainly or do nothing once the page is gone. Saving asks for a name through an input
 * dialog that the model validates.
 */
#include "ui/settings/scripts_view.h"

#include <QLabel>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "common/async.h"
#include "l10n/app_localizations.h"
#include "ui/editor/editor_page.h"
#include "ui/widgets/localized_page.h"
#include "ui/widgets/filled_button.h"
#include "ui/widgets/input.h"
#include "ui/widgets/list_editor_actions.h"
#include "ui/widgets/list.h"
#include "ui/widgets/null_status.h"
#include "ui/widgets/pop_scope.h"
#include "ui/widgets/scaffold.h"
#include "ui/widgets/scaffold_navigator.h"
#include "ui/widgets/scroll.h"
#include "ui/widgets/theme.h"
#include "viewmodel/settings/scripts_view_model.h"

namespace ovra::ui {
namespace {

// Titles wrap but are capped at this many lines of height.
constexpr int kScriptTitleMaxLines = 3;

QLabel *scriptTitle(const QString &label)
{
    auto *title = new QLabel(label);
    title->setTextFormat(Qt::PlainText);
    title->setWordWrap(true);
    const TextStyle style = theme().bodyLarge();
    style.applyTo(title);
    // Uses the style's line height when one is set, otherwise the font's height.
    const double line = style.lineHeight > 0 ? style.lineHeight : QFontMetricsF(style.font).height();
    // Rounds up so a fractional height is not cut short: 20.5 × 3 = 61.5 becomes 62.
    title->setMaximumHeight(int(std::ceil(line * kScriptTitleMaxLines)));
    return title;
}

} // namespace

ScriptsView::ScriptsView(const ViewModelContext &context, QWidget *parent)
    : QWidget(parent)
    , m_model(new ScriptsViewModel(context, this))
    , m_body(new QStackedWidget)
{
    const auto &l = appLocalizations;
    m_empty = new NullStatus(l.nullTip(l.script()), scriptEmptyIllustration());
    m_list = new QWidget;
    m_listLayout = new QVBoxLayout(m_list);
    m_listLayout->setContentsMargins(0, 16, 0, 16);
    m_listLayout->setSpacing(0);
    // The stretch stays last; rebuild inserts rows in front of it, so they pack at the top.
    m_listLayout->addStretch(1);
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    CommonScrollBar::install(scroll);
    scroll->setWidget(m_list);
    // The order matters: rebuild picks the list as widget(0).
    m_body->addWidget(scroll);
    m_body->addWidget(m_empty);

    // The bar buttons are created without parents and are placed only while shown.
    m_delete = new FilledButton(MaterialIcon::delete_, FilledButton::Style::tonal);
    m_delete->setAccessibleName(material_icons::name(MaterialIcon::delete_));
    m_edit = new FilledButton(&AppLocalizations::edit, FilledButton::Style::filled);
    m_add = new FilledButton(&AppLocalizations::add, FilledButton::Style::tonal);
    connect(m_delete, &QAbstractButton::clicked, this, [this] { confirmDelete(); });
    connect(m_edit, &QAbstractButton::clicked, this,
            [this] { openEditor(m_model->selectedId()); });
    connect(m_add, &QAbstractButton::clicked, this, [this] { openEditor(std::nullopt); });

    CommonScaffold::Props props;
    props.title = l.script();
    props.body = m_body;
    m_scaffold = new CommonScaffold(props);
    // The model's handleBack answers before the page may be popped.
    auto *scope =
        CommonPopScope::withAnswer([this] { return m_model->handleBack(); }, m_scaffold, this);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scope);

    connect(m_model, &ScriptsViewModel::scriptsChanged, this, &ScriptsView::rebuild);
    connect(m_model, &ScriptsViewModel::selectionChanged, this, &ScriptsView::rebuild);
    // Fills the rows and the bar once before any model signal arrives.
    rebuild();
    followLanguageChanges(this, [this] { retranslate(); });
}

ScriptsView::~ScriptsView()
{
    // Only the buttons not in m_shown at this point are deleted here.
    for (FilledButton *button : {m_delete, m_edit, m_add})
        if (!m_shown.contains(button))
            delete button;
}

void ScriptsView::retranslate()
{
    const auto &l = appLocalizations;
    m_scaffold->setTitle(l.script());
    m_delete->setAccessibleName(material_icons::name(MaterialIcon::delete_));
    // A fresh empty state is built so that its tip uses the new language.
    replaceBodyPage(m_body, m_empty,
                    new NullStatus(l.nullTip(l.script()), scriptEmptyIllustration()));
}

bool ScriptsView::showsEmptyState() const
{
    return m_body->currentWidget() == m_empty;
}

void ScriptsView::rebuild()
{
    // The old rows may be the senders of this change: they go after it.
    for (CommonSelectedListItem *row : std::as_const(m_rows)) {
        // Hidden and taken out of the layout now, so the row disappears at once; deleteLater
        // destroys it only after control returns to the event loop.
        row->hide();
        m_listLayout->removeWidget(row);
        row->deleteLater();
    }
    m_rows.clear();
    const QString selected = m_model->selectedId();
    // Insert position that keeps the model's order above the stretch.
    int at = 0;
    for (const Script &script : m_model->scripts()) {
        const QString id = script.id;
        // The same toggle is passed for both of the row's callbacks.
        auto toggle = [this, id] { m_model->toggleSelected(id); };
        auto *row = new CommonSelectedListItem(id == selected, scriptTitle(script.label), toggle,
                                               toggle);
        row->setAccessibleName(script.label);
        m_listLayout->insertWidget(at++, row);
        m_rows << row;
    }
    // With no scripts the empty state is shown; otherwise the scrolling list is.
    m_body->setCurrentWidget(m_rows.isEmpty() ? m_empty : m_body->widget(0));
    refreshActions();
}

void ScriptsView::refreshActions()
{
    // No selection shows only Add; with a selection, Delete and Edit are shown instead.
    const QList<FilledButton *> shown = m_model->selectedId().isEmpty()
                                            ? QList<FilledButton *>{m_add}
                                            : QList<FilledButton *>{m_delete, m_edit};
    showBarActions(m_scaffold, this, m_shown, shown);
}

EditorPage *ScriptsView::openEditor(const std::optional<QString> &id)
{
    Navigator *navigator = Navigator::of(this);
    // Outside a navigator nothing is pushed and null is returned.
    if (!navigator)
        return nullptr;
    const ScriptsViewModel::EditorStart start = m_model->editorStart(id);
    // The editor can outlive this page; its callbacks test this pointer instead of using a
    // dangling this.
    QPointer<ScriptsView> self(this);
    EditorPage::Options options;
    options.title = start.title;
    options.text = start.text;
    options.languages = {Language::javaScript};
    // Copied into the callbacks, so the later save and leave steps compare against the state at
    // opening time.
    const std::optional<Script> before = start.before;
    options.onSave = [self, before](QWidget *page, QString title, QString text) {
        if (self)
            self->saveFromEditor(page, std::move(title), std::move(text), before);
    };
    const QString startText = start.text;
    options.onPop = [self, before, startText](QWidget *page, QString title,
                                              QString text) -> QCoro::Task<bool> {
        // With the scripts page gone there is nobody to store into: just close.
        if (!self)
            co_return true;
        co_return co_await self->leaveEditor(page, std::move(title), std::move(text), startText,
                                             before);
    };
    auto *editor = new EditorPage(std::move(options));
    navigator->push(new PageRoute(editor));
    return editor;
}

QCoro::Task<void> ScriptsView::saveFromEditor(QPointer<QWidget> editor, QString title,
                                              QString text, std::optional<Script> before)
{
    QPointer<ScriptsView> self(this);
    // Yields no name when either the page or the editor is gone, so no dialog opens over a closed
    // editor.
    auto askName = [self, editor, before]() -> QCoro::Task<std::optional<QString>> {
        if (!self || !editor)
            co_return std::nullopt;
        InputDialog::Options options;
        options.title = appLocalizations.save();
        options.hintText = appLocalizations.pleaseEnterScriptName();
        options.validator = [self, before](const QString &name) -> std::optional<QString> {
            // Once the page is gone, every name passes.
            return self ? self->m_model->validateName(name, before) : std::nullopt;
        };
        const DialogResult<QString> name = co_await showInputDialog(editor, options);
        co_return name.optional();
    };
    // This page may be destroyed while the save runs; self and editor are both checked before
    // popping.
    const bool stored = co_await m_model->save(std::move(title), std::move(text), before, askName);
    // The editor closes once the script is stored, provided this page is still shown.
    if (stored && self && editor)
        Navigator::popOf(editor, RouteResult::none());
}

QCoro::Task<bool> ScriptsView::leaveEditor(QPointer<QWidget> editor, QString title, QString text,
                                           QString startText, std::optional<Script> before)
{
    QPointer<ScriptsView> self(this);
    // The page may be destroyed during the wait; with it gone the editor is simply allowed to
    // close.
    const ScriptsViewModel::LeaveAction action = co_await m_model->leave(text, startText);
    if (!self)
        co_return true;
    switch (action) {
    // true lets the editor pop; stay answers false and keeps it open.
    case ScriptsViewModel::LeaveAction::leave:
        co_return true;
    case ScriptsViewModel::LeaveAction::stay:
        co_return false;
    // The save runs detached so that this pop can answer false right away; saveFromEditor pops the
    // editor itself if the script is stored.
    case ScriptsViewModel::LeaveAction::save:
        // The save closes the editor when it stores the script; the editor stays meanwhile.
        runDetached(saveFromEditor(editor, std::move(title), std::move(text), before),
                    QStringLiteral("script save"));
        co_return false;
    }
    // Reached only for a value outside the listed cases; the editor stays.
    co_return false;
}

QCoro::Task<void> ScriptsView::confirmDelete()
{
    const QString id = m_model->selectedId();
    if (id.isEmpty())
        co_return;
    // Disabled while the delete runs, so a second click cannot start another delete of the same
    // id.
    m_delete->setEnabled(false);
    QPointer<ScriptsView> self(this);
    co_await m_model->deleteScript(id);
    // Re-enabled only while this page still exists, because m_delete is reached through this.
    if (self)
        m_delete->setEnabled(true);
}

} // namespace ovra::ui
