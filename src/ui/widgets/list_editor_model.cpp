/*
 * Holds the editor's rows as Row values, each stamped by makeRow with an id from the increasing
 * counter m_nextId, plus m_origin, a snapshot taken at construction that reset and isChanged use.
 * Selection is a set of ids, not row numbers, so it stays with its rows when they move. Every
 * mutating method reads isChanged before touching rows and calls afterChange afterward, which
 * emits changedStateChanged only when that answer flips. Changes in row count go through Qt's
 * begin/end insert, move or reset calls; edits in place go through dataChanged.
 */
#include "ui/widgets/list_editor_model.h"

#include "l10n/app_localizations.h"

namespace ovra::ui {

ListEditorModel::ListEditorModel(const QStringList &items, QObject *parent)
    : QAbstractListModel(parent)
    , m_kind(Kind::list)
{
    m_rows.reserve(items.size());
    for (const QString &item : items)
        m_rows.push_back(makeRow(item, item));
    // The snapshot keeps the same ids as the rows, so map rows compare equal by id until they are
    // replaced.
    m_origin = m_rows;
}

ListEditorModel::ListEditorModel(const QList<Entry> &entries, QObject *parent)
    : QAbstractListModel(parent)
    , m_kind(Kind::map)
{
    m_rows.reserve(entries.size());
    for (const Entry &entry : entries)
        m_rows.push_back(makeRow(entry.first, entry.second));
    m_origin = m_rows;
}

ListEditorModel::Row ListEditorModel::makeRow(QString key, QString value)
{
    // The counter only grows, so ids are never reused within a model, and rows made after
    // construction never share an id with m_origin.
    return Row{m_nextId++, std::move(key), std::move(value)};
}

int ListEditorModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant ListEditorModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_rows.size())
        return {};
    const Row &row = m_rows[index.row()];
    switch (role) {
    case Qt::DisplayRole:
    case KeyRole:
        return row.key;
    case ValueRole:
        return row.value;
    case SelectedRole:
        return m_selected.contains(row.id);
    case RowIdRole:
        return row.id;
    case Qt::AccessibleTextRole:
        // Map rows are announced as "key: value"; list rows are announced by their text alone.
        return m_kind == Kind::map ? row.key + QStringLiteral(": ") + row.value : row.key;
    default:
        return {};
    }
}

QHash<int, QByteArray> ListEditorModel::roleNames() const
{
    return {{Qt::DisplayRole, "display"},
            {KeyRole, "key"},
            {ValueRole, "value"},
            {SelectedRole, "selected"},
            {RowIdRole, "rowId"}};
}

QStringList ListEditorModel::items() const
{
    QStringList out;
    out.reserve(m_rows.size());
    for (const Row &row : m_rows)
        out.push_back(row.value);
    return out;
}

QList<ListEditorModel::Entry> ListEditorModel::entries() const
{
    QList<Entry> out;
    out.reserve(m_rows.size());
    for (const Row &row : m_rows)
        out.push_back({row.key, row.value});
    return out;
}

bool ListEditorModel::isChanged() const
{
    if (m_rows.size() != m_origin.size())
        return true;
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        // List rows are compared by text, map rows by id. E.g. editing a list item to its own text
        // leaves the list unchanged, while editing a map entry to the same key and value gives it
        // a new id and counts as a change.
        const bool same = m_kind == Kind::list ? m_rows[i].value == m_origin[i].value
                                               : m_rows[i].id == m_origin[i].id;
        if (!same)
            return true;
    }
    return false;
}

bool ListEditorModel::isSelected(int row) const
{
    return row >= 0 && row < m_rows.size() && m_selected.contains(m_rows[row].id);
}

void ListEditorModel::toggleSelected(int row)
{
    if (row < 0 || row >= m_rows.size())
        return;
    const quint64 id = m_rows[row].id;
    // remove returns false when the id was absent, so one lookup both removes and decides whether
    // to insert.
    if (!m_selected.remove(id))
        m_selected.insert(id);
    emit dataChanged(index(row), index(row), {SelectedRole});
    emit selectionChanged();
}

void ListEditorModel::selectAll()
{
    QSet<quint64> all;
    for (const Row &row : m_rows)
        all.insert(row.id);
    // E.g. with 3 rows and 2 selected, all 3 become selected; with all 3 already selected, the
    // selection empties.
    m_selected = m_selected == all ? QSet<quint64>{} : all;
    if (!m_rows.isEmpty())
        emit dataChanged(index(0), index(int(m_rows.size()) - 1), {SelectedRole});
    emit selectionChanged();
}

void ListEditorModel::clearSelection()
{
    // Nothing selected: no signals are sent.
    if (m_selected.isEmpty())
        return;
    m_selected.clear();
    if (!m_rows.isEmpty())
        emit dataChanged(index(0), index(int(m_rows.size()) - 1), {SelectedRole});
    emit selectionChanged();
}

void ListEditorModel::afterChange(bool wasChanged)
{
    if (wasChanged != isChanged())
        emit changedStateChanged();
}

void ListEditorModel::deleteSelected()
{
    if (m_selected.isEmpty())
        return;
    const bool was = isChanged();
    // A reset is used rather than per-row removals because the selected rows can be scattered
    // anywhere in the list.
    beginResetModel();
    QList<Row> kept;
    kept.reserve(m_rows.size());
    for (const Row &row : m_rows)
        if (!m_selected.contains(row.id))
            kept.push_back(row);
    m_rows = std::move(kept);
    m_selected.clear();
    endResetModel();
    emit selectionChanged();
    afterChange(was);
}

void ListEditorModel::add(const QString &text)
{
    const bool was = isChanged();
    const int at = int(m_rows.size());
    beginInsertRows({}, at, at);
    m_rows.push_back(makeRow(text, text));
    endInsertRows();
    afterChange(was);
}

void ListEditorModel::addEntry(const QString &key, const QString &value)
{
    const bool was = isChanged();
    const int at = int(m_rows.size());
    beginInsertRows({}, at, at);
    m_rows.push_back(makeRow(key, value));
    endInsertRows();
    afterChange(was);
}

void ListEditorModel::edit(int row, const QString &text)
{
    if (row < 0 || row >= m_rows.size())
        return;
    const bool was = isChanged();
    m_rows[row].key = text;
    m_rows[row].value = text;
    // No roles are named, so views refresh every role of the row.
    emit dataChanged(index(row), index(row));
    afterChange(was);
}

void ListEditorModel::editEntry(int row, const QString &key, const QString &value)
{
    if (row < 0 || row >= m_rows.size())
        return;
    const bool was = isChanged();
    // An edited entry is a new entry in the same place (its selection goes with the old one).
    const bool selected = m_selected.remove(m_rows[row].id);
    m_rows[row] = makeRow(key, value);
    if (selected)
        m_selected.insert(m_rows[row].id);
    emit dataChanged(index(row), index(row));
    afterChange(was);
}

void ListEditorModel::reset()
{
    const bool was = isChanged();
    beginResetModel();
    // The restored rows carry their original ids, so isChanged is false afterwards, even for map
    // rows.
    m_rows = m_origin;
    m_selected.clear();
    endResetModel();
    emit selectionChanged();
    afterChange(was);
}

void ListEditorModel::reorder(int from, int to)
{
    const int n = int(m_rows.size());
    if (from < 0 || from >= n || to < 0 || to > n)
        return;
    // `to` counts positions before the move, so moving down lands one lower. E.g. with 3 rows, (0,
    // 3) gives target 2, the end, and (2, 0) gives target 0. (i, i) and (i, i + 1) leave the row
    // where it is and return.
    int target = from < to ? to - 1 : to;
    if (target == from)
        return;
    const bool was = isChanged();
    // beginMoveRows counts the destination before the move, like `to`.
    beginMoveRows({}, from, from, {}, from < to ? to : to);
    m_rows.move(from, target);
    endMoveRows();
    afterChange(was);
}

std::optional<QString> ListEditorModel::uniqueText(const QString &text,
                                                   std::optional<int> editing) const
{
    // The edited row may keep its own text; any other row with an equal text returns the "exists"
    // tip. Comparison is exact.
    if (editing && *editing >= 0 && *editing < m_rows.size() && m_rows[*editing].value == text)
        return std::nullopt;
    for (const Row &row : m_rows)
        if (row.value == text)
            return appLocalizations.existsTip(appLocalizations.value());
    return std::nullopt;
}

std::optional<QString> ListEditorModel::uniqueKey(const QString &key,
                                                  std::optional<int> editing) const
{
    // The same rule as uniqueText, applied to keys instead of values.
    if (editing && *editing >= 0 && *editing < m_rows.size() && m_rows[*editing].key == key)
        return std::nullopt;
    for (const Row &row : m_rows)
        if (row.key == key)
            return appLocalizations.existsTip(appLocalizations.key());
    return std::nullopt;
}

} // namespace ovra::ui

#include "moc_list_editor_model.cpp"
