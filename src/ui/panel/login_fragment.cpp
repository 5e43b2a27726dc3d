/*
 * Builds the sign-in form on top of a login view model. It has the fields, a remember box with a
 * clickable label, the sign-in button, an error line, and links that ask the owner's callback to
 * open the registration or reset page. Submitting hands the texts to the model, which may return a
 * message for the e-mail field. The model's state changes drive the button's busy look and the
 * error line. At construction the model is reset on the next event-loop turn, and the remembered
 * e-mail is read asynchronously.
 */
#include "ui/panel/login_fragment.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

#include "l10n/app_localizations.h"
#include "viewmodel/account/login_view_model.h"
#include "ui/panel/account_form_kit.h"
#include "ui/widgets/common_check_box.h"
#include "ui/widgets/theme.h"

namespace ovra {

namespace {

// The label of the remember box: a click on it ticks the box as well.
class LoginBoxLabel : public QLabel
{
public:
    LoginBoxLabel(const QString &text, ui::CommonCheckBox *box)
        : QLabel(text)
        , m_box(box)
    {
        // Plain text, so a translated label is never read as rich text.
        setTextFormat(Qt::PlainText);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        // Only a left press toggles the box, and the event still goes on to QLabel afterwards.
        if (event->button() == Qt::LeftButton)
            m_box->toggle();
        QLabel::mousePressEvent(event);
    }

private:
    // Not owned by the label; the box sits beside it in the same row.
    ui::CommonCheckBox *m_box;
};

} // namespace

LoginFragment::LoginFragment(LoginViewModel &model, OpenPage openPage, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_openPage(std::move(openPage))
{
    setObjectName(QStringLiteral("login"));
    auto *card = new ui::AccountFormCard(this);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(card);
    QVBoxLayout *column = card->column();

    column->addWidget(ui::formTitle(&AppLocalizations::loginTitle));
    column->addWidget(ui::formSubtitle(&AppLocalizations::loginSubtitle));
    column->addSpacing(12);

    m_email = new ui::AccountField(&AppLocalizations::loginEmailLabel, ui::MaterialIcon::email);
    m_email->setObjectName(QStringLiteral("loginEmail"));
    m_email->editor()->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    column->addWidget(m_email);
    m_password = new ui::AccountField(&AppLocalizations::loginPasswordLabel,
                                      ui::MaterialIcon::lock, true);
    m_password->setObjectName(QStringLiteral("loginPassword"));
    column->addWidget(m_password);

    // The box's callback writes the value back into the box itself. The remember choice is read
    // only when submitting.
    m_remember = new ui::CommonCheckBox(false, [this](bool value) { m_remember->setValue(value); });
    m_remember->setObjectName(QStringLiteral("loginRemember"));
    m_remember->setAccessibleName(appLocalizations.loginRememberMe());
    auto *rememberLabel = new LoginBoxLabel(appLocalizations.loginRememberMe(), m_remember);
    ui::theme().bodyMedium().applyTo(rememberLabel);
    // Keeps the label's text in step with the language. The box's accessible name needs its own
    // hook, set up just below.
    ui::localizeText(rememberLabel, &AppLocalizations::loginRememberMe);
    ui::followLanguageChanges(m_remember, [this] {
        m_remember->setAccessibleName(appLocalizations.loginRememberMe());
    });
    auto *rememberRow = new QHBoxLayout;
    rememberRow->setContentsMargins(4, 0, 0, 0);
    rememberRow->setSpacing(8);
    rememberRow->addWidget(m_remember);
    rememberRow->addWidget(rememberLabel, 1);
    column->addLayout(rememberRow);

    m_button = new ui::BusyButton(&AppLocalizations::loginButton, ui::MaterialIcon::arrowForward);
    m_button->setObjectName(QStringLiteral("loginButton"));
    column->addWidget(m_button);
    m_error = new ui::FormErrorText;
    column->addWidget(m_error);

    m_registerLink =
        new ui::LinkButton(&AppLocalizations::loginRegisterLink, ui::MaterialIcon::personAdd);
    m_registerLink->setObjectName(QStringLiteral("loginRegisterLink"));
    m_forgotLink =
        new ui::LinkButton(&AppLocalizations::loginForgotPasswordLink, ui::MaterialIcon::help);
    m_forgotLink->setObjectName(QStringLiteral("loginForgotPasswordLink"));
    auto *links = new QHBoxLayout;
    links->setSpacing(8);
    links->addStretch(1);
    links->addWidget(m_registerLink);
    links->addWidget(m_forgotLink);
    links->addStretch(1);
    column->addLayout(links);
    column->addStretch(1);

    // The e-mail's Enter moves on; the password's submits.
    connect(m_email, &ui::AccountField::submitted, m_password,
            [this] { m_password->setFocus(Qt::TabFocusReason); });
    connect(m_password, &ui::AccountField::submitted, this, &LoginFragment::submit);
    connect(m_password, &ui::AccountField::hideToggled, m_password,
            &ui::AccountField::setTextHidden);
    connect(m_button, &QAbstractButton::clicked, this, &LoginFragment::submit);
    connect(m_registerLink, &QAbstractButton::clicked, this, [this] {
        if (m_openPage)
            m_openPage(QStringLiteral("register"));
    });
    connect(m_forgotLink, &QAbstractButton::clicked, this, [this] {
        if (m_openPage)
            m_openPage(QStringLiteral("forgotPassword"));
    });
    connect(&m_model, &LoginViewModel::stateChanged, this, &LoginFragment::showState);
    // The form is kept: after a sign-in, a sign-out or a session end it holds no password
    // (setText also empties the undo history, so none comes back either).
    connect(&m_model, &LoginViewModel::passwordDropped, this, [this] {
        m_password->setText(QString());
        m_password->setTextHidden(true);
    });
    // A sign-in left running by an earlier form is not this form's: start clean.
    QTimer::singleShot(0, this, [this] { m_model.resetState(); });
    connect(&ui::theme(), &ui::Theme::changed, this, [this] {
        // Each theme change also queues resetIfSignedOut for the next event-loop turn.
        QTimer::singleShot(0, this, [this] { m_model.resetIfSignedOut(); });
    });
    showState();
    loadRemembered();
}

void LoginFragment::loadRemembered()
{
    // self is a QPointer, so the coroutine can tell whether this form was destroyed while the read
    // was pending.
    QPointer<LoginFragment> self(this);
    [](QPointer<LoginFragment> self, LoginViewModel &model) -> QCoro::Task<void> {
        auto read = model.loadRemembered();
        const QString email = co_await std::move(read);
        // A destroyed form or an empty result leaves the fields as they are.
        if (!self || email.isEmpty())
            co_return;
        // This replaces anything the user typed into the e-mail field before the read finished.
        self->m_email->setText(email);
        self->m_remember->setValue(true);
    }(self, m_model);
}

void LoginFragment::submit()
{
    // The old message is cleared first, so a submit that passes the model's checks leaves no stale
    // error behind.
    m_email->setError(nullptr);
    // A remember box with no value counts as not ticked.
    const std::optional<FieldMessage> error = m_model.submit(
        this, m_email->text(), m_password->text(), m_remember->value().value_or(false));
    // A returned message is shown on the e-mail field, which then takes the focus.
    if (error) {
        m_email->setError(*error);
        m_email->setFocus(Qt::OtherFocusReason);
    }
}

void LoginFragment::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Shown again (back from the password reset or registration, or another page): the
    // messages of an earlier attempt no longer hold.
    if (!event->spontaneous()) {
        m_email->setError(nullptr);
        m_model.clearError();
    }
}

void LoginFragment::showState()
{
    // Both widgets are set from the model each time its state changes.
    m_button->setBusy(m_model.isLoading());
    m_error->setMessage(m_model.errorText());
}

} // namespace ovra

#include "moc_login_fragment.cpp"
