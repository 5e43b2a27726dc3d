/*
 * Turns the first-connection stage and the proxy's run state into what the dashboard's start
 * control shows, and sends its taps to the app controller. The constructor reads the run state,
 * then watchStage hooks the first-connection notifier once it exists. Login and sign-in changes
 * call watchStage again, because that notifier may be made later. Every change goes through
 * refresh, which recomputes the key from the stage and the run state and emits changed only when
 * the key or the running flag moved. kind and the text getters read that cached state, while
 * toggle, loginAction and retry do nothing when their controller or notifier is missing.
 */
#include "viewmodel/dashboard/start_button_view_model.h"

#include <QPointer>

#include "app/app_controller.h"
#include "app/profile_sync.h"
#include "app/app_state.h"
#include "model/config.h"
#include "common/app_log.h"
#include "common/async.h"
#include "common/exception_text.h"
#include "l10n/app_localizations.h"
#include "state/notifiers.h"

namespace ovra {

StartButtonViewModel::StartButtonViewModel(const ViewModelContext &context, QObject *parent)
    : QObject(parent)
    , m_context(context)
{
    // Seeded before the first refresh, so that refresh emits only when the computed key differs
    // from the still-empty m_key.
    m_running = context.appState.runTime.has_value();
    // Connects to the stage if it exists and always runs refresh, so the cached state is filled
    // before any view reads it.
    watchStage();
    // The first-connection state may be made after this model.
    connect(&context.notifiers.login, &Observable::changed, this, [this] { watchStage(); });
    connect(&context.notifiers.loggedIn, &Observable::changed, this, [this] { watchStage(); });
    // A run-state change leaves the stage connection alone and only needs a recompute.
    connect(&context.notifiers.runtime.runTime, &Observable::changed, this, [this] { refresh(); });
}

void StartButtonViewModel::watchStage()
{
    FirstConnectNotifier *stage = m_context.notifiers.firstConnect();
    // The check on m_stageConnection keeps repeated login or sign-in changes from adding one more
    // connection each time, which would run refresh once per duplicate.
    if (stage && !m_stageConnection)
        m_stageConnection = connect(stage, &Observable::changed, this, [this] { refresh(); });
    refresh();
}

void StartButtonViewModel::refresh()
{
    const FirstConnectNotifier *stage = m_context.notifiers.firstConnect();
    // Without an account nobody can sign in yet: the sign-in call to action.
    m_state = stage ? stage->value() : FirstConnectState{};
    const bool running = m_context.appState.runTime.has_value();
    const QString key = startControlKey(m_state, running);
    // The running flag is compared on its own because the running property and startStopLabel read
    // it directly.
    if (key == m_key && running == m_running)
        return;
    m_key = key;
    m_running = running;
    emit changed();
}

StartButtonViewModel::Kind StartButtonViewModel::kind() const
{
    // The ready and unauthenticated stages decide the kind by themselves. Only syncing looks at
    // the error fields, so an error left set while the stage is ready still shows start and stop.
    switch (m_state.stage) {
    case FirstConnectStage::ready:
        return Kind::startStop;
    case FirstConnectStage::unauthenticated:
        return Kind::login;
    case FirstConnectStage::syncing:
        break;
    }
    // A used-up subscription takes priority and needs no hasError. For example,
    // subscriptionInvalid with hasError false gives subscriptionInvalid, while networkTransient
    // with hasError false falls through to progress.
    if (m_state.errorKind == FirstConnectErrorKind::subscriptionInvalid)
        return Kind::subscriptionInvalid;
    if (m_state.errorKind != FirstConnectErrorKind::none && m_state.hasError)
        return Kind::error;
    return Kind::progress;
}

QString StartButtonViewModel::key() const
{
    return m_key;
}

QString StartButtonViewModel::startStopLabel() const
{
    // Reads the flag cached at the last refresh, not appState, so it matches the running property.
    return m_running ? appLocalizations.stop() : appLocalizations.start();
}

QString StartButtonViewModel::progressText() const
{
    // Only the profile phase has its own text; every other phase shows the subscription one.
    return m_state.phase == SyncPhase::profile ? appLocalizations.startButtonSyncingProfile()
                                               : appLocalizations.startButtonSyncingSubscription();
}

QString StartButtonViewModel::errorText() const
{
    switch (m_state.errorKind) {
    case FirstConnectErrorKind::networkTransient:
        return appLocalizations.startButtonErrorNetwork();
    case FirstConnectErrorKind::authInvalid:
        return appLocalizations.startButtonErrorAuthShort();
    case FirstConnectErrorKind::subscriptionInvalid:
        return appLocalizations.startButtonErrorSubscriptionShort();
    case FirstConnectErrorKind::profileMalformed:
        return appLocalizations.startButtonErrorProfile();
    // With no error the text is empty.
    case FirstConnectErrorKind::none:
        break;
    }
    return {};
}

QString StartButtonViewModel::loginText() const
{
    switch (m_state.errorKind) {
    case FirstConnectErrorKind::authInvalid:
        return appLocalizations.startButtonAuthExpired();
    case FirstConnectErrorKind::subscriptionInvalid:
        return appLocalizations.startButtonSubscriptionExpired();
    // Every other kind, none and network errors included, gets the generic sign-in text.
    default:
        return appLocalizations.startButtonLoginToConnect();
    }
}

void StartButtonViewModel::toggle()
{
    AppController *controller = m_context.appController();
    if (!controller)
        return;
    // Asks for the opposite of the cached running flag. The call is started by runDetached and not
    // awaited; m_running changes only when the runTime notifier fires.
    runDetached(controller->updateStatus(!m_running), QStringLiteral("updateStatus"));
}

void StartButtonViewModel::loginAction()
{
    if (m_state.errorKind == FirstConnectErrorKind::subscriptionInvalid) {
        // Emitted before the controller check, so the plan list opens even without a controller.
        emit openPlansRequested();
        return;
    }
    AppController *controller = m_context.appController();
    if (!controller)
        return;
    // The re-login prompt is for a signed-in user only: signed out, the call to action would do
    // nothing, so it opens the sign-in form.
    if (!m_context.isLoggedIn()) {
        // The sign-in form is on the user-info page.
        controller->toPage(PageLabel::userInfo);
        return;
    }
    std::optional<QString> text;
    // Only an expired session passes a notice; for any other kind the prompt gets no text.
    if (m_state.errorKind == FirstConnectErrorKind::authInvalid)
        text = appLocalizations.sessionExpiredNotice();
    runDetached(controller->profileSync().showReloginPromptIfNeeded(text),
                QStringLiteral("showReloginPromptIfNeeded"));
}

QCoro::Task<> StartButtonViewModel::retry()
{
    FirstConnectNotifier *stage = m_context.notifiers.firstConnect();
    if (!stage)
        co_return;
    try {
        co_await stage->retry();
    } catch (...) {
        appLog(AppLogLevel::warning, QStringLiteral("first connection retry failed: ") +
                                         exceptionText(std::current_exception()));
    }
}

} // namespace ovra
