#pragma once

#include <optional>
#include <utility>

#include <QAbstractListModel>
#include <QList>
#include <QSet>
#include <QStringList>

// The working copy behind the list and map editor pages: rows of a text (or a key and a value),
// each with an identity of its own, so two equal texts stay two rows. Selection, deletion,
// editing and moving act on rows, never on texts.

namespace ovra::ui {

class ListEditorModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role
    {
        KeyRole = Qt::UserRole + 1, // map rows: the key; list rows: the text
        ValueRole,                  // map rows: the value; list rows: the text
        SelectedRole,
        RowIdRole,
    };

    enum class Kind
    {
        list,
        map,
    };

    using Entry = std::pair<QString, QString>;

    // A list of texts.
    explicit ListEditorModel(const QStringList &items, QObject *parent = nullptr);
    // A map of texts, in its order.
    explicit ListEditorModel(const QList<Entry> &entries, QObject *parent = nullptr);

    Kind kind() const { return m_kind; }

    // QAbstractListModel
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The result, in the order shown.
    QStringList items() const;
    QList<Entry> entries() const;

    // Whether the rows differ from the ones the page opened with: list rows by their texts, map
    // rows by identity (an edited entry is a new one even with the same key and value), and
    // order always counts.
    bool isChanged() const;

    // Selection.
    bool isSelecting() const { return !m_selected.isEmpty(); }
    bool isSelected(int row) const;
    int selectedCount() const { return int(m_selected.size()); }
    void toggleSelected(int row);
    // Everything selected, or nothing when everything already was.
    void selectAll();
    void clearSelection();
    // Removes the selected rows; the selection is cleared.
    void deleteSelected();

    // Adds a row at the end, or replaces row `row`'s text (list) / entry (map).
    void add(const QString &text);
    void addEntry(const QString &key, const QString &value);
    void edit(int row, const QString &text);
    void editEntry(int row, const QString &key, const QString &value);

    // Back to the rows the page opened with; the selection is cleared.
    void reset();

    // Moves row `from` so that it ends before what was row `to` (a `to` past `from` counts the
    // rows before the move, so (0, 3) moves the first of three to the end).
    void reorder(int from, int to);

    // Validators: the error text, none when valid. A text (key) may equal the one of the row
    // being edited; spaces and case count.
    std::optional<QString> uniqueText(const QString &text, std::optional<int> editing) const;
    std::optional<QString> uniqueKey(const QString &key, std::optional<int> editing) const;

signals:
    void selectionChanged();
    void changedStateChanged();

private:
    struct Row
    {
        quint64 id;
        QString key;
        QString value;
    };
    Row makeRow(QString key, QString value);
    void afterChange(bool wasChanged);

    Kind m_kind;
    QList<Row> m_rows;
    QList<Row> m_origin;
    QSet<quint64> m_selected;
    quint64 m_nextId = 1;
};

} // namespace ovra::ui
