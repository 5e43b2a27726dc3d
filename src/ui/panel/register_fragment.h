#pragma once

#include <QWidget>

namespace ovra {

class GuestConfigProvider;
class RegisterViewModel;

namespace ui {
class AccountField;
class BusyButton;
class DropdownField;
class LinkButton;
} // namespace ui

// The registration page, opened over the sign-in form. While the panel's public configuration
// loads it shows a progress indicator; then the form. It closes itself after a registration.
class RegisterFragment : public QWidget
{
    Q_OBJECT

public:
    explicit RegisterFragment(GuestConfigProvider &guestConfig, QWidget *parent = nullptr);

    RegisterViewModel *model() const { return m_model; }
    // None while the configuration loads.
    ui::AccountField *prefixField() const { return m_prefix; }
    ui::DropdownField *suffixField() const { return m_suffix; }
    ui::AccountField *passwordField() const { return m_password; }
    ui::AccountField *inviteField() const { return m_invite; }
    ui::BusyButton *registerButton() const { return m_button; }

    void submit();

private:
    void buildForm();
    void showConfig();

    RegisterViewModel *m_model;
    QWidget *m_loading = nullptr;
    ui::AccountField *m_prefix = nullptr;
    ui::DropdownField *m_suffix = nullptr;
    ui::AccountField *m_password = nullptr;
    ui::AccountField *m_invite = nullptr;
    ui::BusyButton *m_button = nullptr;
    ui::LinkButton *m_back = nullptr;
};

} // namespace ovra
