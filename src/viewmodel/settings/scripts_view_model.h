#pragma once

#include <functional>
#include <optional>

#include <QList>
#include <QObject>

#include <qcoro/qcorotask.h>

#include "model/script.h"
#include "viewmodel/view_model_context.h"

// The scripts page: the stored override scripts, one selected at a time (in the shared
// selection store under a key of the page's own), and what the editor's save and leave steps
// and the delete button do with them.

namespace ovra {

class Observable;

// The text a new script starts with.
QString newScriptText();

class ScriptsViewModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString selectedId READ selectedId NOTIFY selectionChanged)

public:
    explicit ScriptsViewModel(const ViewModelContext &context, QObject *parent = nullptr);

    const QList<Script> &scripts() const;

    QString selectionKey() const { return m_key; }
    // Empty when nothing is selected.
    QString selectedId() const;
    // Selects the script, or clears the selection when it is the selected one.
    void toggleSelected(const QString &id);
    void clearSelection();
    // A back action: clears a selection and keeps the page (false), else the page may close.
    bool handleBack();

    // What the editor opens with: the script of the id (none for a new one), its title and text.
    struct EditorStart
    {
        std::optional<Script> before;
        QString title;
        QString text;
    };
    EditorStart editorStart(const std::optional<QString> &id) const;

    // The name dialog's check: an empty name, or a name another script bears.
    std::optional<QString> validateName(const QString &name,
                                        const std::optional<Script> &before) const;

    // Stores the editor's title and text as the script (a new one when `before` is none). A
    // script without a title asks `askName` for one (none: nothing stored); a name another
    // script bears is reported and nothing is stored. True when stored.
    using AskName = std::function<QCoro::Task<std::optional<QString>>()>;
    QCoro::Task<bool> save(QString title, QString text, std::optional<Script> before,
                           AskName askName);

    // What leaving the editor does: close it, keep it open, or save first (which closes it
    // when the script is stored).
    enum class LeaveAction
    {
        leave,
        stay,
        save,
    };
    // Asks only when the text differs from the starting text; only Cancel discards, a
    // dismissed question keeps the editor open.
    QCoro::Task<LeaveAction> leave(QString text, QString startText);

    // Asks, and on Confirm deletes the script and clears the selection. True when deleted.
    QCoro::Task<bool> deleteScript(QString id);

signals:
    void scriptsChanged();
    void selectionChanged();

private:
    Observable &selectionSource() const;

    ViewModelContext m_context;
    QString m_key;
};

} // namespace ovra
