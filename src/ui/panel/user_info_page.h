#pragma once

#include <functional>

#include <QWidget>

#include "viewmodel/account/user_center_view_model.h"

class QLabel;
class QVariantAnimation;
class QLineEdit;
class QStackedLayout;

namespace ovra {
class AccountSession;
class PageRegistry;
} // namespace ovra

namespace ovra::ui {

class CommonSwitch;
class GlyphView;
class TooltipText;
namespace account_parts {
class BusyButton;
class EntryRow;
class HeightReveal;
} // namespace account_parts

// The user centre: the sign-in prompt while nobody is signed in, otherwise the account card,
// the help and support card and the sign-out button.
class UserInfoPage : public QWidget
{
    Q_OBJECT

public:
    UserInfoPage(AccountSession &session, PageRegistry &registry, QWidget *parent = nullptr);

    UserCenterViewModel &viewModel() { return *m_vm; }
    // Whether the account view is still fading in (it does once, when the page is created).
    bool isFadingIn() const;

private:
    QWidget *buildSignIn();
    QWidget *buildAccount();
    QWidget *buildAccountCard();
    QWidget *buildHelpCard();
    void refresh();
    void closeAccountForms();
    void openSubPage(const QString &id);
    void confirmAndLogout();
    void showAutoRenewHelp();

    UserCenterViewModel *m_vm;
    PageRegistry &m_registry;
    QStackedLayout *m_stack = nullptr;
    QLabel *m_avatar = nullptr;
    TooltipText *m_email = nullptr;
    TooltipText *m_planTag = nullptr;
    TooltipText *m_expiryTag = nullptr;
    QLabel *m_balance = nullptr;
    QLabel *m_traffic = nullptr;
    GlyphView *m_detailsIcon = nullptr;
    QWidget *m_details = nullptr;
    account_parts::HeightReveal *m_detailsReveal = nullptr;
    QVariantAnimation *m_fadeIn = nullptr;
    CommonSwitch *m_autoRenewal = nullptr;
    CommonSwitch *m_remindExpire = nullptr;
    CommonSwitch *m_remindTraffic = nullptr;
    account_parts::EntryRow *m_depositTile = nullptr;
    QWidget *m_depositPanel = nullptr;
    QLineEdit *m_depositAmount = nullptr;
    account_parts::BusyButton *m_depositButton = nullptr;
};

} // namespace ovra::ui
