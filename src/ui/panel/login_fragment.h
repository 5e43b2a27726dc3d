#pragma once

#include <functional>

#include <QWidget>

namespace ovra {

class LoginViewModel;

namespace ui {
class AccountField;
class BusyButton;
class CommonCheckBox;
class FormErrorText;
class LinkButton;
} // namespace ui

// The sign-in form. The user centre shows it while nobody is signed in; its links open the
// registration and password-reset pages on top of the current page.
class LoginFragment : public QWidget
{
    Q_OBJECT

public:
    // Opens a sub-page by id ("register", "forgotPassword").
    using OpenPage = std::function<void(const QString &id)>;

    LoginFragment(LoginViewModel &model, OpenPage openPage, QWidget *parent = nullptr);

    ui::AccountField *emailField() const { return m_email; }
    ui::AccountField *passwordField() const { return m_password; }
    ui::CommonCheckBox *rememberBox() const { return m_remember; }
    ui::BusyButton *signInButton() const { return m_button; }
    ui::FormErrorText *errorText() const { return m_error; }
    ui::LinkButton *registerLink() const { return m_registerLink; }
    ui::LinkButton *forgotLink() const { return m_forgotLink; }

    void setOpenPage(OpenPage openPage) { m_openPage = std::move(openPage); }

    // The submit step (the button, or Enter in the password field).
    void submit();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void showState();
    void loadRemembered();

    LoginViewModel &m_model;
    OpenPage m_openPage;
    ui::AccountField *m_email;
    ui::AccountField *m_password;
    ui::CommonCheckBox *m_remember;
    ui::BusyButton *m_button;
    ui::FormErrorText *m_error;
    ui::LinkButton *m_registerLink;
    ui::LinkButton *m_forgotLink;
};

} // namespace ovra
