#pragma once

#include <QWidget>

namespace ovra {

class ForgetPasswordViewModel;

namespace ui {
class AccountField;
class BusyButton;
class LinkButton;
} // namespace ui

// The password-reset page, opened over the sign-in form. It shows the run-long reset logic, so
// texts and a running countdown are still there when it opens again.
class ForgetPasswordPage : public QWidget
{
    Q_OBJECT

public:
    explicit ForgetPasswordPage(ForgetPasswordViewModel &model, QWidget *parent = nullptr);

    ui::AccountField *emailField() const { return m_email; }
    ui::AccountField *codeField() const { return m_code; }
    ui::AccountField *passwordField() const { return m_password; }
    ui::BusyButton *sendButton() const { return m_send; }
    ui::BusyButton *resetButton() const { return m_reset; }

    void sendCode();
    void resetPassword();

private:
    void showModel();

    ForgetPasswordViewModel &m_model;
    ui::AccountField *m_email;
    ui::AccountField *m_code;
    ui::AccountField *m_password;
    ui::BusyButton *m_send;
    ui::BusyButton *m_reset;
    ui::LinkButton *m_back;
};

} // namespace ovra
