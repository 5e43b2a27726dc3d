#pragma once

#include <optional>

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include "common/timing.h"
#include "panel/panel_services.h"
#include "viewmodel/account/field_message.h"

namespace ovra {

namespace timing {
// One step of the countdown before another verification code may be asked for.
inline constexpr ovra::timing::Interval kVerificationCodeStep{std::chrono::seconds(1)};
} // namespace timing

// The password-reset page's texts, flags and requests. One lives for the whole run: closing the
// page clears nothing and a countdown keeps running while it is closed.
class ForgetPasswordViewModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool canSendCode READ canSendCode NOTIFY changed)
    Q_PROPERTY(int countdown READ countdown NOTIFY changed)

public:
    static constexpr int kCountdownSeconds = 60;
    static constexpr int kMinPasswordLength = 6;

    struct Errors
    {
        std::optional<FieldMessage> email;
        std::optional<FieldMessage> code;
        std::optional<FieldMessage> newPassword;
        bool ok() const { return !email && !code && !newPassword; }
    };

    explicit ForgetPasswordViewModel(QObject *parent = nullptr);

    QString email() const { return m_email; }
    QString code() const { return m_code; }
    QString newPassword() const { return m_newPassword; }
    void setEmail(const QString &email);
    void setCode(const QString &code);
    void setNewPassword(const QString &password);

    bool isBusy() const { return m_busy; }
    bool isSending() const { return m_sending; }
    int countdown() const { return m_countdown; }
    bool isPasswordHidden() const { return m_passwordHidden; }
    void togglePasswordVisibility();
    // Forgets the code and the new password (the e-mail stays) and hides the password again:
    // after a reset they are spent.
    void clearSecrets();

    // The e-mail passes the check and no code request or countdown runs.
    bool canSendCode() const;
    // "Send", or the seconds left while sending.
    QString sendButtonText() const;

    // The e-mail must be a valid address, the code not blank, the new password at least six
    // characters as typed (it is sent as typed).
    Errors validate() const;

    // Requests a code for the trimmed e-mail and counts 60 seconds down; completes when the
    // countdown ends. Only a "success" answer counts: on any failure the flags are restored and
    // the failure reaches the caller.
    QCoro::Task<void> sendVerificationCode();
    // Sends the reset (e-mail and code trimmed, the password as typed). Only a "success" answer
    // counts, and clears the code and the password; a failure reaches the caller after the busy
    // flag is cleared.
    QCoro::Task<void> resetPassword();

signals:
    void changed();

private:
    void notify() { emit changed(); }

    AuthService m_auth;
    QString m_email;
    QString m_code;
    QString m_newPassword;
    bool m_busy = false;
    bool m_sending = false;
    int m_countdown = kCountdownSeconds;
    bool m_passwordHidden = true;
};

} // namespace ovra
