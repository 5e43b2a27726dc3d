#pragma once

#include <QAbstractButton>
#include <QLineEdit>
#include <QPointer>
#include <QWidget>

#include "ui/widgets/kit_button.h"

class QLabel;

// The strip above the editor while find mode is on: the query with its "Aa" (case) and ".*"
// (regular expression) toggles, the match counter, previous and next, and close. One row on a
// wide page, two on a narrow one; no height at all while find mode is off.

namespace ovra::ui {

class EditorFind;

// A small square toggle showing a text, filled while on.
class FindToggle : public KitButton
{
    Q_OBJECT

public:
    FindToggle(const QString &text, QWidget *parent = nullptr);
    QSize sizeHint() const override { return {28, 28}; }

protected:
    void paintEvent(QPaintEvent *event) override;
};

// The query field: outlined, the outline thicker and in the primary colour while it has the
// focus. Text and outline take the theme's colours as they are when painted, so a live theme
// switch restyles a kept page.
class FindQueryField : public QLineEdit
{
    Q_OBJECT

public:
    explicit FindQueryField(QWidget *parent = nullptr);
    QColor borderColor() const;

protected:
    void paintEvent(QPaintEvent *event) override;
};

class FindPanel : public QWidget
{
    Q_OBJECT

public:
    explicit FindPanel(EditorFind *find, QWidget *parent = nullptr);

    // 60 in the wide layout, 112 in the narrow one, 0 while find mode is off.
    int panelHeight() const;
    bool isNarrow() const { return m_narrow; }
    void setNarrow(bool narrow);

    FindQueryField *queryField() const { return m_query; }
    FindToggle *caseToggle() const { return m_case; }
    FindToggle *regexToggle() const { return m_regex; }
    QLabel *counter() const { return m_counter; }
    QAbstractButton *previousButton() const { return m_previous; }
    QAbstractButton *nextButton() const { return m_next; }
    QAbstractButton *closeButton() const { return m_close; }

    QSize sizeHint() const override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void sync();
    void relayout();

    QPointer<EditorFind> m_find;
    FindQueryField *m_query;
    FindToggle *m_case;
    FindToggle *m_regex;
    QLabel *m_counter;
    QAbstractButton *m_previous;
    QAbstractButton *m_next;
    QAbstractButton *m_close;
    QWidget *m_queryRow;
    QWidget *m_buttonsRow;
    bool m_narrow = false;
};

} // namespace ovra::ui
