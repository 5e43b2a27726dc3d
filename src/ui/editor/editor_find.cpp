/*
 * Keeps the search results for a CodeEditor. Each change of mode, query, case or regex option
 * searches the whole buffer again with Scintilla's target search, stores the match byte ranges,
 * paints them with one indicator, and makes current the first match at or after the previous
 * current match or the caret. Text edits trigger at most one new search per event-loop turn, and
 * only while find mode is on. next and previous cycle through the matches and select the current
 * one. changed is emitted after every search and every move.
 */
#include "ui/editor/editor_find.h"

#include <QTimer>

#include "ui/editor/code_editor.h"

namespace ovra::ui {
namespace {

// Indicator number used only for match highlights, drawn as a translucent rounded box under the
// text.
constexpr int kFindIndicator = 8;
// Enough for any real search; a query matching more stops counting there.
constexpr int kFindMatchLimit = 100000;

} // namespace

EditorFind::EditorFind(CodeEditor *editor, QObject *parent)
    : QObject(parent)
    , m_editor(editor)
{
    editor->SendScintilla(QsciScintilla::SCI_INDICSETSTYLE, kFindIndicator,
                          QsciScintilla::INDIC_ROUNDBOX);
    // Scintilla colours are 0xBBGGRR.
    editor->SendScintilla(QsciScintilla::SCI_INDICSETFORE, kFindIndicator, 0x2F9BE5L);
    editor->SendScintilla(QsciScintilla::SCI_INDICSETALPHA, kFindIndicator, 90L);
    editor->SendScintilla(QsciScintilla::SCI_INDICSETUNDER, kFindIndicator, 1L);
    connect(editor, &QsciScintilla::textChanged, this, &EditorFind::scheduleRefresh);
}

// Turning find mode off also runs refresh, which empties the matches and clears their highlight.
// Turning it on searches and selects the current match.
void EditorFind::setFindMode(bool on)
{
    if (on == m_findMode)
        return;
    m_findMode = on;
    refresh();
    if (on)
        select();
}

// The search restarts from where the current match began, so refining the query keeps the same
// place. For example, with "ab" matched at 10, typing "abc" picks the match at 10 again if there
// is one.
void EditorFind::setQuery(const QString &query)
{
    if (query == m_query)
        return;
    m_query = query;
    refresh();
    select();
}

void EditorFind::setCaseSensitive(bool on)
{
    if (on == m_caseSensitive)
        return;
    m_caseSensitive = on;
    refresh();
    select();
}

void EditorFind::setRegex(bool on)
{
    if (on == m_regex)
        return;
    m_regex = on;
    refresh();
    select();
}

// Shows the index counting from one: index 1 of 3 matches gives "2/3".
std::optional<QString> EditorFind::counterText() const
{
    if (!m_current)
        return std::nullopt;
    return QStringLiteral("%1/%2").arg(*m_current + 1).arg(m_matches.size());
}

void EditorFind::next()
{
    if (!m_current || m_matches.isEmpty())
        return;
    // Wraps around: from the last of 3 matches (index 2), (2 + 1) % 3 = 0.
    m_current = (*m_current + 1) % int(m_matches.size());
    select();
    emit changed();
}

void EditorFind::previous()
{
    if (!m_current || m_matches.isEmpty())
        return;
    // The count is added before subtracting so the value stays non-negative: from index 0 of 3, (0
    // + 3 - 1) % 3 = 2.
    m_current = (*m_current + int(m_matches.size()) - 1) % int(m_matches.size());
    select();
    emit changed();
}

// Only one refresh is queued at a time, so a burst of edits in one turn leads to a single search.
// Calls while select() runs are ignored.
void EditorFind::scheduleRefresh()
{
    if (!m_findMode || m_refreshQueued || m_selecting)
        return;
    m_refreshQueued = true;
    QTimer::singleShot(0, this, [this] {
        m_refreshQueued = false;
        refresh();
    });
}

void EditorFind::refresh()
{
    CodeEditor *editor = m_editor;
    if (!editor)
        return;
    // Where the current match starts (or the caret): the search resumes there.
    const long anchor = m_current && *m_current < m_matches.size()
                            ? m_matches[*m_current].first
                            : long(editor->SendScintilla(QsciScintilla::SCI_GETSELECTIONSTART));
    // Cleared before searching, so when find mode is off or the query is empty, no matches remain
    // and paintMatches erases the old highlight.
    m_matches.clear();
    m_current.reset();
    if (m_findMode && !m_query.isEmpty()) {
        int flags = 0;
        if (m_caseSensitive)
            flags |= QsciScintilla::SCFIND_MATCHCASE;
        if (m_regex)
            flags |= QsciScintilla::SCFIND_REGEXP | QsciScintilla::SCFIND_CXX11REGEX;
        editor->SendScintilla(QsciScintilla::SCI_SETSEARCHFLAGS, flags);
        const QByteArray needle = m_query.toUtf8();
        const long length = editor->SendScintilla(QsciScintilla::SCI_GETLENGTH);
        long from = 0;
        // from <= length lets a match at the very end be found; the loop stops once
        // kFindMatchLimit matches are stored.
        while (from <= length && m_matches.size() < kFindMatchLimit) {
            editor->SendScintilla(QsciScintilla::SCI_SETTARGETSTART, from);
            editor->SendScintilla(QsciScintilla::SCI_SETTARGETEND, length);
            const long found = editor->SendScintilla(QsciScintilla::SCI_SEARCHINTARGET,
                                                     long(needle.size()), needle.constData());
            // -1: no more; -2: an expression that does not compile.
            if (found < 0)
                break;
            // The target end after a hit is where the match ends, which differs from the query
            // length for regular expressions.
            const long end = editor->SendScintilla(QsciScintilla::SCI_GETTARGETEND);
            if (end > found) {
                m_matches.append({found, end});
                from = end;
            } else {
                // An empty match counts for nothing; go on after it.
                if (found >= length)
                    break;
                // SCI_POSITIONAFTER moves over a whole character, so an empty match neither
                // repeats at the same position nor resumes inside a multi-byte character.
                from = editor->SendScintilla(QsciScintilla::SCI_POSITIONAFTER, found);
            }
        }
        // Picks the first match starting at or after the anchor, and falls back to match 0 when
        // every match starts before it. For example, an anchor of 50 with matches at 10 and 40
        // gives index 0.
        if (!m_matches.isEmpty()) {
            int index = 0;
            while (index < m_matches.size() && m_matches[index].first < anchor)
                ++index;
            m_current = index < m_matches.size() ? index : 0;
        }
    }
    paintMatches();
    emit changed();
}

// m_selecting is set around the calls so that anything they trigger is not taken as an edit by
// scheduleRefresh. SCI_SCROLLRANGE takes the start as its primary position, so the start stays in
// view when the match is wider than the view.
void EditorFind::select()
{
    CodeEditor *editor = m_editor;
    if (!editor || !m_current)
        return;
    const auto [start, end] = m_matches[*m_current];
    m_selecting = true;
    editor->SendScintilla(QsciScintilla::SCI_SETSEL, start, end);
    editor->SendScintilla(QsciScintilla::SCI_SCROLLRANGE, end, start);
    m_selecting = false;
}

// Clears the indicator across the whole document before filling each match's range, so highlights
// from the last search go away.
void EditorFind::paintMatches()
{
    CodeEditor *editor = m_editor;
    if (!editor)
        return;
    editor->SendScintilla(QsciScintilla::SCI_SETINDICATORCURRENT, kFindIndicator);
    editor->SendScintilla(QsciScintilla::SCI_INDICATORCLEARRANGE, 0L,
                          editor->SendScintilla(QsciScintilla::SCI_GETLENGTH));
    for (const auto &[start, end] : m_matches)
        editor->SendScintilla(QsciScintilla::SCI_INDICATORFILLRANGE, start, end - start);
}

} // namespace ovra::ui
