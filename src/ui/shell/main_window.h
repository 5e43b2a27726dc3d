#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QWidget>

#include "platform/connectivity.h"
#include "ui/shell/connectivity_manager.h"
#include "ui/shell/system_proxy_calls.h"

namespace ovra {

class CoreManager;

class AppStateManager;
class DesktopAppearance;
class DetectionState;
class GlobalHotKeys;
class GlobalState;
class HomePage;
class PageRegistry;
class SharedState;
class HotKeyManager;
class ProxyManager;
class StatusManager;
class StatusOverlay;
class ThemeManager;
class WindowExtManager;
class WindowHeaderContainer;
class WindowManager;
namespace ui {
class Navigator;
}

// The desktop facilities the window's managers drive. Each may be left empty (tests, or a
// platform without it): the manager then does nothing there.
struct ShellServices
{
    // Applies the start-at-login setting to the system.
    std::function<void(bool)> updateAutoLaunch;
    std::shared_ptr<GlobalHotKeys> hotKeys;
    // The system-proxy plug-in.
    SystemProxyCalls systemProxy;
    WindowExtManager *windowExt = nullptr;
    std::shared_ptr<Connectivity> connectivity;
    // The desktop's light or dark choice; none: not followed.
    std::shared_ptr<DesktopAppearance> appearance;
    // The reaction to network changes; none: the root view's default.
    ConnectivityManager::Reaction connectivityReaction;
    DetectionState *detection = nullptr;
    // The platform's text scale factor and accent colour, read once at start-up.
    double platformTextScale = 1.0;
    std::optional<quint32> accentColor;
    // The application's pages and shared state; none: the window makes its own.
    PageRegistry *pages = nullptr;
};

struct WindowProps;

// Sizes and places the window from the saved geometry: the stored size (680 by 580 when none is
// stored); the stored position when either corner lies on a display, centred on the display
// under the pointer (else the primary one) when no position is stored, and otherwise where the
// system puts it.
void placeWindow(QWidget *window, const WindowProps &props);

// The program's one window: frameless, with its own title bar, the status-message layer and the
// navigator whose first page is the home page, wrapped in the managers that keep the desktop in
// step with the state. Created hidden; the controller's start-up decides whether to show it.
class MainWindow : public QWidget
{
    Q_OBJECT

public:
    MainWindow(GlobalState &state, ShellServices services, QWidget *parent = nullptr);
    ~MainWindow() override;

    StatusManager *statusManager() const { return m_status; }
    StatusOverlay *statusOverlay() const { return m_overlay; }
    WindowHeaderContainer *headerContainer() const { return m_header; }
    ui::Navigator *navigator() const { return m_navigator; }
    HomePage *homePage() const { return m_home; }
    WindowManager *windowManager() const { return m_windowManager; }
    HotKeyManager *hotKeyManager() const { return m_hotKeys; }

    // The window service: resume rendering, show (restoring a minimised window), focus; and
    // pause rendering, hide.
    void showWindow();
    void hideWindow();
    // Hides a visible window, shows a hidden one.
    void toggleVisible();

    // Lets the window close for good (the process is ending).
    void closeForExit();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void reportViewSize();
    void updateLoading();

    GlobalState &m_state;
    ShellServices m_services;
    // Made only when no registry was given.
    std::unique_ptr<SharedState> m_ownState;
    std::unique_ptr<PageRegistry> m_ownPages;
    StatusManager *m_status;
    WindowHeaderContainer *m_header;
    ui::Navigator *m_navigator;
    HomePage *m_home;
    StatusOverlay *m_overlay;
    WindowManager *m_windowManager;
    HotKeyManager *m_hotKeys;
    ThemeManager *m_theme;
    ProxyManager *m_proxy;
    AppStateManager *m_appState;
    // Reacts to the core's events and keeps a running core in step with the settings; there
    // is none without a controller.
    std::unique_ptr<CoreManager> m_coreManager;
    ConnectivityManager *m_connectivity;
    bool m_viewSizePending = false;
};

} // namespace ovra
