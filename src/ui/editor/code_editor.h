#pragma once

#include <QList>
#include <QString>

#include <Qsci/qsciscintilla.h>

#include "model/enums.h"

// The text view of the editor page: line numbers and fold markers in the gutter, highlighting
// for YAML, JavaScript and JSON in a fixed light colour theme, the monospace font, thin scroll
// bars that show only while scrolling or hovered, and whole-text replacement as one undoable
// step.

class QsciLexer;

namespace ovra::ui {

class CodeEditor : public QsciScintilla
{
    Q_OBJECT

public:
    // Highlights with the lexer of the first language given (none: plain text).
    explicit CodeEditor(const QList<Language> &languages, QWidget *parent = nullptr);

    // The text to start from; nothing to undo afterwards.
    void setInitialText(const QString &text);
    // Replaces the whole text as one step that one undo takes back (setText would forget the
    // undo history).
    void replaceAllText(const QString &text);
    // Whether the text differs from `text` (a length check first, the text only when equal).
    bool textDiffers(const QString &text, qint64 utf8Length) const;
    // Whether all of a non-empty text is selected.
    bool isAllSelected() const;

    QsciLexer *highlighter() const { return m_lexer; }
    // The font size the text is drawn at.
    static double fontPixelSize();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void updateLineNumberWidth();

    QsciLexer *m_lexer = nullptr;
    int m_digits = 0;
};

} // namespace ovra::ui
