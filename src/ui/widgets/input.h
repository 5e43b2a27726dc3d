#pragma once

#include <functional>
#include <optional>

#include <QVariant>
#include <QWidget>

#include "ui/widgets/dialog.h"
#include "ui/widgets/list.h"

class QLabel;
class QPlainTextEdit;

// The small modal dialogs of the settings editors: one text, one value or key and value, and
// one option of a list. Each closes itself with its result; dismissing yields "dismissed".

namespace ovra::ui {

// An outlined text field with a floating label, hint, suffix and the validator's message
// below. Validates on user interaction: the message shows after the first edit and follows
// the typing; `validate()` shows it at once.
class FormTextField : public QWidget
{
    Q_OBJECT

public:
    struct Options
    {
        QString value;
        QString labelText;
        QString hintText;
        QString suffixText;
        int minLines = 1;
        int maxLines = 1;
        // Enter submits (otherwise it starts a new line).
        bool submitOnEnter = true;
        Validator validator;
    };

    explicit FormTextField(Options options, QWidget *parent = nullptr);

    QString text() const;
    void setText(const QString &text);
    // Runs the validator and shows its message; true when valid.
    bool validate();
    // The message shown, empty when none.
    QString errorText() const;
    QPlainTextEdit *editor() const { return m_edit; }
    // Places a widget (a drop-down button, say) inside the outline at its end, centred on the
    // field's height; the text keeps clear of it.
    void setTrailing(QWidget *widget);
    QWidget *trailing() const { return m_trailing; }

    QSize sizeHint() const override;

signals:
    void submitted();
    void textEdited();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void showError(const std::optional<QString> &error);
    void fitHeight();
    void placeTrailing();

    Options m_options;
    QWidget *m_box;
    QPlainTextEdit *m_edit;
    QLabel *m_suffix = nullptr;
    QWidget *m_trailing = nullptr;
    QLabel *m_error;
    bool m_interacted = false;
};

// Edits one text: submit (button or Enter) validates and closes with the text as typed;
// reset closes with the reset value without validating. The reset button is there only when
// the initial text differs from the reset value.
class InputDialog : public CommonDialog
{
    Q_OBJECT

public:
    struct Options
    {
        QString title;
        QString value;
        std::optional<QString> suffixText;
        std::optional<QString> labelText;
        std::optional<QString> resetValue;
        std::optional<QString> hintText;
        Validator validator;
    };

    explicit InputDialog(Options options, QWidget *parent = nullptr);

    FormTextField *field() const { return m_field; }
    QWidget *resetButton() const { return m_reset; }
    QWidget *submitButton() const { return m_submit; }

    void handleUpdate();
    void handleReset();

    struct Parts;

private:
    InputDialog(const Options &options, const Parts &parts, QWidget *parent);

    Options m_options;
    FormTextField *m_field = nullptr;
    QWidget *m_reset = nullptr;
    QWidget *m_submit = nullptr;
};

// A field of the key-and-value dialog.
struct Field
{
    QString label;
    QString value;
    Validator validator;
};

// Edits a value, or a key and a value. The result is the value text, or with a key field a
// QVariantList of [key, value]; texts are not trimmed. Empty texts show "<word> cannot be
// empty" unless the field's own validator reports first.
class AddDialog : public CommonDialog
{
    Q_OBJECT

public:
    AddDialog(const QString &title, std::optional<Field> keyField, Field valueField,
              QWidget *parent = nullptr);

    FormTextField *keyEdit() const { return m_key; }
    FormTextField *valueEdit() const { return m_value; }
    QWidget *confirmButton() const { return m_confirm; }

    void submit();

    // The key and value of a result with a key field.
    static std::pair<QString, QString> entryOf(const QVariant &result);

    struct Parts;

private:
    AddDialog(const QString &title, const Parts &parts, QWidget *parent);

    FormTextField *m_key = nullptr;
    FormTextField *m_value = nullptr;
    QWidget *m_confirm = nullptr;
};

// Picks one option: tapping a row closes with its option; activating the radio of the option
// already chosen closes with "none". Opens scrolled so the chosen option is at the top.
class OptionsDialog : public CommonDialog
{
    Q_OBJECT

public:
    OptionsDialog(const QString &title, QVariantList options, QVariant value,
                  std::function<QString(const QVariant &)> textBuilder, QWidget *parent = nullptr);

    QList<ListItem *> rows() const { return m_rows; }
    RadioGroup *group() const { return m_group; }
    struct Parts;
    // The row of the current value, none when no option equals it.
    ListItem *currentRow() const { return m_current; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    OptionsDialog(const QString &title, const Parts &parts, QWidget *parent);
    void scrollToCurrent();

    QList<ListItem *> m_rows;
    RadioGroup *m_group;
    ListItem *m_current = nullptr;
};

// Shows the dialogs over the navigator of `context` and awaits their typed results.
QCoro::Task<DialogResult<QString>> showInputDialog(QWidget *context, InputDialog::Options options);
QCoro::Task<DialogResult<QVariant>>
showOptionsDialog(QWidget *context, QString title, QVariantList options, QVariant value,
                  std::function<QString(const QVariant &)> textBuilder);

} // namespace ovra::ui
