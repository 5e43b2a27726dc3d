#pragma once

#include <QList>

class QStackedWidget;
class QWidget;

// The app-bar buttons and body of a page that edits a list of rows. With rows selected the bar
// shows delete and "Select all"; otherwise reset, while the list differs from where it started,
// and "Add". The body shows the empty state instead of the rows while there are none. Buttons off
// the bar stay with the page, hidden.

namespace ovra::ui {

class CommonScaffold;
class FilledButton;

// Puts `next` on the scaffold's bar, 2 apart, unless it is there already (`shown` holds what is
// there); the buttons leaving the bar go back to `owner`, hidden, so the bar's list does not
// take them along.
void showBarActions(CommonScaffold *scaffold, QWidget *owner, QList<FilledButton *> &shown,
                    const QList<FilledButton *> &next);

// Puts `next` in the body in the place of `current`, which is deleted later; the body keeps
// showing that place. `current` then names `next` (a page's empty state made anew, say).
void replaceBodyPage(QStackedWidget *body, QWidget *&current, QWidget *next);

class ListEditorActions
{
public:
    // The buttons and the body are made as children of `page`; `rows` and `empty` go into the
    // body.
    ListEditorActions(QWidget *page, QWidget *rows, QWidget *empty);

    QStackedWidget *body() const { return m_body; }
    FilledButton *deleteButton() const { return m_delete; }
    FilledButton *selectAllButton() const { return m_selectAll; }
    FilledButton *resetButton() const { return m_reset; }
    FilledButton *addButton() const { return m_add; }
    // The buttons on the bar now, in order.
    const QList<FilledButton *> &shown() const { return m_shown; }
    bool showsEmptyState() const;

    // Shows the buttons and the body for the list's state.
    void refresh(CommonScaffold *scaffold, bool selecting, bool changed, bool empty);
    // The texts and names again from the catalogue (after a language change), with a new empty
    // state when one is given.
    void retranslate(QWidget *empty = nullptr);

private:
    QWidget *m_page;
    QStackedWidget *m_body;
    QWidget *m_rows;
    QWidget *m_empty;
    FilledButton *m_delete;
    FilledButton *m_selectAll;
    FilledButton *m_reset;
    FilledButton *m_add;
    QList<FilledButton *> m_shown;
};

} // namespace ovra::ui
