/*
 * Keeps a list model of the stored rules in step with the rules notifier, and a page selection
 * held in the runtime selection store under an id made at construction. m_origin is the rules at
 * construction, used by isChanged and reset; m_shown is the copy the rows show, moved to the new
 * list in rulesChanged with the smallest model signal that fits. Edits write the whole list
 * through the settings notifier, and the rows update when its change comes back.
 */
#include "viewmodel/settings/added_rules_view_model.h"

#include <QPointer>

#include "app/app_state.h"
#include "model/config.h"
#include "common/utils.h"
#include "l10n/app_localizations.h"
#include "state/notifiers.h"

namespace ovra {

AddedRulesViewModel::AddedRulesViewModel(const ViewModelContext &context, QObject *parent)
    : QAbstractListModel(parent)
    , m_context(context)
    , m_origin(context.config.rules)
    , m_key(utils().id())
    , m_shown(m_origin)
{
    connect(&m_context.notifiers.settings.rules, &Observable::changed, this,
            &AddedRulesViewModel::rulesChanged);
    // Only a real difference repaints. Every row gets a SelectedRole change, skipped on an empty
    // list where the last index would be -1.
    connect(&selectionSource(), &Observable::changed, this, [this] {
        const QSet<QString> now = selection();
        if (now == m_shownSelection)
            return;
        m_shownSelection = now;
        if (!m_shown.isEmpty())
            emit dataChanged(index(0), index(int(m_shown.size()) - 1), {SelectedRole});
        emit selectionChanged();
    });
}

Observable &AddedRulesViewModel::selectionSource() const
{
    return m_context.notifiers.runtime.selectedItems(m_key);
}

void AddedRulesViewModel::writeSelection(const QSet<QString> &ids)
{
    m_context.notifiers.runtime.selectedItems(m_key).setValue(ids);
}

int AddedRulesViewModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_shown.size());
}

QVariant AddedRulesViewModel::data(const QModelIndex &index, int role) const
{
    // Rows past m_shown give an invalid value rather than reading out of range.
    if (!index.isValid() || index.row() >= m_shown.size())
        return {};
    const Rule &rule = m_shown.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
    case TextRole:
    case ValueRole:
        return rule.value;
    case SelectedRole:
        return m_shownSelection.contains(rule.id);
    case IdRole:
        return rule.id;
    default:
        return {};
    }
}

QHash<int, QByteArray> AddedRulesViewModel::roleNames() const
{
    return {{TextRole, "text"}, {ValueRole, "value"}, {SelectedRole, "selected"}, {IdRole, "id"}};
}

const QList<Rule> &AddedRulesViewModel::rules() const
{
    return m_context.config.rules;
}

bool AddedRulesViewModel::isChanged() const
{
    // Values only, in order: the same values under different ids count as unchanged.
    const QList<Rule> &now = rules();
    if (now.size() != m_origin.size())
        return true;
    for (qsizetype i = 0; i < now.size(); ++i)
        if (now[i].value != m_origin[i].value)
            return true;
    return false;
}

QSet<QString> AddedRulesViewModel::selection() const
{
    return m_context.notifiers.runtime.selectedItems(m_key).value();
}

void AddedRulesViewModel::toggleSelected(const QString &id)
{
    QSet<QString> next = selection();
    if (next.contains(id))
        next.remove(id);
    else
        next.insert(id);
    writeSelection(next);
}

void AddedRulesViewModel::selectAll()
{
    QSet<QString> all;
    for (const Rule &rule : rules())
        all.insert(rule.id);
    const QSet<QString> now = selection();
    // contains(all) is a superset test: when every rule id is already selected the selection is
    // cleared, and with no rules all is empty, which also clears it.
    writeSelection(now.contains(all) ? QSet<QString>() : all);
}

void AddedRulesViewModel::clearSelection()
{
    writeSelection({});
}

void AddedRulesViewModel::addOrUpdate(const Rule &rule)
{
    m_context.notifiers.settings.rules.update(
        [&rule](const QList<Rule> &rules) { return updateWith(rules, rule); });
}

void AddedRulesViewModel::reorder(int from, int to)
{
    QList<Rule> next = rules();
    if (from < 0 || from >= next.size() || to < 0 || to > next.size())
        return;
    // For [a,b,c,d], from 0 to 3: target 2, takeAt leaves [b,c,d], insert gives [b,c,a,d], so a
    // ends before d. to may equal size to move to the end; from 2 to 2 or 3 gives target 2 and
    // does nothing.
    const int target = from < to ? to - 1 : to;
    if (target == from)
        return;
    next.insert(target, next.takeAt(from));
    m_context.notifiers.settings.rules.setValue(next);
}

QCoro::Task<bool> AddedRulesViewModel::deleteSelected()
{
    const auto &l = appLocalizations;
    QPointer<AddedRulesViewModel> self(this);
    const std::optional<bool> answer =
        co_await m_context.messages.showMessage(l.deleteMultipTip(l.rule()), l.tip());
    // A closed page, a refusal or no answer at all returns false and writes nothing.
    if (!self || answer != true)
        co_return false;
    // The selection as it is now, not as it was when the question opened.
    const QSet<QString> doomed = selection();
    QList<Rule> kept;
    for (const Rule &rule : rules())
        if (!doomed.contains(rule.id))
            kept.append(rule);
    m_context.notifiers.settings.rules.setValue(kept);
    // The deleted ids would otherwise stay in the store and keep the page selecting.
    clearSelection();
    co_return true;
}

QCoro::Task<bool> AddedRulesViewModel::reset()
{
    QPointer<AddedRulesViewModel> self(this);
    const std::optional<bool> answer =
        co_await m_context.messages.showMessage(appLocalizations.resetPageChangesTip());
    if (!self || answer != true)
        co_return false;
    // Writes back the opening list, ids included.
    m_context.notifiers.settings.rules.setValue(m_origin);
    co_return true;
}

bool AddedRulesViewModel::handleBack()
{
    if (isSelecting()) {
        clearSelection();
        return false;
    }
    return true;
}

void AddedRulesViewModel::rulesChanged()
{
    const QList<Rule> &now = rules();
    // Same ids in the same order means only values can differ, so just the edited rows are
    // signalled.
    bool sameRows = now.size() == m_shown.size();
    for (qsizetype i = 0; sameRows && i < now.size(); ++i)
        sameRows = now[i].id == m_shown[i].id;
    if (sameRows) {
        QList<qsizetype> edited;
        for (qsizetype i = 0; i < now.size(); ++i)
            if (now[i].value != m_shown[i].value)
                edited << i;
        m_shown = now;
        for (qsizetype row : edited)
            emit dataChanged(index(int(row)), index(int(row)));
    } else if (now.size() == m_shown.size() + 1 && now.mid(1) == m_shown) {
        beginInsertRows({}, 0, 0);
        m_shown = now;
        endInsertRows();
    } else {
        beginResetModel();
        m_shown = now;
        endResetModel();
    }
    const bool changed = isChanged();
    // m_lastChanged starts false, which matches the opening state since m_origin then equals the
    // rules; the signal fires only on a flip.
    if (changed != m_lastChanged) {
        m_lastChanged = changed;
        emit changedStateChanged();
    }
}

} // namespace ovra
