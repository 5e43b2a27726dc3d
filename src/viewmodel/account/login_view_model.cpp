/*
 * Carries the sign-in form through one sign-in: checking the e-mail, saving or clearing the
 * remembered e-mail, posting the credentials, storing the returned tokens, loading the account and
 * subscription, and choosing the next page. Every state change goes through setState, which emits
 * stateChanged only when the state really differs. After each await a QPointer to the view model
 * is checked before members are touched. The form's QPointer decides whether the result reaches
 * the state, so a form closed mid-sign-in leaves the screen alone. submit starts login without
 * awaiting it, and login turns std::exception failures into the state's error message.
 */
#include "viewmodel/account/login_view_model.h"

#include <QDebug>

#include "l10n/app_localizations.h"
#include "panel/account_state.h"
#include "panel/fetch_result.h"
#include "panel/panel_account.h"
#include "panel/panel_answer.h"
#include "panel/panel_keys.h"
#include "panel/sign_in_host.h"
#include "services/preferences.h"

namespace ovra {

LoginViewModel::LoginViewModel(Preferences &preferences, UserInfoNotifier &userInfo,
                               UserSubscribeNotifier &userSubscribe, SignInHost &host,
                               QObject *parent)
    : QObject(parent)
    , m_preferences(preferences)
    , m_userInfo(userInfo)
    , m_userSubscribe(userSubscribe)
    , m_host(host)
{}

std::optional<FieldMessage> LoginViewModel::validateEmail(const QString &email)
{
    // Text made only of whitespace gets the "required" message rather than the "invalid" one.
    if (email.trimmed().isEmpty())
        return &AppLocalizations::loginEmailRequired;
    if (!isValidEmail(email))
        return &AppLocalizations::loginEmailInvalid;
    return std::nullopt;
}

QCoro::Task<QString> LoginViewModel::loadRemembered()
{
    auto read = m_preferences.getStringByKey(panel_keys::rememberedEmail);
    const std::optional<QString> email = co_await std::move(read);
    // No version of the client stores a password; one found is dropped.
    m_preferences.clearStringByKey(panel_keys::rememberedPassword);
    co_return email.value_or(QString());
}

std::optional<FieldMessage> LoginViewModel::submit(QPointer<QObject> form, const QString &email,
                                                   const QString &password, bool remember)
{
    // A second submit during a sign-in is ignored and returns no message, so the form shows
    // nothing new.
    if (m_state.isLoading)
        return std::nullopt;
    if (std::optional<FieldMessage> error = validateEmail(email))
        return error;
    // login is a coroutine that is started here and not awaited; its outcome arrives through the
    // state.
    login(form, email.trimmed(), password, remember);
    return std::nullopt;
}

void LoginViewModel::resetState()
{
    setState({});
}

void LoginViewModel::clearError()
{
    // isLoading is kept, so clearing an error while a sign-in runs does not hide the progress
    // indicator.
    setState({m_state.isLoading, std::nullopt});
}

void LoginViewModel::resetIfSignedOut()
{
    if (!m_host.accessToken())
        resetState();
}

void LoginViewModel::accountChanged()
{
    emit passwordDropped();
}

void LoginViewModel::setState(LoginState state)
{
    // Equal states are dropped, so views are not told about a change that did not happen.
    if (state == m_state)
        return;
    m_state = std::move(state);
    emit stateChanged();
}

QCoro::Task<void> LoginViewModel::login(QPointer<QObject> form, QString email, QString password,
                                        bool remember)
{
    // The coroutine may resume after the view model is destroyed; every resume point below checks
    // this pointer before touching members.
    QPointer<LoginViewModel> self(this);
    // Loading is set before the first await, so a submit made meanwhile is refused by the check in
    // submit.
    setState({true, std::nullopt});
    try {
        // The remembered e-mail changes before the request, so it stands even if the sign-in
        // then fails.
        if (remember) {
            auto save = m_preferences.saveStringByKey(panel_keys::rememberedEmail, email);
            co_await std::move(save);
        } else {
            auto clear = m_preferences.clearStringByKey(panel_keys::rememberedEmail);
            co_await std::move(clear);
        }
        auto clearPassword = m_preferences.clearStringByKey(panel_keys::rememberedPassword);
        co_await std::move(clearPassword);

        auto request = m_auth.login(email, password);
        const Json answer = co_await std::move(request);
        if (!self)
            co_return;

        // end() stands for "no data" when the answer is not an object, so the check below needs
        // only one form.
        const auto data = answer.is_object() ? answer.find("data") : answer.end();
        // The panel's success flag alone is not enough: a success without a non-null "data" also
        // counts as a failure.
        if (!isSuccessAnswer(answer) || data == answer.end() || data->is_null()) {
            // With no message in the answer, the localized loginFailed text is used and then
            // passed through the same decoding.
            const QString message =
                answerMessage(answer).value_or(appLocalizations.loginFailed());
            const std::optional<QString> decoded = decodeJsonStringBody(message);
            // A message that decodeJsonStringBody cannot read is thrown, so it ends in the catch
            // below with the generic retry text.
            if (!decoded)
                throw PanelError(QStringLiteral("the panel's message does not read: ") + message);
            // Only a form that still exists receives the message.
            if (form)
                setState({false, *decoded});
            co_return;
        }
        auto finish = finishSignIn(form, *data);
        co_await std::move(finish);
    } catch (const std::exception &error) {
        qDebug().noquote() << QStringLiteral("Login error: ") + QString::fromUtf8(error.what());
        // The exception may come after the view model is gone, so self is checked and used here.
        if (self && form)
            self->setState({false, errorToMessage(error, appLocalizations.loginFailedRetry())});
    }
}

QCoro::Task<void> LoginViewModel::finishSignIn(QPointer<QObject> form, Json data)
{
    QPointer<LoginViewModel> self(this);
    // contains is checked before operator[], so the lookup never inserts a key into the copy. A
    // missing or non-string token throws, and login's catch reports it.
    const Json *token = data.is_object() && data.contains("token") ? &data["token"] : nullptr;
    const Json *authData =
        data.is_object() && data.contains("auth_data") ? &data["auth_data"] : nullptr;
    if (!token || !token->is_string() || !authData || !authData->is_string())
        throw PanelError(QStringLiteral("the sign-in answer has no tokens"));
    const QString userToken = QString::fromStdString(token->get<std::string>());
    const QString accessToken = QString::fromStdString(authData->get<std::string>());

    // The tokens are stored before the host is told, so they are kept even if the account fetch
    // below fails.
    auto store = storeSessionTokens(m_preferences, userToken, accessToken);
    co_await std::move(store);
    if (!self)
        co_return;
    m_host.login(accessToken);
    // Emits passwordDropped, so a kept form forgets the typed password once the account has
    // changed.
    accountChanged();

    // Without the account information the user centre shows this form again; the failure ends
    // the sign-in here, the tokens stored.
    auto info = m_userInfo.fetchUserInfo();
    co_await std::move(info);
    if (!self)
        co_return;
    auto fetch = m_userSubscribe.fetchSubscription();
    co_await std::move(fetch);
    if (!self)
        co_return;

    const std::optional<UserSubscribe> held = m_userSubscribe.state().subscription;
    std::optional<AccountSubscription> subscription;
    if (held)
        subscription = accountSubscription(*held);
    const bool usable = subscription && m_host.isSubscriptionValid(*subscription);
    // No subscription leads to the sign-in-again prompt, a valid one leads to adding the profile,
    // and a held but invalid one leads to neither.
    if (!subscription) {
        auto prompt = m_host.showReloginPromptIfNeeded(
            appLocalizations.loginSubscriptionSyncFailed());
        co_await std::move(prompt);
    } else if (usable) {
        auto add = m_host.autoAddProfileFromURL();
        co_await std::move(add);
    }
    if (!self)
        co_return;

    // Examples: no subscription or an invalid one goes to purchase, a valid trial goes to
    // purchase, and a valid paid plan goes to dashboard. *subscription is read only when usable is
    // true, which implies that it holds a value.
    const bool toPlans = !usable || m_host.isTrialSubscription(*subscription);
    m_host.toPage(toPlans ? PageLabel::purchase : PageLabel::dashboard);
    // Without a form the page still changes, but no notifier appears and the state is not reset.
    if (form) {
        m_host.showNotifier(appLocalizations.loginSuccess());
        setState({});
    }
}

} // namespace ovra
