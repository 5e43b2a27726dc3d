/*
 * Builds the program's single frameless window and keeps it tied to the shared state. It sizes and
 * places itself from the saved geometry, puts the title bar over a navigator that starts on the
 * home page, and creates the managers for theme, window, hot keys, proxy, app state, core and
 * connectivity. When no page registry is given, the window makes its own shared state and
 * registry, so its destructor must delete its children before them. Rendering is resumed on show
 * and paused on hide. Resizes are reported to the global state at most once per event-loop turn,
 * and the loading overlay follows the loading and view-mode notifiers.
 */
#include "ui/shell/main_window.h"

#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include "app/app_controller.h"
#include "state/core_manager.h"
#include "app/global_state.h"
#include "common/async.h"
#include "common/render.h"
#include "core/core_event_manager.h"
#include "state/app_state_record.h"
#include "state/derived_setup.h"
#include "state/navigation.h"
#include "ui/shell/app_state_manager.h"
#include "ui/shell/home_page.h"
#include "ui/shell/hot_key_manager.h"
#include "ui/shell/proxy_manager.h"
#include "app/shell_actions.h"
#include "viewmodel/shared_state.h"
#include "viewmodel/view_model_context.h"
#include "ui/shell/page_registry.h"
#include "ui/shell/status_manager.h"
#include "ui/shell/status_overlay.h"
#include "state/derived_notifiers.h"
#include "state/notifiers.h"
#include "ui/shell/theme_manager.h"
#include "ui/shell/window_header.h"
#include "ui/shell/window_manager.h"
#include "ui/widgets/pop_scope.h"
#include "ui/widgets/scaffold_navigator.h"

namespace ovra {
namespace {
// The window never shrinks below 380 by 400; placeWindow grows a stored or default size up to
// this.
constexpr int kMinimumWidth = 380;
constexpr int kMinimumHeight = 400;
} // namespace

void placeWindow(QWidget *window, const WindowProps &props)
{
    // Both dimensions must be positive: a stored 0 by 500 falls back to 680 by 580.
    const bool hasSize = props.width > 0 && props.height > 0;
    const QSize size = hasSize ? QSize(int(props.width), int(props.height)) : QSize(680, 580);
    // Each dimension is kept at least the minimum, so a stored 300 by 700 becomes 380 by 700.
    window->resize(size.expandedTo(window->minimumSize()));
    const int left = int(props.left.value_or(0));
    const int top = int(props.top.value_or(0));
    // A stored origin of exactly (0, 0) counts as no position, so such a window is centred
    // instead.
    if (left != 0 || top != 0) {
        const QPoint topLeft(left, top);
        const QPoint bottomRight(left + size.width(), top + size.height());
        // The stored position is kept if the top-left or bottom-right corner of the stored size
        // falls inside any display's area.
        for (QScreen *screen : QGuiApplication::screens()) {
            // The display's visible origin with its full size.
            const QRect area(screen->availableGeometry().topLeft(), screen->size());
            if (area.contains(topLeft) || area.contains(bottomRight)) {
                window->move(topLeft);
                return;
            }
        }
        // No display holds either corner: the window stays where the system puts it and is not
        // centred.
        return;
    }
    QScreen *screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (screen) {
        // Centres the window's current, already resized, size on the usable area of the chosen
        // screen.
        QRect frame(QPoint(0, 0), window->size());
        frame.moveCenter(screen->availableGeometry().center());
        window->move(frame.topLeft());
    }
}

MainWindow::MainWindow(GlobalState &state, ShellServices services, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
    , m_services(std::move(services))
    , m_status(new StatusManager(this))
{
    setWindowTitle(QStringLiteral("Ovra"));
    setWindowFlag(Qt::FramelessWindowHint);
    setMinimumSize(kMinimumWidth, kMinimumHeight);
    StatusManager::attach(this, m_status);
    placeWindow(this, state.config.windowProps);

    // The back callback captures the state, not a controller, so it looks up the controller each
    // time it fires; without one the back button does nothing.
    GlobalState *store = &state;
    m_header = new WindowHeaderContainer(
        this,
        [store] {
            if (AppController *controller = store->appController())
                runDetached(controller->handleBackOrExit(), QStringLiteral("handleBackOrExit"));
        },
        this);
    m_navigator = new ui::Navigator;
    // With no registry given, the window owns both the shared state and the registry, and
    // m_services.pages then points at its own registry, so the rest of the constructor has one
    // path.
    if (!m_services.pages) {
        m_ownState = std::make_unique<SharedState>(state);
        m_ownPages = std::make_unique<PageRegistry>(m_ownState->context());
        registerAllPages(*m_ownPages, m_ownPages->context());
        m_services.pages = m_ownPages.get();
    }
    m_home = new HomePage(m_services.pages->context());
    // The home route never pops by itself; its back request goes through the home page.
    HomePage *home = m_home;
    auto *homeScope = ui::CommonPopScope::withAnswer(
        [home] {
            home->handleBack();
            return false;
        },
        m_home);
    m_navigator->push(new ui::PageRoute(homeScope));
    m_header->setContent(m_navigator);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_header);

    m_overlay = new StatusOverlay(m_status, this);
    m_overlay->setTopOffset(int(overlayTopOffset()));

    // Every manager reads the same context from the registry's page context, whether the registry
    // is the window's own or was given.
    const ViewModelContext shared = m_services.pages->context().state;
    m_theme = new ThemeManager(shared, m_services.platformTextScale, m_services.accentColor, this);
    m_windowManager = new WindowManager(this, shared, m_services.updateAutoLaunch,
                                        m_services.windowExt, nullptr, this);
    m_hotKeys = new HotKeyManager(
        this, shared, m_services.hotKeys, [this] { toggleVisible(); }, this);
    m_proxy = new ProxyManager(shared, m_services.systemProxy, this);
    m_appState =
        new AppStateManager(this, shared, m_services.detection, m_services.appearance, this);
    // Without a controller no CoreManager is made, and m_coreManager stays empty.
    if (AppController *controller = state.appController())
        m_coreManager = std::make_unique<CoreManager>(state, *controller, coreEventManager(),
                                                      shared.derived, shared.notifiers.settings);
    // An empty reaction in the services is replaced by the default reaction for this state.
    m_connectivity = new ConnectivityManager(m_services.connectivity,
                                             m_services.connectivityReaction
                                                 ? m_services.connectivityReaction
                                                 : ConnectivityManager::defaultReaction(state),
                                             this);
    // The platform reports changes of the network only: the intranet address is read once now,
    // or the dashboard would wait for it until the first change.
    shell::updateLocalIp(state);

    // Each change of the derived tray state asks the controller, when there is one, to refresh the
    // tray.
    listen(
        shared.derived.trayState,
        [&state](const std::optional<TrayState> &, const TrayState &) {
            if (AppController *controller = state.appController())
                controller->updateTray();
        },
        false, this);

    connect(&shared.notifiers.runtime.loading, &Observable::changed, this,
            &MainWindow::updateLoading);
    connect(&shared.notifiers.runtime.viewMode, &Observable::changed, this,
            &MainWindow::updateLoading);
    // Called once here so the overlay matches the state before either notifier first changes.
    updateLoading();
}

MainWindow::~MainWindow()
{
    // The status manager is detached from the window first, before any child goes.
    StatusManager::attach(this, nullptr);
    // The views read the shared state made here: they go before it does.
    if (m_ownState) {
        // Members are destroyed only after this body, and QWidget deletes its children later
        // still; deleting them here, newest first, keeps the owned state alive while the views go.
        const QList<QObject *> kids = findChildren<QObject *>(Qt::FindDirectChildrenOnly);
        for (auto it = kids.rbegin(); it != kids.rend(); ++it)
            delete *it;
    }
}

void MainWindow::showWindow()
{
    // Rendering resumes before the window shows, so its first frame is drawn; hideWindow pauses it
    // again.
    ovra::render().resume();
    // Clears only the minimised flag, so a maximised window comes back maximised.
    if (isMinimized())
        setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    show();
    raise();
    activateWindow();
}

void MainWindow::hideWindow()
{
    ovra::render().pause();
    hide();
}

void MainWindow::toggleVisible()
{
    if (isVisible())
        hideWindow();
    else
        showWindow();
}

void MainWindow::closeForExit()
{
    // The window manager is told to allow the close before close() is called on the window.
    m_windowManager->allowClose();
    close();
}

void MainWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    reportViewSize();
}

void MainWindow::reportViewSize()
{
    // Many resize events in one turn schedule a single report; the flag is cleared inside the
    // callback, so a later resize schedules a new one.
    if (m_viewSizePending)
        return;
    m_viewSizePending = true;
    // Reported after layout: the whole window, the title-bar strip included, as the theme layer
    // that reports it wraps the strip too.
    QTimer::singleShot(0, this, [this] {
        m_viewSizePending = false;
        // size() is read when the timer fires, so the report carries the final size after layout.
        shell::updateViewSize(m_state, QSizeF(size()));
    });
}

void MainWindow::updateLoading()
{
    // The mode comes from the last reported view width, so the overlay follows reportViewSize
    // rather than the live widget size.
    const bool mobile = viewModeForWidth(m_state.appState.viewSize.width()) == ViewMode::mobile;
    m_overlay->setLoading(m_state.appState.loading, mobile);
}

} // namespace ovra
