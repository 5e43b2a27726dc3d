/*
 * Builds the registration form lazily: the constructor shows a spinner until the view model
 * reports its configuration as loaded, then buildForm creates the fields once, and showConfig
 * keeps the suffix dropdown and the invite label in step with the model. The fragment does no
 * validation of its own: submit hands the three texts to the model and shows the per-field errors
 * it returns. Busy state, success and failure come back later through the model's signals. Every
 * field pointer stays null until buildForm runs, so each handler that can fire before that checks
 * one first.
 */
#include "ui/panel/register_fragment.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "l10n/app_localizations.h"
#include "viewmodel/account/register_view_model.h"
#include "ui/panel/account_form_kit.h"
#include "ui/widgets/dropdown_field.h"
#include "ui/widgets/loading.h"

namespace ovra {

RegisterFragment::RegisterFragment(GuestConfigProvider &guestConfig, QWidget *parent)
    : QWidget(parent)
    , m_model(new RegisterViewModel(guestConfig, this))
{
    setAutoFillBackground(true);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // With the configuration already held, the form is built at once and no spinner is ever made.
    if (m_model->isConfigLoaded()) {
        buildForm();
    } else {
        m_loading = new ui::CommonCircleLoading;
        m_loading->setFixedSize(48, 48);
        outer->addWidget(m_loading, 0, Qt::AlignCenter);
    }
    // m_prefix marks that the form exists: the first configChanged builds it, and later ones only
    // refresh the options and the invite label.
    connect(m_model, &RegisterViewModel::configChanged, this, [this] {
        if (!m_prefix)
            buildForm();
        // After a fresh build this runs showConfig a second time; it changes nothing then, since
        // the options already match.
        showConfig();
    });
    // Busy state can change before the form exists, so the button is checked first.
    connect(m_model, &RegisterViewModel::busyChanged, this, [this] {
        if (m_button)
            m_button->setBusy(m_model->isBusy());
    });
    connect(m_model, &RegisterViewModel::succeeded, this, [this](const QString &message) {
        // Spent: nothing of it stays, whether the page goes or is only hidden.
        if (m_password)
            m_password->setText(QString());
        // The model's success message goes to the page that closes the form.
        ui::closeFormPage(this, message);
    });
    connect(m_model, &RegisterViewModel::failed, this,
            [this](const QString &message) { ui::showErrorMessage(this, message); });
}

void RegisterFragment::buildForm()
{
    // Deleting the spinner takes it out of the outer layout; the card then goes into the same
    // layout, reached through layout().
    if (m_loading) {
        delete m_loading;
        m_loading = nullptr;
    }
    auto *card = new ui::AccountFormCard;
    layout()->addWidget(card);
    QVBoxLayout *column = card->column();
    column->addWidget(ui::formTitle(&AppLocalizations::registerTitle));
    column->addWidget(ui::formSubtitle(&AppLocalizations::registerSubtitle));
    column->addSpacing(12);

    m_prefix = new ui::AccountField(&AppLocalizations::registerEmailLabel, ui::MaterialIcon::email);
    m_prefix->setObjectName(QStringLiteral("registerEmailPrefix"));
    // The dropdown has no visible label of its own, so its accessible name carries the e-mail
    // label, read again on each language change below.
    m_suffix = new ui::DropdownField(QString(), m_model->suffixes());
    m_suffix->setObjectName(QStringLiteral("registerEmailSuffix"));
    m_suffix->setAccessibleName(appLocalizations.registerEmailLabel());
    auto *emailRow = new QHBoxLayout;
    emailRow->setSpacing(8);
    emailRow->addWidget(m_prefix, 1);
    emailRow->addWidget(m_suffix, 0, Qt::AlignTop);
    column->addLayout(emailRow);

    m_password = new ui::AccountField(&AppLocalizations::registerPasswordLabel,
                                      ui::MaterialIcon::lock, true);
    m_password->setObjectName(QStringLiteral("registerPassword"));
    column->addWidget(m_password);
    m_invite = new ui::AccountField(appLocalizations.registerInviteCodeOptionalLabel(),
                                    ui::MaterialIcon::cardGiftcard);
    m_invite->setObjectName(QStringLiteral("registerInviteCode"));
    column->addWidget(m_invite);

    m_button = new ui::BusyButton(&AppLocalizations::registerButton);
    m_button->setObjectName(QStringLiteral("registerButton"));
    column->addWidget(m_button);
    m_back = new ui::LinkButton(&AppLocalizations::registerBackToLogin, ui::MaterialIcon::arrowBack);
    m_back->setObjectName(QStringLiteral("registerBackToLogin"));
    column->addWidget(m_back, 0, Qt::AlignHCenter);
    column->addStretch(1);

    // The choice goes to the model at once, so selectedSuffix is current whenever showConfig has
    // to rebuild the options.
    connect(m_suffix, &ui::DropdownField::activated, this,
            [this] { m_model->selectSuffix(m_suffix->currentText()); });
    connect(m_password, &ui::AccountField::hideToggled, m_password,
            &ui::AccountField::setTextHidden);
    connect(m_button, &QAbstractButton::clicked, this, &RegisterFragment::submit);
    connect(m_back, &QAbstractButton::clicked, this, [this] { ui::closeFormPage(this); });
    // The accessible name and the invite label are taken from the catalogue when set, so a
    // language change reads both again.
    ui::followLanguageChanges(card, [this] {
        m_suffix->setAccessibleName(appLocalizations.registerEmailLabel());
        showConfig();
    });
    showConfig();
    m_prefix->setFocus(Qt::OtherFocusReason);
}

void RegisterFragment::showConfig()
{
    if (!m_suffix)
        return;
    const QStringList suffixes = m_model->suffixes();
    // Options are replaced only when the list differs, so an unchanged list keeps the user's
    // choice. The new index is that of the model's selected suffix; indexOf gives -1 for one not
    // in the list, which std::max turns into 0. For example, with suffixes {a, b} and selection c,
    // the first option is picked.
    if (m_suffix->options() != suffixes)
        m_suffix->setOptions(suffixes, std::max(0, int(suffixes.indexOf(m_model->selectedSuffix()))));
    m_invite->setLabel(m_model->isInviteRequired()
                           ? appLocalizations.registerInviteCodeRequiredLabel()
                           : appLocalizations.registerInviteCodeOptionalLabel());
}

void RegisterFragment::submit()
{
    // Ignored before the form exists and while a request is in flight, so a second click cannot
    // start a second registration.
    if (!m_prefix || m_model->isBusy())
        return;
    // submit returns the field errors at once; the outcome of the request itself arrives later as
    // succeeded or failed.
    const RegisterViewModel::Errors errors =
        m_model->submit(m_prefix->text(), m_password->text(), m_invite->text());
    // Every field's error is set on each submit, nullptr where the model found nothing wrong with
    // it.
    m_prefix->setError(errors.emailPrefix.value_or(nullptr));
    m_password->setError(errors.password.value_or(nullptr));
    m_invite->setError(errors.inviteCode.value_or(nullptr));
}

} // namespace ovra

#include "moc_register_fragment.cpp"
