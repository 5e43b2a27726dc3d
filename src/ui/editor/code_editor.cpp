/*
 * Builds the Scintilla text view. It converts a monospace font to a point size, picks one lexer
 * from the first language and paints it with a fixed light palette, and gives the gutter line
 * numbers and fold boxes, with the number margin's width following the line count. Text comes in
 * through setInitialText, which clears the undo history and marks the save point, or through
 * replaceAllText, which swaps the whole buffer in one undo action. textDiffers and isAllSelected
 * read the buffer through Scintilla messages. Escape goes up to the page unless an autocompletion
 * or user list is open.
 */
#include "ui/editor/code_editor.h"

#include <QKeyEvent>
#include <QScrollBar>

#include <Qsci/qscilexercpp.h>
#include <Qsci/qscilexerjavascript.h>
#include <Qsci/qscilexerjson.h>
#include <Qsci/qscilexeryaml.h>

#include "ui/widgets/app_fonts.h"
#include "ui/widgets/theme.h"

namespace ovra::ui {
namespace {

// The light highlighting theme; it stays light in the dark application theme.
namespace one_light {
const QColor kText(0x38, 0x3A, 0x42);
const QColor kPaper(0xFA, 0xFA, 0xFA);
const QColor kComment(0xA0, 0xA1, 0xA7);
const QColor kKeyword(0xA6, 0x26, 0xA4);
const QColor kName(0xE4, 0x56, 0x49);
const QColor kLiteral(0x01, 0x84, 0xBB);
const QColor kString(0x50, 0xA1, 0x4F);
const QColor kNumber(0x98, 0x68, 0x01);
const QColor kSymbol(0x40, 0x78, 0xF2);
const QColor kSelection(0xE5, 0xE5, 0xE6);
const QColor kGutter(0x9D, 0x9D, 0x9F);
} // namespace one_light

// One style override for paintLexer: the lexer's style number, its foreground colour, and whether
// it is drawn in an italic copy of the base font.
struct StyleColour
{
    int style;
    QColor colour;
    bool italic = false;
};

// Sets the font, paper and text colour both as the lexer's defaults and for every style (style
// -1), so styles left out of the list still get the palette. Each listed style then gets its own
// colour and, if italic, its own font; the -1 calls come first because they would overwrite any
// per-style setting made before them.
void paintLexer(QsciLexer *lexer, const QFont &font, std::initializer_list<StyleColour> styles)
{
    lexer->setDefaultFont(font);
    lexer->setFont(font, -1);
    lexer->setDefaultPaper(one_light::kPaper);
    lexer->setPaper(one_light::kPaper, -1);
    lexer->setDefaultColor(one_light::kText);
    lexer->setColor(one_light::kText, -1);
    for (const StyleColour &s : styles) {
        lexer->setColor(s.colour, s.style);
        if (s.italic) {
            QFont italic = font;
            italic.setItalic(true);
            lexer->setFont(italic, s.style);
        }
    }
}

// Returns a new lexer owned by parent, or nullptr for any language without a case here, which
// leaves the editor as plain text. The JavaScript case uses QsciLexerCPP style numbers because
// QsciLexerJavaScript derives from the C++ lexer.
QsciLexer *lexerFor(Language language, const QFont &font, QObject *parent)
{
    using namespace one_light;
    switch (language) {
    case Language::yaml: {
        auto *lexer = new QsciLexerYAML(parent);
        paintLexer(lexer, font,
                   {{QsciLexerYAML::Comment, kComment, true},
                    {QsciLexerYAML::Identifier, kNumber},
                    {QsciLexerYAML::Keyword, kLiteral},
                    {QsciLexerYAML::Number, kNumber},
                    {QsciLexerYAML::Reference, kSymbol},
                    {QsciLexerYAML::DocumentDelimiter, kSymbol},
                    {QsciLexerYAML::TextBlockMarker, kString},
                    {QsciLexerYAML::SyntaxErrorMarker, kName},
                    {QsciLexerYAML::Operator, kText}});
        return lexer;
    }
    case Language::javaScript: {
        auto *lexer = new QsciLexerJavaScript(parent);
        paintLexer(lexer, font,
                   {{QsciLexerCPP::Comment, kComment, true},
                    {QsciLexerCPP::CommentLine, kComment, true},
                    {QsciLexerCPP::CommentDoc, kComment, true},
                    {QsciLexerCPP::CommentLineDoc, kComment, true},
                    {QsciLexerCPP::CommentDocKeyword, kKeyword},
                    {QsciLexerCPP::Number, kNumber},
                    {QsciLexerCPP::Keyword, kKeyword},
                    {QsciLexerCPP::KeywordSet2, kNumber},
                    {QsciLexerCPP::GlobalClass, kNumber},
                    {QsciLexerCPP::DoubleQuotedString, kString},
                    {QsciLexerCPP::SingleQuotedString, kString},
                    {QsciLexerCPP::RawString, kString},
                    {QsciLexerCPP::UnclosedString, kString},
                    {QsciLexerCPP::Regex, kString},
                    {QsciLexerCPP::EscapeSequence, kLiteral},
                    {QsciLexerCPP::Operator, kText},
                    {QsciLexerCPP::Identifier, kText}});
        return lexer;
    }
    case Language::json: {
        auto *lexer = new QsciLexerJSON(parent);
        paintLexer(lexer, font,
                   {{QsciLexerJSON::Number, kNumber},
                    {QsciLexerJSON::String, kString},
                    {QsciLexerJSON::UnclosedString, kString},
                    {QsciLexerJSON::Property, kNumber},
                    {QsciLexerJSON::EscapeSequence, kLiteral},
                    {QsciLexerJSON::CommentLine, kComment, true},
                    {QsciLexerJSON::CommentBlock, kComment, true},
                    {QsciLexerJSON::Operator, kText},
                    {QsciLexerJSON::IRI, kSymbol},
                    {QsciLexerJSON::IRICompact, kSymbol},
                    {QsciLexerJSON::Keyword, kLiteral},
                    {QsciLexerJSON::KeywordLD, kKeyword},
                    {QsciLexerJSON::Error, kName}});
        return lexer;
    }
    }
    return nullptr;
}

// Thin bars: no track, a rounded thumb 6 across.
const char *kCodeEditorScrollBars =
    "QScrollBar:vertical { width: 6px; background: transparent; margin: 0; }"
    "QScrollBar:horizontal { height: 6px; background: transparent; margin: 0; }"
    "QScrollBar::handle { background: rgba(56, 58, 66, 70); border-radius: 3px; "
    "min-height: 24px; min-width: 24px; }"
    "QScrollBar::handle:hover { background: rgba(56, 58, 66, 120); }"
    "QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; }"
    "QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }";

constexpr int kFoldMarginWidth = 20;
constexpr int kRightSpace = 16;

} // namespace

// The theme's body-large pixel size is passed through theme().ap, with 16 as the base when that
// font has no pixel size (pixelSize() is -1 for a font sized in points).
double CodeEditor::fontPixelSize()
{
    return theme().ap(theme().bodyLarge().font.pixelSize() > 0 ? theme().bodyLarge().font.pixelSize()
                                                               : 16);
}

CodeEditor::CodeEditor(const QList<Language> &languages, QWidget *parent)
    : QsciScintilla(parent)
{
    setUtf8(true);
    // Scintilla sizes its styles by point size; a pixel-sized font reads as size -1 there.
    QFont font = app_fonts::monospace(fontPixelSize());
    // Converts pixels to points at the widget's logical DPI. At 96 dpi, 16 px becomes 16 × 72 / 96
    // = 12 pt. 96 is used when the DPI reads as zero or below.
    const double dpi = logicalDpiY() > 0 ? logicalDpiY() : 96.0;
    font.setPointSizeF(fontPixelSize() * 72.0 / dpi);
    setFont(font);
    // An empty language list leaves m_lexer null, so no lexer is installed and the text is not
    // highlighted.
    if (!languages.isEmpty())
        m_lexer = lexerFor(languages.first(), font, this);
    if (m_lexer) {
        // Template strings in JavaScript are strings too.
        SendScintilla(SCI_SETPROPERTY, "lexer.cpp.backquoted.strings", "1");
        setLexer(m_lexer);
    }
    // Set on the editor as well, so that the plain-text case without a lexer uses the same
    // palette.
    setPaper(one_light::kPaper);
    setColor(one_light::kText);
    setCaretForegroundColor(one_light::kText);
    setSelectionBackgroundColor(one_light::kSelection);
    setSelectionForegroundColor(one_light::kText);
    setCaretLineVisible(false);
    setFrameShape(QFrame::NoFrame);
    setTabWidth(2);
    setIndentationsUseTabs(false);
    setAutoIndent(true);
    setBraceMatching(QsciScintilla::SloppyBraceMatch);
    setWrapMode(QsciScintilla::WrapNone);

    // Gutter: line numbers, then the fold markers.
    setMarginType(0, QsciScintilla::NumberMargin);
    setMarginsFont(font);
    setMarginsBackgroundColor(one_light::kPaper);
    setMarginsForegroundColor(one_light::kGutter);
    setFolding(QsciScintilla::BoxedTreeFoldStyle, 1);
    setMarginWidth(1, kFoldMarginWidth);
    setFoldMarginColors(one_light::kPaper, one_light::kPaper);
    SendScintilla(SCI_SETMARGINRIGHT, kRightSpace);
    // With width tracking on and a starting scroll width of 1, the horizontal scroll range grows
    // to the widest line shown instead of a fixed default.
    SendScintilla(SCI_SETSCROLLWIDTHTRACKING, 1);
    SendScintilla(SCI_SETSCROLLWIDTH, 1);
    connect(this, &QsciScintilla::linesChanged, this, &CodeEditor::updateLineNumberWidth);
    updateLineNumberWidth();

    setStyleSheet(QString::fromLatin1(kCodeEditorScrollBars));
    // The page shows its own toolbar on a right click.
    setContextMenuPolicy(Qt::CustomContextMenu);
}

// Sizes margin 0 for one digit more than the line count needs, with at least two digits. For
// example, 5 lines give digits 2 and a width of "999", and 1000 lines give 4 and "99999". m_digits
// starts at 0, so the first call always sets the width; later calls return early until the digit
// count changes.
void CodeEditor::updateLineNumberWidth()
{
    const int digits = std::max(2, int(QString::number(lines()).size()));
    if (digits == m_digits)
        return;
    m_digits = digits;
    setMarginWidth(0, QString(digits + 1, QLatin1Char('9')));
}

// setText records an undoable change. Emptying the undo buffer and setting the save point
// afterwards makes the loaded text the unmodified base, so undo cannot remove it.
void CodeEditor::setInitialText(const QString &text)
{
    setText(text);
    SendScintilla(SCI_EMPTYUNDOBUFFER);
    SendScintilla(SCI_SETSAVEPOINT);
}

// Targets bytes 0 to the document length and replaces them with the UTF-8 bytes. Wrapping this in
// begin/endUndoAction makes the delete and the insert a single undo step.
void CodeEditor::replaceAllText(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    beginUndoAction();
    SendScintilla(SCI_SETTARGETSTART, 0L);
    SendScintilla(SCI_SETTARGETEND, SendScintilla(SCI_GETLENGTH));
    SendScintilla(SCI_REPLACETARGET, long(bytes.size()), bytes.constData());
    endUndoAction();
}

// length() counts bytes (UTF-8 is on), so callers pass the UTF-8 byte length of `text`. A length
// mismatch answers at once; only equal lengths build and compare the full text.
bool CodeEditor::textDiffers(const QString &text, qint64 utf8Length) const
{
    if (qint64(length()) != utf8Length)
        return true;
    return QsciScintilla::text() != text;
}

// Selection positions are byte offsets, so everything is selected when the selection runs from 0
// to the document length. The hasSelectedText check makes an empty document answer false, since
// 0..0 would otherwise match.
bool CodeEditor::isAllSelected() const
{
    if (!hasSelectedText())
        return false;
    const long start = SendScintilla(SCI_GETSELECTIONSTART);
    const long end = SendScintilla(SCI_GETSELECTIONEND);
    return start == 0 && end == SendScintilla(SCI_GETLENGTH);
}

// Ignoring the event lets it propagate to the parent widgets. While an autocompletion or user list
// is open, Escape stays with Scintilla, which closes the list.
void CodeEditor::keyPressEvent(QKeyEvent *event)
{
    // Escape belongs to the page (closing the find panel, leaving the page).
    if (event->key() == Qt::Key_Escape && !isListActive()) {
        event->ignore();
        return;
    }
    QsciScintilla::keyPressEvent(event);
}

} // namespace ovra::ui
