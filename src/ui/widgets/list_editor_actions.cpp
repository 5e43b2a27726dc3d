/*
 * Keeps a list editor page's app bar and body in step with the list's state. The page builds one
 * ListEditorActions from its rows and empty-state widgets, then calls refresh whenever selection,
 * the changed state or emptiness may have moved. refresh chooses the body page and the button set,
 * and showBarActions rebuilds the bar only when that set differs from m_shown. retranslate
 * rewrites the labels and can swap in a new empty state through replaceBodyPage.
 */
#include "ui/widgets/list_editor_actions.h"

#include <QStackedWidget>

#include "l10n/app_localizations.h"
#include "ui/widgets/filled_button.h"
#include "ui/widgets/icon_button.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/scaffold.h"

namespace ovra::ui {

void showBarActions(CommonScaffold *scaffold, QWidget *owner, QList<FilledButton *> &shown,
                    const QList<FilledButton *> &next)
{
    // Repeated refreshes with the same state stop here, so the bar is not rebuilt and no button
    // flickers.
    if (next == shown)
        return;
    for (FilledButton *button : std::as_const(shown))
        if (!next.contains(button)) {
            button->hide();
            button->setParent(owner);
            button->hide();
        }
    shown = next;
    scaffold->setActions(genActions(QList<QWidget *>(next.begin(), next.end()), 2));
    for (FilledButton *button : next)
        button->show();
}

ListEditorActions::ListEditorActions(QWidget *page, QWidget *rows, QWidget *empty)
    : m_page(page)
    , m_body(new QStackedWidget(page))
    , m_rows(rows)
    , m_empty(empty)
    , m_delete(new FilledButton(MaterialIcon::delete_, FilledButton::Style::tonal, page))
    , m_selectAll(new FilledButton(QString(), FilledButton::Style::filled, page))
    , m_reset(new FilledButton(MaterialIcon::replay, FilledButton::Style::tonal, page))
    , m_add(new FilledButton(QString(), FilledButton::Style::tonal, page))
{
    m_body->addWidget(rows);
    m_body->addWidget(empty);
    // All four start hidden and m_shown starts empty, so the first refresh always installs its
    // set, which is never empty.
    for (FilledButton *button : {m_delete, m_selectAll, m_reset, m_add})
        button->hide();
    retranslate();
}

bool ListEditorActions::showsEmptyState() const
{
    return m_body->currentWidget() == m_empty;
}

void ListEditorActions::refresh(CommonScaffold *scaffold, bool selecting, bool changed,
                                bool empty)
{
    m_body->setCurrentWidget(empty ? m_empty : m_rows);
    // Selection wins over the changed state: with rows selected the bar holds delete and Select
    // all even if the list was edited, and reset appears only when not selecting and changed.
    const QList<FilledButton *> next = selecting ? QList<FilledButton *>{m_delete, m_selectAll}
                                       : changed ? QList<FilledButton *>{m_reset, m_add}
                                                 : QList<FilledButton *>{m_add};
    showBarActions(scaffold, m_page, m_shown, next);
}

void ListEditorActions::retranslate(QWidget *empty)
{
    const auto &l = appLocalizations;
    m_delete->setAccessibleName(material_icons::name(MaterialIcon::delete_));
    m_selectAll->setText(l.selectAll());
    // The new text changes the button's width, so its size hint is announced again for the bar's
    // layout.
    m_selectAll->updateGeometry();
    m_reset->setAccessibleName(l.reset());
    m_add->setText(l.add());
    m_add->updateGeometry();
    if (empty)
        replaceBodyPage(m_body, m_empty, empty);
}

void replaceBodyPage(QStackedWidget *body, QWidget *&current, QWidget *next)
{
    // Whether the old page was visible is read before removal, because removing the current widget
    // makes the stack show another page; inserting at the old index keeps `next` in the same slot.
    const bool showing = body->currentWidget() == current;
    body->insertWidget(body->indexOf(current), next);
    body->removeWidget(current);
    // The old widget is freed once control returns to the event loop rather than at once.
    current->deleteLater();
    current = next;
    if (showing)
        body->setCurrentWidget(next);
}

} // namespace ovra::ui
