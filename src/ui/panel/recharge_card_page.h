/*
 * Declares the recharge and gift cards page, built on a CardViewModel that it creates and owns as
 * a child. viewModel() gives owners direct access to that view model. The private members are the
 * widgets that refresh rewrites after each change in the view model, together with the helpers
 * that build the page, its card rows and its two dialogs.
 */
#pragma once

#include <QWidget>

#include "viewmodel/account/card_view_model.h"

class QLabel;
class QLineEdit;
class QVBoxLayout;

namespace ovra {
class AccountSession;
}

namespace ovra::ui {

namespace account_parts {
class BusyButton;
}

// The recharge and gift cards page: how it works, creating a card, redeeming a code and the
// cards created.
class RechargeCardPage : public QWidget
{
    Q_OBJECT

public:
    explicit RechargeCardPage(AccountSession &session, QWidget *parent = nullptr);

    CardViewModel &viewModel() { return *m_vm; }

private:
    QWidget *buildBody();
    void refresh();
    void rebuildCards();
    void showCreated(const RechargeCardCreateResult &card);
    QCoro::Task<bool> confirmGiftCard(GiftCardPreview preview);
    void copy(const QString &text, const QString &message);

    // Created in the constructor with the page as parent and never null afterwards; the other
    // pointers are set by buildBody.
    CardViewModel *m_vm;
    QLabel *m_disabled = nullptr;
    QWidget *m_rules = nullptr;
    QLabel *m_rulesText = nullptr;
    QLabel *m_funds = nullptr;
    QLineEdit *m_faceValue = nullptr;
    account_parts::BusyButton *m_create = nullptr;
    QLineEdit *m_code = nullptr;
    account_parts::BusyButton *m_redeem = nullptr;
    QVBoxLayout *m_cardList = nullptr;
};

} // namespace ovra::ui
