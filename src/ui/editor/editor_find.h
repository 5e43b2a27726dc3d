#pragma once

#include <optional>
#include <utility>

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

// The find state of a code editor: find mode, the query with its case and regular-expression
// options, every match of it in the text, and the current one. Matches follow the text while
// find mode is on; moving to a match selects it and scrolls it into view.

namespace ovra::ui {

class CodeEditor;

class EditorFind : public QObject
{
    Q_OBJECT

public:
    explicit EditorFind(CodeEditor *editor, QObject *parent = nullptr);

    bool isFindMode() const { return m_findMode; }
    void setFindMode(bool on);

    QString query() const { return m_query; }
    void setQuery(const QString &query);
    bool caseSensitive() const { return m_caseSensitive; }
    void setCaseSensitive(bool on);
    bool regex() const { return m_regex; }
    void setRegex(bool on);

    // Byte ranges of the matches in the text, in order.
    const QList<std::pair<long, long>> &matches() const { return m_matches; }
    // The index of the current match; none while there is no result.
    std::optional<int> current() const { return m_current; }
    bool hasResult() const { return m_current.has_value(); }
    // "2/3" for the second of three matches, none without a result.
    std::optional<QString> counterText() const;

    void next();
    void previous();

    // Searches again now (changes of the text are searched at the end of the event-loop turn).
    void refresh();

signals:
    void changed();

private:
    void scheduleRefresh();
    void select();
    void paintMatches();

    QPointer<CodeEditor> m_editor;
    bool m_findMode = false;
    QString m_query;
    bool m_caseSensitive = false;
    bool m_regex = false;
    QList<std::pair<long, long>> m_matches;
    std::optional<int> m_current;
    bool m_refreshQueued = false;
    bool m_selecting = false;
};

} // namespace ovra::ui
