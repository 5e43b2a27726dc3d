/*
 * Joins the account panel to the global state. The constructor installs the session-end callbacks,
 * an API base-URL observer and the purchase token source into process-wide services, and the
 * destructor empties each of them again. Subscription data is held by the UserSubscribeNotifier:
 * subscription() and currentSubscription() read its held value, and a stateChanged that changes
 * that value is passed on as subscriptionChanged. Signing out of the global state clears user
 * info, subscription and orders through clearUserSession. reportProfileFetchFailure does nothing
 * until installInto has recorded the first-connection notifier.
 */
#include "panel/panel_account.h"

#include "app/app_controller.h"
#include "app/global_state.h"
#include "panel/account_session.h"
#include "panel/auth_response_handler.h"
#include "panel/client_update.h"
#include "panel/http_service.h"
#include "panel/panel_keys.h"
#include "panel/panel_services.h"
#include "state/first_connection.h"
#include "state/notifiers.h"

namespace ovra {
namespace {

// Maps each FetchResult alternative onto one outcome. std::visit does not compile unless every
// alternative has an overload, so a new alternative in FetchResult needs a case here.
SubscriptionFetchOutcome outcomeOf(const FetchResult &result)
{
    struct Visitor
    {
        SubscriptionFetchOutcome operator()(const FetchResultOk &) const
        {
            return SubscriptionFetchOutcome::ok;
        }
        SubscriptionFetchOutcome operator()(const FetchResultAuthInvalid &) const
        {
            return SubscriptionFetchOutcome::authInvalid;
        }
        SubscriptionFetchOutcome operator()(const FetchResultTransient &) const
        {
            return SubscriptionFetchOutcome::transient;
        }
        SubscriptionFetchOutcome operator()(const FetchResultMalformed &) const
        {
            return SubscriptionFetchOutcome::malformed;
        }
    };
    return std::visit(Visitor{}, result);
}

} // namespace

// Copies the fields one by one and takes the plan name from the nested plan record.
AccountSubscription accountSubscription(const UserSubscribe &subscription)
{
    AccountSubscription out;
    out.planId = subscription.planId;
    out.token = subscription.token;
    out.expiredAt = subscription.expiredAt;
    out.u = subscription.u;
    out.d = subscription.d;
    out.transferEnable = subscription.transferEnable;
    out.planName = subscription.plan.name;
    return out;
}

// Members are built in declaration order, so m_bridge exists before m_userSubscribe takes it. The
// orders' token source reads state.accessToken on every call rather than once.
PanelAccount::PanelAccount(GlobalState &state, QObject *parent)
    : FirstConnectAccount(parent)
    , m_state(state)
    , m_bridge(state)
    , m_userInfo(state.preferences())
    , m_userSubscribe(state.preferences(), m_bridge)
    , m_orders([&state] { return state.accessToken; })
{
    // The installed callbacks hold references to m_bridge and the preferences, so the destructor
    // must empty them.
    installSessionEndHandler(AuthResponseHandler::instance(), m_bridge, state.preferences());
    // The account may be created after the choice has run; the state then takes it now.
    m_state.apiBaseUrl = HttpService::baseUrl();
    // Keeps state.apiBaseUrl in step with every later change of the HTTP service's base URL.
    HttpService::setBaseUrlObserver(
        [&state](const QString &baseUrl) { state.apiBaseUrl = baseUrl; });
    // The process-wide purchase service reads the token through this lambda on each use, so it
    // always sees the current token.
    purchaseService().setAccessTokenSource([&state] { return state.accessToken; });
    // Every sign-out forgets the account, also one made before the controller exists.
    connect(&state, &GlobalState::loginStateChanged, this, [this](bool loggedIn) {
        // Only a change to signed-out clears anything; a sign-in leaves the held data as it is.
        if (!loggedIn)
            clearUserSession();
    });
    // Loading flips are not news to the first-connection state; a new subscription is.
    connect(&m_userSubscribe, &UserSubscribeNotifier::stateChanged, this, [this] {
        // Compares the held subscription itself, not the whole state. For example, a loading flag
        // that goes true and then false around the same subscription emits nothing, while a change
        // from none to a value emits once.
        if (m_userSubscribe.state().subscription == m_announced)
            return;
        m_announced = m_userSubscribe.state().subscription;
        emit subscriptionChanged();
    });
    // Made last: the pages hear of a sign-out once this account has forgotten its user.
    m_session = new GlobalAccountSession(state, *this, this);
}

// Empties every callback the constructor installed, so that process-wide services cannot call into
// this account's members after they are gone.
PanelAccount::~PanelAccount()
{
    AuthResponseHandler &handler = AuthResponseHandler::instance();
    handler.stopProxyCallback = {};
    handler.clearTokensCallback = {};
    handler.signOutCallback = {};
    handler.noticeCallback = {};
    HttpService::setBaseUrlObserver({});
    purchaseService().setAccessTokenSource({});
    // The notifiers may outlive this account (the process-wide ones do): their first-connection
    // state must not read it afterwards. A live state means its notifiers are alive too.
    if (m_firstConnect && m_notifiers)
        m_notifiers->removeAccount(*this);
}

// Initialises the HTTP service first and then loads the cached subscription into m_userSubscribe.
// A resulting change reaches the stateChanged handler wired in the constructor.
void PanelAccount::startAtLaunch()
{
    HttpService::initialize();
    m_userSubscribe.loadSubscription();
}

// Records both the notifier and its owner so the destructor can remove this account.
// m_firstConnect is a QPointer, so it becomes null if the notifier is destroyed first, and removal
// is then skipped.
FirstConnectNotifier &PanelAccount::installInto(Notifiers &notifiers)
{
    FirstConnectNotifier &firstConnect = notifiers.installAccount(*this);
    m_firstConnect = &firstConnect;
    m_notifiers = &notifiers;
    return firstConnect;
}

// Returns none while no subscription is held; otherwise it passes on only the expiry, the two
// counters and the transfer limit.
std::optional<SubscriptionAllowance> PanelAccount::subscription() const
{
    const std::optional<UserSubscribe> &held = m_userSubscribe.state().subscription;
    if (!held)
        return std::nullopt;
    return SubscriptionAllowance{held->expiredAt, held->u, held->d, held->transferEnable};
}

// Awaits the notifier's fetch and reduces its FetchResult to the outcome enum through outcomeOf.
QCoro::Task<SubscriptionFetchOutcome> PanelAccount::fetchSubscription()
{
    auto fetch = m_userSubscribe.fetchSubscription();
    const FetchResult result = co_await std::move(fetch);
    co_return outcomeOf(result);
}

QCoro::Task<bool> PanelAccount::autoAddProfileFromURL()
{
    auto add = m_bridge.autoAddProfileFromURL();
    const bool added = co_await std::move(add);
    co_return added;
}

std::optional<AccountSubscription> PanelAccount::currentSubscription() const
{
    const std::optional<UserSubscribe> &held = m_userSubscribe.state().subscription;
    if (!held)
        return std::nullopt;
    return accountSubscription(*held);
}

// Clears all three per-user parts. This runs both on every sign-out and when the application core
// asks for it.
void PanelAccount::clearUserSession()
{
    m_userInfo.clearUserInfo();
    m_userSubscribe.clearSubscription();
    m_orders.clear();
}

// Each lambda captures the state by reference, so it reads the login flag and the token at the
// time it is called. The navigation lambda does nothing while there is no controller.
PurchaseContext PanelAccount::purchaseContext()
{
    GlobalState &state = m_state;
    return {state.preferences(),
            m_userInfo,
            m_userSubscribe,
            m_bridge,
            m_orders,
            [&state] { return state.isLoggedIn; },
            [&state] { return state.accessToken; },
            [&state] {
                if (AppController *controller = state.appController())
                    controller->toPage(PageLabel::userInfo);
            }};
}

// Does nothing before installInto has run, or once the notifier has been destroyed and the
// QPointer has become null.
void PanelAccount::reportProfileFetchFailure()
{
    if (m_firstConnect)
        m_firstConnect->reportProfileFetchFailure();
}

// Parses the whole manifest and returns none when it has no Windows entry.
std::optional<UpdateRelease> PanelAccount::windowsRelease(const Json &manifest) const
{
    const ClientUpdate update = ClientUpdate::fromJson(manifest);
    const PlatformUpdate *windows = update.windows();
    if (!windows)
        return std::nullopt;
    return UpdateRelease{windows->version, windows->releaseNotes, windows->downloadUrl};
}

} // namespace ovra
