#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QSet>

#include <qcoro/qcorotask.h>

#include "model/rule.h"
#include "viewmodel/view_model_context.h"

// The added rules page: the stored rules as a list model, the page's selection (kept in the
// shared selection store under a key of its own), and the add, edit, delete, reset and move
// operations, each written through the rules notifier at once.

namespace ovra {

class Observable;

class AddedRulesViewModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(bool selecting READ isSelecting NOTIFY selectionChanged)
    Q_PROPERTY(bool changed READ isChanged NOTIFY changedStateChanged)

public:
    // The roles match the shared list editor's, so its row painter draws these rows too.
    enum Role
    {
        TextRole = Qt::UserRole + 1,
        ValueRole,
        SelectedRole,
        IdRole,
    };

    explicit AddedRulesViewModel(const ViewModelContext &context, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QList<Rule> &rules() const;
    // The rules as they were when the page opened.
    const QList<Rule> &originRules() const { return m_origin; }
    // Whether the rules differ from those of the opening, value by value in order.
    bool isChanged() const;

    QString selectionKey() const { return m_key; }
    QSet<QString> selection() const;
    bool isSelecting() const { return !selection().isEmpty(); }
    void toggleSelected(const QString &id);
    // Every rule selected; nothing when every rule already was.
    void selectAll();
    void clearSelection();

    // The rule with its id replaced in place, or put first when no rule has its id.
    void addOrUpdate(const Rule &rule);
    // Moves row `from` so that it ends before what was row `to` (counted before the move).
    void reorder(int from, int to);
    // Each asks first; only a confirmation writes. True when written.
    QCoro::Task<bool> deleteSelected();
    QCoro::Task<bool> reset();
    // A back action: clears a selection and keeps the page (false), else the page may close.
    bool handleBack();

signals:
    void selectionChanged();
    void changedStateChanged();

private:
    void rulesChanged();
    // The shared selection store's notifier of the page's key.
    Observable &selectionSource() const;
    void writeSelection(const QSet<QString> &ids);

    ViewModelContext m_context;
    QList<Rule> m_origin;
    QString m_key;
    // What the rows show now (the store's list as last seen).
    QList<Rule> m_shown;
    QSet<QString> m_shownSelection;
    bool m_lastChanged = false;
};

} // namespace ovra
