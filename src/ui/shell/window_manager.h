#pragma once

#include <functional>
#include <memory>

#include <QObject>
#include <QPointer>
#include <QWidget>

#include "services/window_ext_manager.h"
#include "state/setting_notifiers.h"
#include "viewmodel/view_model_context.h"

namespace ovra {

class Debouncer;
class AppController;

// The shell's window-event layer: keeps the saved geometry in step with moves and resizes,
// pauses and resumes rendering, turns the close request into the controller's back-or-exit and
// the platform's terminate request into the orderly exit, and applies the start-at-login switch.
class WindowManager : public QObject, public WindowExtListener
{
public:
    // `updateAutoLaunch` applies the start-at-login setting to the system (none: not available).
    WindowManager(QWidget *window, const ViewModelContext &state,
                  std::function<void(bool)> updateAutoLaunch = {},
                  WindowExtManager *windowExt = nullptr, Debouncer *debouncer = nullptr,
                  QObject *parent = nullptr);
    ~WindowManager() override;

    // Lets the next close request through (the process is ending).
    void allowClose() { m_allowClose = true; }

    void onShouldTerminate() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void onMoved();
    void onResized();
    void onMinimized();
    void onRestored();
    void onFocused();

    QPointer<QWidget> m_window;
    std::function<AppController *()> m_appController;
    // The saved geometry is written through its notifier.
    WindowSetting &m_windowProps;
    std::function<void(bool)> m_updateAutoLaunch;
    WindowExtManager *m_windowExt;
    Debouncer &m_debouncer;
    Derived<bool> m_autoLaunch;
    bool m_allowClose = false;
    bool m_minimized = false;
};

} // namespace ovra
