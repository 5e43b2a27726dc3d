#include "ui/shell/boot.h"

#include <exception>

#include <QApplication>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QPointer>

#include "app/app_core.h"
#include "app/config_generator.h"
#include "app/core_run.h"
#include "app/global_state.h"
#include "app/profile_source.h"
#include "app/service_entry.h"
#include "common/stack_trace.h"
#include "common/render.h"
#include "l10n/invitation_links.h"
#include "core/core_controller.h"
#include "core/core_service.h"
#include "platform/connectivity.h"
#include "platform/os_facts.h"
#include "services/app_path.h"
#include "services/auto_launch.h"
#include "services/boot_log.h"
#include "services/boot_recovery.h"
#include "services/core_adapters.h"
#include "services/deep_link.h"
#include "services/deployment_settings.h"
#include "services/http_overrides.h"
#include "services/preferences.h"
#include "services/profile_extension.h"
#include "services/profile_validator.h"
#include "services/request.h"
#include "services/single_instance.h"
#include "services/windows_facade.h"
#include "state/notifiers.h"
#include "ui/shell/boot_failure_window.h"
#include "ui/shell/boot_proxy.h"
#include "ui/shell/first_frame.h"
#include "ui/shell/root_view.h"
#include "ui/widgets/app_fonts.h"
#include "ui/widgets/app_icon.h"
#include "ui/widgets/frame_driver.h"
#include "ui/widgets/kit_style.h"

namespace ovra {
namespace {

// The extra trusted roots, beside the program.
QStringList certificateAssets()
{
    const QDir dir(AppPath::executableDirPath());
    return {dir.filePath(QStringLiteral("assets/certs/isrgrootx1.pem")),
            dir.filePath(QStringLiteral("assets/certs/isrg-root-x2.pem"))};
}


// The window icon and the program's fonts: only a window needs them, so a second start that
// hands its link over never loads them.
void loadAppLook()
{
    QApplication::setWindowIcon(ui::appIcon());
    ui::app_fonts::load();
    ui::KitStyle::install();
}

// The window icon of the running instance: set once the main window has shown. Its large sizes
// go to the window system as one pixel array each when a window is created, which held back the
// first frame; windows that are up already take it when it is set.
void setAppWindowIcon()
{
    QApplication::setWindowIcon(ui::appIcon());
}

AppControllerHooks desktopHooks()
{
    AppControllerHooks hooks;
    hooks.exitProcess = [](int code) { QCoreApplication::exit(code); };
    hooks.stopSystemProxy = []() -> QCoro::Task<> {
        bootStopSystemProxy();
        co_return;
    };
    hooks.syncAutoLaunch = [](bool wanted) { autoLaunch().updateStatus(wanted); };
    // Elevation for TUN (through the helper service) and the update manifest.
    addProcessServiceHooks(hooks);
    return hooks;
}

// The boot over the process-wide services. Ends the event loop when no views were started.
QCoro::Task<> bootProcess(std::shared_ptr<std::unique_ptr<QObject>> rootView)
{
    BootSteps steps;
    steps.osVersion = [] { return osFacts()->majorVersion(); };
    steps.initApp = [](int version) { return globalState().initApp(version); };
    steps.registerSchemes = [] { registerUrlSchemes(QCoreApplication::applicationFilePath()); };
    steps.installHttpOverrides = [] {
        const DeploymentSettings settings = deploymentSettings();
        KorvenaHttpOverrides::instance().setAuthHosts(
            {settings.panelBaseUrl, settings.panelFallbackUrl});
        // The invitation text carries the deployment's download links.
        l10n::setInvitationLinks({settings.downloadUrl, settings.alternateDownloadUrl});
        KorvenaHttpOverrides::create(certificateAssets());
        // While the proxy runs, the program's own requests go through it too.
        KorvenaHttpOverrides::instance().setProxyPortSource([]() -> std::optional<int> {
            const GlobalState &state = globalState();
            if (!state.appState.runTime)
                return std::nullopt;
            return int(state.config.patchClashConfig.mixedPort);
        });
    };
    steps.runApp = [rootView] {
        // The core link starts the core through the helper service when that runs, and
        // reads the program's own paths.
        installServicesIntoCore(coreService(), coreController());
        RootViewContext context{globalState(), processNotifiers(), desktopHooks(), nullptr};
        context.listenInstallConfigLinks = [](std::function<void(QString)> receiver) {
            linkManager().initAppLinksListen(std::move(receiver));
        };
        *rootView = startRootView(std::move(context));
    };
    steps.resetCorruptPreferences = []() -> QCoro::Task<bool> {
        CorruptPreferencesReset reset(appPath().profilesPath(), appPath().sharedPreferencesPath(),
                                      &preferences(), QDateTime::currentMSecsSinceEpoch());
        const bool done = co_await reset.run();
        co_return done;
    };
    steps.showBootFailure = [](const QString &errorText, bool settingsReset) {
        setAppWindowIcon();
        showBootFailureWindow(errorText, settingsReset);
    };

    auto sequence = runBootSequence(std::move(steps));
    const bool started = co_await sequence;
    if (started && !*rootView)
        QCoreApplication::exit(0);
}

} // namespace

GlobalState &globalState()
{
    static CoreControllerAppCore core(coreController());
    static CoreControllerConfigCore configCore(coreController());
    static CoreProfileValidator validator(coreController());
    static ProfileExtension extension(validator, request(), appPath());
    static ExtensionProfileSource profileSource(extension);
    static GlobalState *state = [] {
        GlobalStateServices services;
        services.preferences = &ovra::preferences();
        services.core = &core;
        services.configCore = &configCore;
        services.profileSource = &profileSource;
        services.profilesPath = appPath().profilesPath();
        services.providersRootPath = appPath().getProvidersRootPath();
        services.configFilePath = appPath().configFilePath();
        services.settingsFilePath = appPath().sharedPreferencesPath();
        auto *created = new GlobalState(std::move(services));
        // Profile downloads carry the program's user agent, or the user's own.
        request().setUserAgentSource([created] { return created->ua(); });
        return created;
    }();
    return *state;
}

Notifiers &processNotifiers()
{
    static Notifiers *instance = new Notifiers(globalState());
    return *instance;
}

QCoro::Task<> _service()
{
    // Lives with the process: the run goes on after the entry has returned.
    static CoreRun *run = new CoreRun(globalState());
    auto service = runHeadlessService(*run, system().version());
    co_await service;
}

void showBootFailureWindow(const QString &errorText, bool settingsReset)
{
    auto *window = new BootFailureWindow(errorText, settingsReset);
    // The tray never came up, so nothing else keeps the program alive: the process ends when
    // the window closes (it deletes itself on close).
    QObject::connect(window, &QObject::destroyed, QCoreApplication::instance(),
                     &QCoreApplication::quit, Qt::QueuedConnection);
    try {
        window->show();
        window->raise();
        window->activateWindow();
    } catch (...) {
        // Without window control the failure view still exists; nothing more to do.
    }
}

QCoro::Task<bool> runBootSequence(BootSteps steps)
{
    // Errors thrown while the steps run keep their stack for the failure entry.
    const ThrowTraceScope traces;
    std::exception_ptr failure;
    QString step;
    try {
        step = QStringLiteral("system.version");
        const int version = steps.osVersion ? steps.osVersion() : 0;
        bootLog(QStringLiteral("system.version ok (%1)").arg(version));

        step = QStringLiteral("initApp");
        if (steps.initApp) {
            auto init = steps.initApp(version);
            co_await init;
        }
        bootLog(QStringLiteral("initApp ok"));

        step = QStringLiteral("registerSchemes");
        if (steps.registerSchemes)
            steps.registerSchemes();

        step = QStringLiteral("httpOverrides");
        if (steps.installHttpOverrides)
            steps.installHttpOverrides();
        bootLog(QStringLiteral("httpOverrides ok"));

        step = QStringLiteral("runApp");
        if (steps.runApp)
            steps.runApp();
        bootLog(QStringLiteral("runApp ok"));
        co_return true;
    } catch (...) {
        failure = std::current_exception();
    }

    const QString errorText = bootErrorText(failure);
    // The step that failed, then where the error was thrown when the platform kept that.
    QString entry = QStringLiteral("FATAL: %1\nat step: %2").arg(errorText, step);
    if (const QString trace = thrownStackTrace(failure); !trace.isEmpty())
        entry += QLatin1Char('\n') + trace;
    bootLog(entry);
    bool reset = false;
    if (isCorruptPreferences(failure) && steps.resetCorruptPreferences) {
        try {
            auto resetting = steps.resetCorruptPreferences();
            reset = co_await resetting;
        } catch (...) {
            bootLog(QStringLiteral("preferences reset failed: %1")
                        .arg(bootErrorText(std::current_exception())));
        }
    }
    try {
        if (steps.showBootFailure)
            steps.showBootFailure(errorText, reset);
    } catch (...) {
        // The failure is in the log; there is nothing else left to tell it with.
    }
    co_return false;
}

int bootApplication(QApplication &app)
{
    bootLog(QStringLiteral("=== boot pid=%1 ===").arg(QCoreApplication::applicationPid()));
    const QStringList links = schemeLinksOf(app.arguments().mid(1));

    // The lock comes before anything reads the settings: a later start must never get as far
    // as the corrupt-settings reset, which moves and deletes the running instance's files.
    std::unique_ptr<SingleInstance> instance;
    try {
        instance =
            std::make_unique<SingleInstance>(appPath().homeDirPath(), appPath().lockFilePath());
    } catch (...) {
        const QString errorText = bootErrorText(std::current_exception());
        bootLog(QStringLiteral("FATAL: %1\nat step: lock").arg(errorText));
        loadAppLook();
        showBootFailureWindow(errorText, false);
        return app.exec();
    }
    if (!instance->acquire()) {
        const bool handed = instance->handOver(links);
        bootLog(
            QStringLiteral("another instance is running; %1 link(s) %2, exiting")
                .arg(links.size())
                .arg(handed ? QStringLiteral("handed over") : QStringLiteral("not handed over")));
        return 0;
    }
    // The font set-up (the system's font configuration is read first) waits for the lock: a
    // second start that only hands its links over never needs it. The icon waits for the window.
    ui::app_fonts::load();
    ui::KitStyle::install();
    // Every animation runs on the window's frames, which rendering can pause.
    FrameDriver frames;
    frames.install();
    render().setDispatcher(&frames);
    for (const QString &link : links)
        linkManager().deliver(link);
    QObject::connect(instance.get(), &SingleInstance::linkReceived, &linkManager(),
                     &LinkManager::deliver);

    // The trusted roots load once the window is up, unless a request needs them sooner; the
    // network service is followed from then on (the interfaces are polled until then).
    onFirstFrame([](const QWidget *widget) { return widget->inherits("ovra::MainWindow"); },
                 [] {
                     writeFirstFrameMarker();
                     KorvenaHttpOverrides::instance().loadTrustedRoots();
                     setAppWindowIcon();
                     connectivity()->followSystemService();
                 });
    auto rootView = std::make_shared<std::unique_ptr<QObject>>();
    bootProcess(rootView);
    const int code = app.exec();
    rootView->reset();
    render().setDispatcher(nullptr);
    return code;
}

} // namespace ovra
