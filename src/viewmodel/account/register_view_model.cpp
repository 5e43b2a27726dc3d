/*
 * Holds the registration form logic: an email built from a typed prefix and a chosen suffix,
 * validation, and the panel call. GuestConfigProvider fetches the guest configuration once and
 * emits loaded whether or not that succeeded. On that signal, RegisterViewModel re-fits its
 * selection against the suffix list, which is the panel's whitelist when it has entries and a
 * built-in list otherwise. submit validates synchronously and starts registerAccount only when the
 * form is valid and no request is in flight; the outcome arrives through succeeded or failed.
 */
#include "viewmodel/account/register_view_model.h"

#include <QPointer>

#include "l10n/app_localizations.h"
#include "panel/fetch_result.h"
#include "panel/panel_answer.h"

namespace ovra {

GuestConfigProvider::GuestConfigProvider(QObject *parent)
    : QObject(parent)
{}

void GuestConfigProvider::load()
{
    // Only the first call fetches. Later calls do nothing, even after a failed fetch, so a failure
    // is not retried.
    if (m_started)
        return;
    m_started = true;
    fetch();
}

QCoro::Task<void> GuestConfigProvider::fetch()
{
    QPointer<GuestConfigProvider> self(this);
    std::optional<GuestConfig> config;
    try {
        AuthService auth;
        auto request = auth.fetchGuestConfig();
        config = co_await std::move(request);
    } catch (const std::exception &) {
        // Without a configuration the forms use their built-in rules.
    }
    if (!self)
        co_return;
    m_value = std::move(config);
    m_loaded = true;
    emit loaded();
}

const QStringList &RegisterViewModel::builtInSuffixes()
{
    static const QStringList suffixes{
        QStringLiteral("@gmail.com"),   QStringLiteral("@outlook.com"),
        QStringLiteral("@hotmail.com"), QStringLiteral("@yahoo.com"),
        QStringLiteral("@icloud.com"),  QStringLiteral("@qq.com"),
        QStringLiteral("@163.com"),     QStringLiteral("@126.com")};
    return suffixes;
}

RegisterViewModel::RegisterViewModel(GuestConfigProvider &guestConfig, QObject *parent)
    : QObject(parent)
    , m_guestConfig(guestConfig)
    , m_selected(builtInSuffixes().first())
{
    // Connected before load() so the fetch's signal is not missed. The fitSelection call after
    // load covers a provider that had already loaded and so emits nothing more.
    connect(&m_guestConfig, &GuestConfigProvider::loaded, this, [this] {
        fitSelection();
        emit configChanged();
    });
    m_guestConfig.load();
    fitSelection();
}

QStringList RegisterViewModel::suffixes() const
{
    const std::optional<GuestConfig> &config = m_guestConfig.value();
    // A '@' is prepended to each whitelist entry; for example "mail.test" becomes "@mail.test".
    if (!config || config->emailWhitelistSuffix.isEmpty())
        return builtInSuffixes();
    QStringList out;
    for (const QString &suffix : config->emailWhitelistSuffix)
        out << QLatin1Char('@') + suffix;
    return out;
}

void RegisterViewModel::fitSelection()
{
    const QStringList list = suffixes();
    // The list is never empty here, because an empty whitelist falls back to the built-in
    // suffixes, so first() always has an element.
    if (!list.contains(m_selected))
        m_selected = list.first();
}

void RegisterViewModel::selectSuffix(const QString &suffix)
{
    // A suffix that is not in the current list is ignored.
    if (suffixes().contains(suffix))
        m_selected = suffix;
}

bool RegisterViewModel::isInviteRequired() const
{
    const std::optional<GuestConfig> &config = m_guestConfig.value();
    // Only a value of exactly 1 makes the invite code required.
    return config && config->isInviteForce == 1;
}

RegisterViewModel::Errors RegisterViewModel::validate(const QString &emailPrefix,
                                                      const QString &password,
                                                      const QString &inviteCode) const
{
    Errors errors;
    // Emptiness is tested on the untrimmed prefix, and the password length is counted in QChar
    // units.
    if (emailPrefix.isEmpty())
        errors.emailPrefix = &AppLocalizations::registerEmailPrefixRequired;
    if (password.size() < kMinPasswordLength)
        errors.password = &AppLocalizations::registerPasswordTooShort;
    if (isInviteRequired() && inviteCode.isEmpty())
        errors.inviteCode = &AppLocalizations::registerInviteCodeRequired;
    return errors;
}

RegisterViewModel::Errors RegisterViewModel::submit(const QString &emailPrefix,
                                                    const QString &password,
                                                    const QString &inviteCode)
{
    Errors errors = validate(emailPrefix, password, inviteCode);
    // Errors are returned even while busy; a valid form submitted while busy returns no errors and
    // sends nothing.
    if (errors.ok() && !m_busy)
        registerAccount(emailPrefix, password, inviteCode);
    return errors;
}

void RegisterViewModel::setBusy(bool busy)
{
    // The signal is emitted only on a real change.
    if (m_busy == busy)
        return;
    m_busy = busy;
    emit busyChanged();
}

QCoro::Task<void> RegisterViewModel::registerAccount(QString emailPrefix, QString password,
                                                     QString inviteCode)
{
    QPointer<RegisterViewModel> self(this);
    setBusy(true);
    try {
        // Re-fitted here in case the configuration arrived after the suffix was chosen.
        fitSelection();
        const QString email = emailPrefix.trimmed() + m_selected;
        // The password goes as typed: the sign-in sends it that way too.
        auto request = m_auth.registerAccount(email, password, inviteCode.trimmed(), QString());
        const Json answer = co_await std::move(request);
        if (!self)
            co_return;
        if (isSuccessAnswer(answer)) {
            setBusy(false);
            emit succeeded(appLocalizations.registerSuccess());
            co_return;
        }
        QString message = appLocalizations.registerFailed();
        // An absent or null message keeps the localized fallback; a message that is not a string
        // is raised as a PanelError.
        if (answer.is_object() && answer.contains("message") && !answer["message"].is_null()) {
            if (!answer["message"].is_string())
                throw PanelError(QStringLiteral("the panel's message is not a text"));
            message = QString::fromStdString(answer["message"].get<std::string>());
        }
        setBusy(false);
        // decodeJsonStringBody may turn the message into decoded text; when it yields nothing, the
        // message is shown as it is.
        emit failed(decodeJsonStringBody(message).value_or(message));
    } catch (const std::exception &error) {
        // Nothing is touched if the object was destroyed during the await.
        if (!self)
            co_return;
        setBusy(false);
        emit failed(errorToMessage(error, appLocalizations.registerFailedRetry()));
    }
}

} // namespace ovra
