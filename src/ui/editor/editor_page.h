#pragma once

#include <functional>

#include <QList>
#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include "model/enums.h"

class QLineEdit;

// A full page for editing one text under a name: the name in the app bar (at most 20
// characters), a save button enabled while the name or the text differs from what the page was
// given, a menu (search, undo, redo, import from a URL or a file) and the code editor with its
// find panel and right-click toolbar. What saving and leaving do is decided by the opener.

namespace ovra {
class EditorViewModel;
}

namespace ovra::ui {

class CodeEditor;
class CommonPopupBox;
class CommonScaffold;
class EditorFind;
class EditorIconButton;
class FindPanel;
class SelectionToolbar;
struct PopupMenuItemData;

class EditorPage : public QWidget
{
    Q_OBJECT

public:
    struct Options
    {
        QString title;
        QString text;
        QList<Language> languages;
        // The save button: the page, the name and the text.
        std::function<void(QWidget *page, QString title, QString text)> onSave;
        // A leave attempt: true when the page may close.
        std::function<QCoro::Task<bool>(QWidget *page, QString title, QString text)> onPop;
    };

    explicit EditorPage(Options options, QWidget *parent = nullptr);
    ~EditorPage() override;

    EditorViewModel *model() const { return m_model; }
    CodeEditor *editor() const { return m_editor; }
    EditorFind *findState() const { return m_find; }
    FindPanel *findPanel() const { return m_findPanel; }
    QLineEdit *titleField() const { return m_title; }
    EditorIconButton *saveButton() const { return m_save; }
    CommonPopupBox *menuBox() const { return m_menu; }
    SelectionToolbar *selectionToolbar() const;

    QString title() const;
    QString text() const;

    // The menu's entries as they stand (rebuilt at each opening).
    QList<PopupMenuItemData> menuItems();

    // Turns find mode on and puts the focus in the query.
    void openSearch();
    // The URL dialog, then the fetch; its text replaces the whole text as one undoable step.
    // A failed fetch leaves the text alone; a page closed meanwhile is left alone.
    QCoro::Task<void> importFromUrl();
    // The open-file dialog; a file of UTF-8 text within the size cap replaces the whole text
    // (one undoable step), any other is refused with a message.
    QCoro::Task<void> importFromFile();
    // Shows the right-click toolbar at a point of the editor.
    void showSelectionToolbar(QPoint editorPoint);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QCoro::Task<bool> handlePop();
    void textChanged();

    Options m_options;
    qint64 m_givenLength = 0;
    EditorViewModel *m_model;
    CodeEditor *m_editor;
    EditorFind *m_find;
    FindPanel *m_findPanel;
    QLineEdit *m_title;
    EditorIconButton *m_save;
    CommonPopupBox *m_menu;
    CommonScaffold *m_scaffold;
    QPointer<SelectionToolbar> m_toolbar;
    bool m_importing = false;
};

} // namespace ovra::ui
