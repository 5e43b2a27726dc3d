/*
 * Holds the password-reset form's e-mail, code and new password, the busy and sending flags and
 * the code-request countdown, and emits changed after each change. sendVerificationCode sets
 * sending before its request and keeps it set through a countdown of one step per interval, while
 * resetPassword sets busy for its request and, on success, spends the code and password. On a
 * failed request or success check, both restore their flags and rethrow. Both check a QPointer
 * after each await before touching the model.
 */
#include "viewmodel/account/forget_password_view_model.h"

#include <QPointer>

#include <qcoro/qcorotimer.h>

#include "common/timing.h"
#include "l10n/app_localizations.h"
#include "panel/fetch_result.h"
#include "panel/panel_answer.h"

namespace ovra {

ForgetPasswordViewModel::ForgetPasswordViewModel(QObject *parent)
    : QObject(parent)
{}

void ForgetPasswordViewModel::setEmail(const QString &email)
{
    // Each setter emits only on a real change, so setting the same text again sends no signal.
    if (m_email == email)
        return;
    m_email = email;
    notify();
}

void ForgetPasswordViewModel::setCode(const QString &code)
{
    if (m_code == code)
        return;
    m_code = code;
    notify();
}

void ForgetPasswordViewModel::setNewPassword(const QString &password)
{
    if (m_newPassword == password)
        return;
    m_newPassword = password;
    notify();
}

void ForgetPasswordViewModel::togglePasswordVisibility()
{
    m_passwordHidden = !m_passwordHidden;
    notify();
}

void ForgetPasswordViewModel::clearSecrets()
{
    // When everything is already clear and hidden, no signal is sent.
    if (m_code.isEmpty() && m_newPassword.isEmpty() && m_passwordHidden)
        return;
    m_code.clear();
    m_newPassword.clear();
    m_passwordHidden = true;
    notify();
}

bool ForgetPasswordViewModel::canSendCode() const
{
    // m_sending stays true through the whole countdown, so a new request is refused until it ends.
    return !m_sending && isValidEmail(m_email);
}

QString ForgetPasswordViewModel::sendButtonText() const
{
    return m_sending ? appLocalizations.forgetPwdCountdownSeconds(m_countdown)
                     : appLocalizations.forgetPwdSendCode();
}

ForgetPasswordViewModel::Errors ForgetPasswordViewModel::validate() const
{
    Errors errors;
    if (m_email.trimmed().isEmpty())
        errors.email = &AppLocalizations::forgetPwdEmailRequired;
    else if (!isValidEmail(m_email))
        errors.email = &AppLocalizations::forgetPwdEmailInvalid;
    if (m_code.trimmed().isEmpty())
        errors.code = &AppLocalizations::forgetPwdEmailCodeRequired;
    // The length counts untrimmed characters: five letters and a space make six and pass.
    if (m_newPassword.size() < kMinPasswordLength)
        errors.newPassword = &AppLocalizations::forgetPwdPasswordTooShort;
    return errors;
}

QCoro::Task<void> ForgetPasswordViewModel::sendVerificationCode()
{
    QPointer<ForgetPasswordViewModel> self(this);
    const QString email = m_email.trimmed();
    // The flags are set before the request, so canSendCode is already false while it runs.
    m_sending = true;
    m_countdown = kCountdownSeconds;
    notify();
    try {
        auto request = m_auth.sendVerificationCode(email);
        const Json answer = co_await std::move(request);
        requireSuccess(answer);
    } catch (...) {
        if (self) {
            m_sending = false;
            m_countdown = kCountdownSeconds;
            notify();
        }
        // The failure still reaches the caller after the flags are restored.
        throw;
    }
    // With 60 seconds and one-second steps the loop runs 60 times and shows 59 down to 1; the last
    // step clears sending.
    while (self && m_countdown > 0) {
        co_await QCoro::sleepFor(timing::kVerificationCodeStep.get());
        if (!self)
            co_return;
        --m_countdown;
        // The last step ends the sending in the same change: 0 is never shown.
        if (m_countdown == 0)
            m_sending = false;
        notify();
    }
}

QCoro::Task<void> ForgetPasswordViewModel::resetPassword()
{
    QPointer<ForgetPasswordViewModel> self(this);
    m_busy = true;
    notify();
    try {
        // The new password goes as typed: the sign-in sends it that way too.
        auto request = m_auth.resetPassword(m_email.trimmed(), m_newPassword, m_code.trimmed());
        const Json answer = co_await std::move(request);
        requireSuccess(answer);
    } catch (...) {
        if (self) {
            m_busy = false;
            notify();
        }
        throw;
    }
    if (!self)
        co_return;
    m_busy = false;
    m_code.clear();
    m_newPassword.clear();
    m_passwordHidden = true;
    notify();
}

} // namespace ovra
