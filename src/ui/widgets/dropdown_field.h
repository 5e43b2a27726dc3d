#pragma once

#include <QStringList>
#include <QWidget>

class QMenu;

// A labelled field that shows the chosen option and opens the list of options below itself.
// Up and Down change the choice without opening it; Space, Enter and a click open it.

namespace ovra::ui {

class DropdownField : public QWidget
{
    Q_OBJECT

public:
    DropdownField(const QString &label, QStringList options, int currentIndex = 0,
                  QWidget *parent = nullptr);

    QString label() const { return m_label; }
    QStringList options() const { return m_options; }
    void setOptions(QStringList options, int currentIndex = 0);
    // -1 when there are no options.
    int currentIndex() const { return m_current; }
    QString currentText() const;
    void setCurrentIndex(int index);

    // Opens the list (tests reach its actions); it closes with a choice or on Escape.
    QMenu *openMenu();
    QMenu *menu() const { return m_menu; }

    QSize sizeHint() const override;

signals:
    // A choice of the user (not a setCurrentIndex of the program).
    void activated(int index);
    void currentIndexChanged(int index);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void choose(int index);

    QString m_label;
    QStringList m_options;
    int m_current = -1;
    QMenu *m_menu = nullptr;
    bool m_hovered = false;
};

} // namespace ovra::ui
