#include "ui/shell/application.h"

#include <QBoxLayout>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QLocale>
#include <QAbstractButton>
#include <QThread>

#include "app/app_core.h"
#include "app/global_state.h"
#include "app/detection_state.h"
#include "common/app_log.h"
#include "common/async.h"
#include "common/exception_text.h"
#include "common/timing.h"
#include "panel/http_service.h"
#include "panel/panel_account.h"
#include "platform/connectivity.h"
#include "platform/desktop_appearance.h"
#include "platform/global_hot_keys.h"
#include "platform/os_facts.h"
#include "services/window_ext_manager.h"
#include "state/derived_setup.h"
#include "state/first_connection.h"
#include "state/notifiers.h"
#include "state/runtime_notifiers.h"
#include "services/common_print.h"
#include "viewmodel/shared_state.h"
#include "viewmodel/view_model_context.h"
#include "l10n/app_localizations.h"
#include "ui/shell/page_registry.h"
#include "ui/shell/plan_reminder.h"
#include "ui/shell/root_view.h"
#include "app/shell_actions.h"
#include "ui/shell/shell_icons.h"
#include "ui/shell/tray.h"
#include "ui/widgets/color_scheme_box.h"
#include "ui/widgets/dialog.h"
#include "ui/widgets/pop_scope.h"
#include "ui/widgets/scaffold_navigator.h"
#include "ui/widgets/filled_button.h"
#include "ui/widgets/localized_page.h"
#include "app/group_selection.h"
#include "app/profile_sync.h"

namespace ovra {
namespace {

// Narrower windows lay the prompt's icon above its texts.
constexpr int kCompactPromptWidth = 420;

// A prompt: an icon beside (or above) a headline and lines of text, in the language of the
// moment.
QWidget *promptContent(ui::MaterialIcon icon, ui::LocalText headline,
                       const QList<ui::LocalText> &lines, bool compact)
{
    auto *content = new QWidget;
    auto *layout =
        new QBoxLayout(compact ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight, content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    layout->addWidget(promptIcon(icon, compact ? 32 : 40, content), 0,
                      compact ? Qt::AlignHCenter : Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(8);
    auto *title = new QLabel(content);
    title->setTextFormat(Qt::PlainText);
    ui::localizeText(title, std::move(headline));
    QFont font = title->font();
    font.setBold(true);
    title->setFont(font);
    texts->addWidget(title);
    for (const ui::LocalText &line : lines) {
        auto *label = new QLabel(content);
        label->setTextFormat(Qt::PlainText);
        ui::localizeText(label, line);
        label->setWordWrap(true);
        texts->addWidget(label);
    }
    layout->addLayout(texts, 1);
    return content;
}

// Later closes the dialog; the filled button closes it and opens the page.
QList<QWidget *> promptActions(std::shared_ptr<QPointer<ui::CommonDialog>> dialog,
                               ui::CatalogueText confirm, std::function<void()> onConfirm,
                               bool compact)
{
    auto *later = new ui::TextButton(&AppLocalizations::appLater);
    auto *go = new ui::FilledButton(confirm, ui::FilledButton::Style::filled);
    go->setMinimumHeight(40);
    if (compact)
        go->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    QObject::connect(later, &QAbstractButton::clicked, later, [dialog] {
        if (*dialog)
            (*dialog)->close(ui::RouteResult::none());
    });
    QObject::connect(go, &QAbstractButton::clicked, go, [dialog, onConfirm = std::move(onConfirm)] {
        if (*dialog)
            (*dialog)->close(ui::RouteResult::none());
        onConfirm();
    });
    return {later, go};
}

} // namespace

Application::Application(GlobalState &state, ApplicationServices services, QObject *parent)
    : QObject(parent)
    , m_state(state)
    , m_services(std::move(services))
{
    // The steps below hand pointers to this view's members to process-wide parts; a step that
    // fails takes them back, since no destructor runs for a half-built view.
    try {
        build();
    } catch (...) {
        unregister();
        throw;
    }
}

void Application::build()
{
    GlobalState &state = m_state;
    // 1. The first automatic profile update comes 20 minutes after start-up.
    m_autoUpdate.setSingleShot(true);
    connect(&m_autoUpdate, &QTimer::timeout, this, [this] { runAutoUpdate(); });
    m_autoUpdate.start(timing::kProfileAutoUpdate.get());
    // 2. The controller that serves views, managers, tray and panel.
    AppControllerHooks hooks = m_services.hooks;
    hooks.updateTray = [this] {
        if (m_updateTray)
            m_updateTray();
    };
    if (auto listen = hooks.listenInstallConfigLinks) {
        // The import confirmation opens in the window: a link that arrives while the window is
        // hidden in the tray brings it forward first.
        hooks.listenInstallConfigLinks = [this, listen](std::function<void(QString)> receiver) {
            listen([self = QPointer<Application>(this), receiver](QString url) {
                if (self && self->m_window)
                    self->m_window->showWindow();
                receiver(std::move(url));
            });
        };
    }
    m_controller = std::make_unique<AppController>(state, hooks);
    state.setAppController(m_controller.get());
    GlobalState *store = &state;
    m_loading = std::make_unique<Loading>(state);
    state.setLoadingSink([loading = m_loading.get()](bool on) {
        on ? loading->start() : loading->stop();
    });
    // The program's own log lines join the core's in the log list once a controller exists.
    // Lines logged on worker threads are handed to the store's thread first.
    CommonPrint::setLogReceiver([store = QPointer<GlobalState>(store)](const Log &log) {
        const auto add = [store, log] {
            if (AppController *controller = store ? store->appController() : nullptr)
                controller->addLog(log);
        };
        if (store && QThread::currentThread() == store->thread())
            add();
        else if (store)
            QMetaObject::invokeMethod(store.data(), add, Qt::QueuedConnection);
    });
    // The network check runs once the runtime state exists, and knows whether the proxy runs.
    if (DetectionState *detection = m_services.shell.detection) {
        detection->setRuntimeSource([store] {
            return DetectionRuntime{store->appState.isInit, store->appState.runTime.has_value()};
        });
    }
    // Search modes and edit modes hold back the window's back-or-exit handling while they last;
    // the flag goes to whichever controller serves at the time.
    ui::SystemBackBlock::setHandler([store](bool blocked) {
        if (AppController *controller = store->appController())
            blocked ? controller->backBlock() : controller->unBackBlock();
    });
    // The system colour tiles show what the theme uses when no colour is chosen.
    ui::PrimaryColorBox::setSystemColors(
        SystemColors{std::nullopt, m_services.shell.accentColor.value_or(kFallbackAccentColor)});
    // The notifiers and derived values every screen shares, and the pages.
    m_shared = std::make_unique<SharedState>(state, m_services.notifiers);
    m_pages = std::make_unique<PageRegistry>(m_shared->context());
    if (m_services.account)
        m_pages->setAccount(accountContext(*m_services.account, state));
    registerAllPages(*m_pages, m_pages->context());
    // The texts are loaded before the first view that shows them is made. On a change of the
    // language setting the shared derived values hear of it before the texts are loaded again:
    // views (the tray menu among them) read their texts on the language-change event that
    // follows the load, never on the setting's change.
    m_locale = std::make_unique<LocaleManager>(m_shared->context(),
                                               l10n::Locale::fromQLocale(QLocale::system()));
    ShellServices shell = m_services.shell;
    shell.pages = m_pages.get();
    m_window = std::make_unique<MainWindow>(state, shell);
    m_ui.setWindow(m_window.get());
    setAppUi(&m_ui);
    makeTray();
    // 3-4. The panel's address choice and the stored subscription, right after this step.
    QTimer::singleShot(0, this, [this] {
        if (m_services.initializePanel)
            m_services.initializePanel();
    });
    QTimer::singleShot(0, this, [this] { loadStoredSubscription(); });
    // 6. Every change of the profile list runs the profile check.
    // Checked once the event loop is back: a profile replaced by another (the old one taken out,
    // the new one put in within one step) never reads as "no profile" in between.
    connect(&m_shared->context().notifiers.settings.profiles, &Observable::changed, this, [this] {
        QTimer::singleShot(0, this, [this] {
            const int count = int(m_state.config.profiles.size());
            if (count != m_profileCount) {
                m_profileCount = count;
                checkProfiles();
            }
        });
    });
    m_profileCount = int(state.config.profiles.size());
    // 7. After the first frame.
    QTimer::singleShot(0, this, [this] { startAfterFirstFrame(); });
}

void Application::makeTray()
{
    MainWindow *window = m_window.get();
    AppController *controller = m_controller.get();
    GlobalState *state = &m_state;
    TrayActions actions;
    actions.show = [window] { window->showWindow(); };
    actions.updateStart = [controller] { controller->updateStart(); };
    actions.changeMode = [controller](Mode mode) { controller->groupSelection().changeMode(mode); };
    actions.updateTun = [controller] { controller->groupSelection().updateTun(); };
    actions.updateSystemProxy = [controller] { controller->groupSelection().updateSystemProxy(); };
    actions.updateAutoLaunch = [controller] { controller->groupSelection().updateAutoLaunch(); };
    actions.copyText = [](const QString &text) {
        if (QClipboard *clipboard = QGuiApplication::clipboard())
            clipboard->setText(text);
    };
    actions.handleExit = [controller] { controller->handleExit(); };
    m_tray = std::make_unique<Tray>(std::move(actions));
    connect(m_tray.get(), &Tray::iconClicked, this, [window] { window->showWindow(); });
    // The controller's tray step rebuilds icon, tooltip and menu from the tray state.
    Tray *tray = m_tray.get();
    auto previous = m_services.hooks.updateTray;
    m_updateTray = [tray, state, previous] {
        const TrayState ts = trayStateOf(state->config, state->appState.runTime,
                                         state->appState.brightness, state->appState.groups);
        tray->update(TrayMenuState{ts.mode, int(ts.port), ts.autoLaunch, ts.systemProxy,
                                   ts.tunEnable, ts.isStart});
        if (previous)
            previous();
    };
}

Application::~Application()
{
    unregister();
}

void Application::unregister()
{
    CommonPrint::setLogReceiver({});
    m_state.setLoadingSink({});
    if (m_services.shell.detection)
        m_services.shell.detection->setRuntimeSource({});
    ui::SystemBackBlock::setHandler(nullptr);
    if (appUi() == &m_ui)
        setAppUi(nullptr);
    if (m_state.appController() == m_controller.get())
        m_state.setAppController(nullptr);
}

QCoro::Task<> Application::startAfterFirstFrame()
{
    QPointer<Application> self(this);
    try {
        auto init = m_controller->init();
        co_await init;
    } catch (...) {
        // A core that could not connect is connected again by the next start; deep links and
        // the prompts must not stay off for the rest of the run because of it.
        appLog(AppLogLevel::warning,
               QStringLiteral("start-up: ") + exceptionText(std::current_exception()));
    }
    if (!self)
        co_return;
    m_controller->profileSync().initLink();
    m_ready = true;
    checkProfiles();
    flushPlanReminder();
    showSignInReminder();
}

QCoro::Task<> Application::loadStoredSubscription()
{
    QPointer<Application> self(this);
    if (m_services.loadSubscription) {
        auto load = m_services.loadSubscription();
        co_await load;
    }
    if (self)
        onSubscriptionChanged(appAccount() ? appAccount()->currentSubscription() : std::nullopt);
}

QCoro::Task<> Application::runAutoUpdate()
{
    QPointer<Application> self(this);
    const bool syncing = m_services.isFirstConnectSyncing && m_services.isFirstConnectSyncing();
    if (!syncing) {
        auto update = m_controller->profileSync().autoUpdateProfiles();
        co_await update;
    }
    if (self)
        m_autoUpdate.start(timing::kProfileAutoUpdate.get());
}

void Application::checkProfiles()
{
    if (!m_ready)
        return;
    if (m_state.isLoggedIn && m_state.config.profiles.isEmpty()) {
        const std::optional<AccountSubscription> subscription =
            appAccount() ? appAccount()->currentSubscription() : std::nullopt;
        if (!subscription) {
            runDetached(m_controller->profileSync().showReloginPromptIfNeeded(
                            appLocalizations.appNoSubscriptionRelogin()),
                        QStringLiteral("showReloginPromptIfNeeded"));
        } else if (ProfileSync::isSubscriptionValid(*subscription)) {
            runDetached(m_controller->profileSync().showReloginPromptIfNeeded(
                            appLocalizations.appNoValidConfigRelogin()),
                        QStringLiteral("showReloginPromptIfNeeded"));
        }
        return;
    }
    m_controller->profileSync().resetReloginPrompt();
}

void Application::onSubscriptionChanged(std::optional<AccountSubscription> subscription)
{
    if (!subscription || !m_state.isLoggedIn)
        return;
    m_pendingSubscription = std::move(subscription);
    flushPlanReminder();
}

void Application::flushPlanReminder()
{
    if (!m_ready || !m_pendingSubscription)
        return;
    const AccountSubscription subscription = *m_pendingSubscription;
    m_pendingSubscription.reset();
    if (m_planReminderShown)
        return;
    showPlanReminder(subscription);
}

void Application::showPlanReminder(const AccountSubscription &subscription)
{
    const std::optional<PlanReminder> reminder =
        planReminderFor(subscription, QDateTime::currentDateTime());
    if (!reminder)
        return;
    m_planReminderShown = true;
    if (!m_window)
        return;
    const bool compact = m_window->width() < kCompactPromptWidth;
    auto holder = std::make_shared<QPointer<ui::CommonDialog>>();
    GlobalState *state = &m_state;
    const PlanReminder shown = *reminder;
    auto *dialog = new ui::CommonDialog(
        &AppLocalizations::appPlanReminderTitle,
        promptContent(
            ui::MaterialIcon::warning, [shown] { return shown.title(); },
            {[shown] { return shown.usageText(); }, [shown] { return shown.expiryText(); },
             [shown] { return shown.advice(); }},
            compact),
        promptActions(
            holder, &AppLocalizations::appGoPurchase,
            [state] { shell::toPage(*state, PageLabel::purchase); }, compact));
    *holder = dialog;
    ui::showCommonDialog(m_window->navigator(), dialog, false);
}

void Application::showSignInReminder()
{
    if (m_signInReminderShown || m_state.isLoggedIn || !m_window)
        return;
    m_signInReminderShown = true;
    const bool compact = m_window->width() < kCompactPromptWidth;
    auto holder = std::make_shared<QPointer<ui::CommonDialog>>();
    GlobalState *state = &m_state;
    auto *dialog = new ui::CommonDialog(
        &AppLocalizations::appLoginReminderTitle,
        promptContent(ui::MaterialIcon::lock, &AppLocalizations::appNotLoggedIn,
                      {&AppLocalizations::appNotLoggedInDesc}, compact),
        promptActions(
            holder, &AppLocalizations::appSignInNow,
            [state] { shell::toPage(*state, PageLabel::userInfo); }, compact));
    *holder = dialog;
    ui::showCommonDialog(m_window->navigator(), dialog, false);
}

std::unique_ptr<QObject> startApplication(RootViewContext context)
{
    ApplicationServices services;
    services.hooks = context.hooks;
    if (context.listenInstallConfigLinks)
        services.hooks.listenInstallConfigLinks = context.listenInstallConfigLinks;
    services.shell.updateAutoLaunch = context.hooks.syncAutoLaunch;
    services.shell.hotKeys = globalHotKeys();
    services.shell.systemProxy = pluginSystemProxyCalls();
    services.shell.windowExt = &windowExtManager();
    services.shell.connectivity = connectivity();
    services.shell.appearance = desktopAppearance();
    services.shell.detection = &detectionState();
    if (std::shared_ptr<OsFacts> facts = osFacts()) {
        services.shell.platformTextScale = facts->textScale();
        services.shell.accentColor = facts->accentColor();
    }
    services.initializePanel = [] { HttpService::initialize(); };

    // The account of the run: the controller, the first-connection state and the root view's
    // plan reminders all read the signed-in user's subscription through it.
    auto *account = new PanelAccount(context.state);
    setAppAccount(account);
    QObject::connect(account, &QObject::destroyed, [] { setAppAccount(nullptr); });
    Notifiers &notifiers = context.notifiers;
    account->installInto(notifiers);
    services.loadSubscription = [account] { return account->userSubscribe().loadSubscription(); };
    services.isFirstConnectSyncing = [notifiers = &notifiers] {
        const FirstConnectNotifier *firstConnect = notifiers->firstConnect();
        return firstConnect && firstConnect->value().stage == FirstConnectStage::syncing;
    };
    services.notifiers = &notifiers;
    services.account = account;
    auto app = std::make_unique<Application>(context.state, std::move(services));
    account->setParent(app.get());
    QObject::connect(account, &FirstConnectAccount::subscriptionChanged, app.get(),
                     [view = app.get(), account] {
                         view->onSubscriptionChanged(account->currentSubscription());
                     });
    return app;
}

} // namespace ovra
