#pragma once

#include <QWidget>

#include "viewmodel/account/invite_view_model.h"

class QLabel;
class QStackedLayout;

namespace ovra {
class AccountSession;
}

namespace ovra::ui {

class QrCodeView;

// The invitations page: invite code, QR code of the invite link with share, save and copy,
// statistics, rules and the ready-made invitation text.
class RefererPage : public QWidget
{
    Q_OBJECT

public:
    explicit RefererPage(AccountSession &session, QWidget *parent = nullptr);

    InviteViewModel &viewModel() { return *m_vm; }
    QrCodeView *qrCode() const { return m_qr; }
    // The QR code's picture as PNG (white ground); empty when there is none.
    QByteArray qrPicturePng() const;
    void saveQrCode();
    void shareQrCode();
    void showQrOptions();
    void showInvitationSheet();

private:
    QWidget *buildContent();
    QWidget *buildFailed();
    QWidget *buildSignInAgain();
    void refresh();
    void copy(const QString &text, const QString &message);

    InviteViewModel *m_vm;
    QStackedLayout *m_stack = nullptr;
    QLabel *m_codeLabel = nullptr;
    QLabel *m_invited = nullptr;
    QLabel *m_commission = nullptr;
    QLabel *m_rule2 = nullptr;
    QrCodeView *m_qr = nullptr;
};

} // namespace ovra::ui
