#pragma once

#include <QPointer>
#include <QWidget>

// The editor's right-click toolbar: a row of text buttons over the editor (Copy and Cut while
// text is selected, Paste always, Select all while some but not all text is selected). A press
// runs the editor's operation and closes it; a change of the text without a selection, a
// click elsewhere or Escape closes it too.

namespace ovra::ui {

class CodeEditor;

class SelectionToolbar : public QWidget
{
    Q_OBJECT

public:
    // Shown over `host` (the page), placed above `anchor` (in host coordinates), or below it
    // when there is no room above.
    SelectionToolbar(CodeEditor *editor, QWidget *host, QPoint anchor);

    // The labels of the entries, in order.
    QStringList entries() const;
    // Presses the entry with this label; false when there is none.
    bool press(const QString &label);

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void build();
    void place();

    QPointer<CodeEditor> m_editor;
    QPoint m_anchor;
    bool m_drawn = false;
};

} // namespace ovra::ui
