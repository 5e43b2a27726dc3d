/*
 * Backs the scripts page. The selection lives in the runtime selection store under a key the
 * constructor takes from utils().id(), so each instance has its own entry. The model forwards that
 * entry's changes and the stored scripts' changes as its own signals. The editor flow is:
 * editorStart seeds the editor, validateName checks the name dialog, leave decides on exit and
 * save writes through the scripts notifier. deleteScript asks before deleting. save and
 * deleteScript check a QPointer after awaiting, so a model destroyed meanwhile stores or deletes
 * nothing.
 */
#include "viewmodel/settings/scripts_view_model.h"

#include <QPointer>

#include "app/app_state.h"
#include "model/config.h"
#include "common/async.h"
#include "common/utils.h"
#include "l10n/app_localizations.h"
#include "state/notifiers.h"

namespace ovra {

QString newScriptText()
{
    return QStringLiteral("const main = (config) => {\n  return config;\n}");
}

ScriptsViewModel::ScriptsViewModel(const ViewModelContext &context, QObject *parent)
    : QObject(parent)
    , m_context(context)
    , m_key(utils().id())
{
    // Both connections forward notifier changes as this object's signals; selectionChanged also
    // drives the selectedId property.
    connect(&m_context.notifiers.settings.scripts, &Observable::changed, this,
            &ScriptsViewModel::scriptsChanged);
    connect(&selectionSource(), &Observable::changed, this, &ScriptsViewModel::selectionChanged);
}

Observable &ScriptsViewModel::selectionSource() const
{
    return m_context.notifiers.runtime.selectedItem(m_key);
}

const QList<Script> &ScriptsViewModel::scripts() const
{
    return m_context.config.scripts;
}

QString ScriptsViewModel::selectedId() const
{
    return m_context.notifiers.runtime.selectedItem(m_key).value();
}

void ScriptsViewModel::toggleSelected(const QString &id)
{
    // Toggling the already selected id stores an empty string, which selectedId reports as no
    // selection.
    m_context.notifiers.runtime.selectedItem(m_key).setValue(selectedId() == id ? QString() : id);
}

void ScriptsViewModel::clearSelection()
{
    m_context.notifiers.runtime.selectedItem(m_key).setValue(QString());
}

bool ScriptsViewModel::handleBack()
{
    // Returns true, letting the page close, only when nothing is selected. Otherwise the back
    // press just clears the selection.
    if (selectedId().isEmpty())
        return true;
    clearSelection();
    return false;
}

ScriptsViewModel::EditorStart ScriptsViewModel::editorStart(const std::optional<QString> &id) const
{
    EditorStart start;
    // When getScript yields no script for the id, `before` stays empty, which gives an empty title
    // and the template text.
    start.before = getScript(scripts(), id);
    start.title = start.before ? start.before->label : QString();
    start.text = start.before ? start.before->content : newScriptText();
    return start;
}

std::optional<QString> ScriptsViewModel::validateName(const QString &name,
                                                      const std::optional<Script> &before) const
{
    const auto &l = appLocalizations;
    if (name.isEmpty())
        return l.emptyTip(l.name());
    // Keeping a script's own name is not a clash. Only a new script or a changed name is checked
    // against the stored names with isExits.
    const bool renamed = !before || before->label != name;
    if (renamed && m_context.notifiers.settings.scripts.isExits(name))
        return l.existsTip(l.name());
    return std::nullopt;
}

QCoro::Task<bool> ScriptsViewModel::save(QString title, QString text,
                                         std::optional<Script> before, AskName askName)
{
    // An edited script keeps its other fields and takes only the new title and text; a new script
    // is created from them.
    Script candidate = before ? *before : Script::create(title, text);
    candidate.label = title;
    candidate.content = text;
    QPointer<ScriptsViewModel> self(this);
    // An empty title triggers the name prompt. No askName, a dismissed prompt, an empty answer or
    // a destroyed model all return false without storing.
    if (candidate.label.isEmpty()) {
        std::optional<QString> name;
        // Not a conditional expression: a co_await inside one destroys its temporary twice
        // with this compiler.
        if (askName)
            name = co_await askName();
        if (!self || !name || name->isEmpty())
            co_return false;
        candidate.label = *name;
    }
    // The clash check is repeated because the name may have just come from askName. An existing
    // script may keep its own name.
    const bool renamed = !before || before->label != candidate.label;
    if (renamed && m_context.notifiers.settings.scripts.isExits(candidate.label)) {
        const auto &l = appLocalizations;
        // Told, not awaited: the editor stays open with its text either way.
        runDetached(
            [](Messages &messages, QString text) -> QCoro::Task<> {
                co_await messages.showMessage(std::move(text), appLocalizations.tip());
            }(m_context.messages, l.existsTip(l.name())),
            QStringLiteral("script name taken"));
        co_return false;
    }
    // setScript receives the whole script. When editing, it carries the fields taken from
    // `before`.
    m_context.notifiers.settings.scripts.setScript(candidate);
    co_return true;
}

QCoro::Task<ScriptsViewModel::LeaveAction> ScriptsViewModel::leave(QString text, QString startText)
{
    // Unchanged text leaves without asking.
    if (text == startText)
        co_return LeaveAction::leave;
    const std::optional<bool> answer = co_await m_context.messages.showMessage(
        appLocalizations.saveChanges(), appLocalizations.tip());
    // No answer (dismissed) keeps the editor open. True means save first, and false leaves and
    // discards the changes.
    if (!answer)
        co_return LeaveAction::stay;
    co_return *answer ? LeaveAction::save : LeaveAction::leave;
}

QCoro::Task<bool> ScriptsViewModel::deleteScript(QString id)
{
    const auto &l = appLocalizations;
    QPointer<ScriptsViewModel> self(this);
    const std::optional<bool> answer =
        co_await m_context.messages.showMessage(l.deleteTip(l.script()), l.tip());
    // Deletion happens only on an explicit confirm, and only while the model still exists.
    if (!self || answer != true)
        co_return false;
    m_context.notifiers.settings.scripts.del(id);
    // The selection is cleared whichever script was selected, not only when it was the deleted
    // one.
    clearSelection();
    co_return true;
}

} // namespace ovra
