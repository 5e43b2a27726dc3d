#pragma once

#include <array>

#include <qcoro/qcorotask.h>

#include "ui/widgets/dialog.h"
#include "ui/widgets/icon_button.h"
#include "viewmodel/settings/port_dialog_model.h"

class QPropertyAnimation;

namespace ovra::ui {

class CommonExpandIcon;
class FormTextField;

// The icon button that shows and hides the four extra port fields; its chevron turns with the
// flag.
class ExpandToggle : public RoundIconButton
{
    Q_OBJECT

public:
    explicit ExpandToggle(QWidget *parent = nullptr);
    void setExpanded(bool expanded);
    bool isExpanded() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    CommonExpandIcon *m_chevron;
};

// The five listener ports in one form: the mixed port, and behind the toggle the HTTP, SOCKS,
// redirect and transparent-proxy ports. Submit (or Enter) checks all five and writes them;
// Reset, once confirmed, writes the default ports. Both close the dialog.
class PortDialog : public CommonDialog
{
    Q_OBJECT

public:
    explicit PortDialog(const ViewModelContext &state, QWidget *parent = nullptr);

    PortDialogModel *model() const { return m_model; }
    FormTextField *field(PortField field) const { return m_fields[std::size_t(field)]; }
    ExpandToggle *expandToggle() const { return m_toggle; }
    QAbstractButton *resetButton() const { return m_reset; }
    QAbstractButton *submitButton() const { return m_submit; }
    // Whether the four extra fields are shown (or opening).
    bool extraFieldsShown() const;

    void submit();
    // Asks to confirm, then writes the default ports.
    void runReset();

    struct Parts;

private:
    PortDialog(PortDialogModel *model, QWidget *parent);
    PortDialog(PortDialogModel *model, const Parts &parts, QWidget *parent);
    void showExpanded(bool animate);

    PortDialogModel *m_model;
    std::array<FormTextField *, kPortFieldCount> m_fields{};
    QWidget *m_extra = nullptr;
    ExpandToggle *m_toggle = nullptr;
    QAbstractButton *m_reset = nullptr;
    QAbstractButton *m_submit = nullptr;
    QPropertyAnimation *m_animation = nullptr;
};

// Opens the port dialog over the navigator of `context`; completes when it closes.
QCoro::Task<void> showPortDialog(QWidget *context, const ViewModelContext &state);

} // namespace ovra::ui
