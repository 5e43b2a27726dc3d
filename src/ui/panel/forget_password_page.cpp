/*
 * Builds the password-reset form over a view model that holds its texts, countdown and busy state.
 * Field edits go into the model through its setters, and each model change comes back through
 * showModel, which refreshes the widgets. The send and reset buttons start coroutines that await
 * the model's calls. Errors are shown only while the page still exists. A successful reset closes
 * the page with a success message, and the back link closes it without one.
 */
#include "ui/panel/forget_password_page.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

#include "l10n/app_localizations.h"
#include "viewmodel/account/forget_password_view_model.h"
#include "panel/panel_answer.h"
#include "ui/panel/account_form_kit.h"

namespace ovra {

namespace {
// The send button's width is fixed, so its changing label from the model does not resize the code
// field beside it.
constexpr int kSendCodeButtonWidth = 100;
} // namespace

ForgetPasswordPage::ForgetPasswordPage(ForgetPasswordViewModel &model, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
{
    setAutoFillBackground(true);
    auto *card = new ui::AccountFormCard;
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(card);
    QVBoxLayout *column = card->column();
    column->addWidget(ui::formTitle(&AppLocalizations::forgetPwdTitle));
    column->addWidget(ui::formSubtitle(&AppLocalizations::forgetPwdSubtitle));
    column->addSpacing(12);

    m_email = new ui::AccountField(&AppLocalizations::forgetPwdEmailLabel, ui::MaterialIcon::email);
    m_email->setObjectName(QStringLiteral("forgetPwdEmail"));
    column->addWidget(m_email);

    m_code = new ui::AccountField(&AppLocalizations::forgetPwdEmailCodeLabel,
                                  ui::MaterialIcon::verifiedUser);
    m_code->setObjectName(QStringLiteral("forgetPwdCode"));
    m_send = new ui::BusyButton(appLocalizations.forgetPwdSendCode());
    m_send->setObjectName(QStringLiteral("forgetPwdSendCode"));
    m_send->setFixedWidth(kSendCodeButtonWidth);
    auto *codeRow = new QHBoxLayout;
    codeRow->setSpacing(8);
    codeRow->addWidget(m_code, 1);
    // AlignTop pins the button to the top of the row instead of centring it against the field's
    // full height.
    codeRow->addWidget(m_send, 0, Qt::AlignTop);
    column->addLayout(codeRow);

    m_password = new ui::AccountField(&AppLocalizations::forgetPwdNewPasswordLabel,
                                      ui::MaterialIcon::lock, true);
    m_password->setObjectName(QStringLiteral("forgetPwdNewPassword"));
    column->addWidget(m_password);

    m_reset = new ui::BusyButton(&AppLocalizations::forgetPwdResetButton);
    m_reset->setObjectName(QStringLiteral("forgetPwdResetButton"));
    m_reset->setKeepLabelWhileBusy(true);
    column->addWidget(m_reset);
    m_back = new ui::LinkButton(&AppLocalizations::forgetPwdBackToLogin);
    m_back->setObjectName(QStringLiteral("forgetPwdBackToLogin"));
    column->addWidget(m_back, 0, Qt::AlignHCenter);
    column->addStretch(1);

    // The texts live in the model: a page opened again shows them as they were left.
    m_email->setText(m_model.email());
    m_code->setText(m_model.code());
    m_password->setText(m_model.newPassword());
    // These connections are made only after the fields are filled, so any textChanged from that
    // filling cannot reach the setters.
    connect(m_email, &ui::AccountField::textChanged, &m_model, &ForgetPasswordViewModel::setEmail);
    connect(m_code, &ui::AccountField::textChanged, &m_model, &ForgetPasswordViewModel::setCode);
    connect(m_password, &ui::AccountField::textChanged, &m_model,
            &ForgetPasswordViewModel::setNewPassword);
    connect(m_password, &ui::AccountField::hideToggled, &m_model,
            &ForgetPasswordViewModel::togglePasswordVisibility);
    connect(m_send, &QAbstractButton::clicked, this, &ForgetPasswordPage::sendCode);
    connect(m_reset, &QAbstractButton::clicked, this, &ForgetPasswordPage::resetPassword);
    connect(m_back, &QAbstractButton::clicked, this, [this] { ui::closeFormPage(this); });
    connect(&m_model, &ForgetPasswordViewModel::changed, this, &ForgetPasswordPage::showModel);
    // Runs showModel again on a language change, because the send button's text comes from the
    // model and not from a localized label.
    ui::followLanguageChanges(this, [this] { showModel(); });
    showModel();
}

void ForgetPasswordPage::showModel()
{
    // The model drops the code and the password once they are spent.
    if (m_code->text() != m_model.code())
        m_code->setText(m_model.code());
    // Each text is compared first, so a field that already matches the model is left alone and
    // keeps its cursor and undo history.
    if (m_password->text() != m_model.newPassword())
        m_password->setText(m_model.newPassword());
    m_send->setText(m_model.sendButtonText());
    m_send->setAccessibleName(m_model.sendButtonText());
    const bool canSend = m_model.canSendCode();
    // A disabled button hands the focus to the next field (the new password); the code is
    // what the user types once it is sent.
    if (!canSend && m_send->hasFocus())
        m_code->editor()->setFocus(Qt::OtherFocusReason);
    m_send->setEnabled(canSend);
    m_reset->setBusy(m_model.isBusy());
    m_password->setTextHidden(m_model.isPasswordHidden());
    m_send->update();
}

void ForgetPasswordPage::sendCode()
{
    // The check is repeated here because sendCode is public and can be called directly, not only
    // through the enabled button.
    if (!m_model.canSendCode())
        return;
    // The coroutine holds a QPointer, so a page closed while the request is pending is never
    // touched afterwards. The model is taken by reference and must outlive the request.
    [](QPointer<ForgetPasswordPage> self, ForgetPasswordViewModel &model) -> QCoro::Task<void> {
        try {
            // The task is created inside the try, so an exception thrown while starting the call
            // is caught as well as one raised at co_await.
            auto send = model.sendVerificationCode();
            co_await std::move(send);
        } catch (const std::exception &error) {
            if (self)
                ui::showErrorMessage(
                    self, refusalToMessage(error, appLocalizations.forgetPwdCodeSendFailedRetry()));
        }
    }(this, m_model);
}

void ForgetPasswordPage::resetPassword()
{
    // Busy is the only check here, because the validation below decides whether the fields are
    // complete.
    if (m_model.isBusy())
        return;
    const ForgetPasswordViewModel::Errors errors = m_model.validate();
    // Every field's error is set on each attempt, so nullptr clears a message left from an earlier
    // try once that field is valid.
    m_email->setError(errors.email.value_or(nullptr));
    m_code->setError(errors.code.value_or(nullptr));
    m_password->setError(errors.newPassword.value_or(nullptr));
    if (!errors.ok())
        return;
    [](QPointer<ForgetPasswordPage> self, ForgetPasswordViewModel &model) -> QCoro::Task<void> {
        try {
            auto reset = model.resetPassword();
            co_await std::move(reset);
            // The page closes only after the reset succeeds, and closeFormPage gets the success
            // text.
            if (self)
                ui::closeFormPage(self, appLocalizations.forgetPwdResetSuccess());
        } catch (const std::exception &error) {
            if (self)
                ui::showErrorMessage(
                    self, refusalToMessage(error, appLocalizations.forgetPwdResetFailedRetry()));
        }
    }(this, m_model);
}

} // namespace ovra

#include "moc_forget_password_page.cpp"
