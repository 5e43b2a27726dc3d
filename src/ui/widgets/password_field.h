#pragma once

#include <QWidget>

class QLineEdit;
class QLabel;

// A password entry with a show/hide toggle at its end. The text is hidden at first; the toggle
// shows it as typed and hides it again. Copying out of a hidden field is not possible.

namespace ovra::ui {

class FilledButton;

class PasswordField : public QWidget
{
    Q_OBJECT

public:
    explicit PasswordField(const QString &label = {}, QWidget *parent = nullptr);

    QString text() const;
    void setText(const QString &text);
    bool isTextVisible() const { return m_visible; }
    void setTextVisible(bool visible);
    QLineEdit *editor() const { return m_edit; }
    FilledButton *toggle() const { return m_toggle; }

    QSize sizeHint() const override;

signals:
    void textChanged(const QString &text);
    void submitted();

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void applyTheme();

    QLabel *m_label;
    QLineEdit *m_edit;
    FilledButton *m_toggle;
    bool m_visible = false;
};

} // namespace ovra::ui
