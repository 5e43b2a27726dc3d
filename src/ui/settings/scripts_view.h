#pragma once

#include <optional>

#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include "model/script.h"
#include "viewmodel/view_model_context.h"

class QStackedWidget;
class QVBoxLayout;

// The scripts page: the override scripts by name, one selected at a time; Add and Edit open the
// code editor page, whose save and leave steps store the script here; the delete button removes
// the selected one after asking.

namespace ovra {
class ScriptsViewModel;
}

namespace ovra::ui {

class CommonScaffold;
class CommonSelectedListItem;
class EditorPage;
class FilledButton;

class ScriptsView : public QWidget
{
    Q_OBJECT

public:
    explicit ScriptsView(const ViewModelContext &context, QWidget *parent = nullptr);
    ~ScriptsView() override;

    ScriptsViewModel *model() const { return m_model; }
    CommonScaffold *scaffold() const { return m_scaffold; }
    QList<FilledButton *> visibleActions() const { return m_shown; }
    FilledButton *deleteButton() const { return m_delete; }
    FilledButton *editButton() const { return m_edit; }
    FilledButton *addButton() const { return m_add; }
    QList<CommonSelectedListItem *> rows() const { return m_rows; }
    bool showsEmptyState() const;

    // Pushes the editor for the script of the id (none: a new script); none when the page is in
    // no navigator.
    EditorPage *openEditor(const std::optional<QString> &id);

private:
    void retranslate();
    void rebuild();
    void refreshActions();
    QCoro::Task<void> saveFromEditor(QPointer<QWidget> editor, QString title, QString text,
                                     std::optional<Script> before);
    QCoro::Task<bool> leaveEditor(QPointer<QWidget> editor, QString title, QString text,
                                  QString startText, std::optional<Script> before);
    QCoro::Task<void> confirmDelete();

    ScriptsViewModel *m_model;
    CommonScaffold *m_scaffold;
    QStackedWidget *m_body;
    QWidget *m_empty;
    QWidget *m_list;
    QVBoxLayout *m_listLayout;
    QList<CommonSelectedListItem *> m_rows;
    FilledButton *m_delete;
    FilledButton *m_edit;
    FilledButton *m_add;
    QList<FilledButton *> m_shown;
};

} // namespace ovra::ui
