/*
 * Connects one top-level widget to the app: an event filter turns its move, resize, state-change,
 * activation and close events into writes to the window setting, rendering pause or resume, log
 * lines and controller calls. The start-at-login value is derived from the config's app setting;
 * each change goes through the debouncer under the autoLaunch tag before updateAutoLaunch applies
 * it. The controller is fetched through a function each time and may be null, in which case its
 * steps are skipped. The destructor removes the platform listener and cancels a pending
 * auto-launch call, whose lambda captures this.
 */
#include "ui/shell/window_manager.h"

#include <QCloseEvent>
#include <QEvent>
#include <QWindowStateChangeEvent>

#include "app/app_controller.h"
#include "app/global_state.h"
#include "common/app_log.h"
#include "common/async.h"
#include "common/debouncer.h"
#include "common/render.h"
#include "state/notifiers.h"

namespace ovra {

WindowManager::WindowManager(QWidget *window, const ViewModelContext &state,
                             std::function<void(bool)> updateAutoLaunch,
                             WindowExtManager *windowExt, Debouncer *debouncer, QObject *parent)
    : QObject(parent)
    , m_window(window)
    , m_appController(state.appController)
    , m_windowProps(state.notifiers.settings.windowSetting)
    , m_updateAutoLaunch(std::move(updateAutoLaunch))
    , m_windowExt(windowExt)
    , m_debouncer(debouncer ? *debouncer : ovra::debouncer())
    , m_autoLaunch([&config = state.config] { return config.appSetting.autoLaunch; },
                   state.notifiers.settings.appSetting)
{
    if (m_windowExt)
        m_windowExt->addListener(this);
    if (window) {
        window->installEventFilter(this);
        // Starts from the window's real state so the first state change compares against the
        // truth.
        m_minimized = window->isMinimized();
    }
    listen(
        m_autoLaunch,
        [this](const std::optional<bool> &, const bool &next) {
            m_debouncer.call(FunctionTag::autoLaunch, [this, next] {
                if (m_updateAutoLaunch)
                    m_updateAutoLaunch(next);
            });
        },
        false, this);
}

WindowManager::~WindowManager()
{
    if (m_windowExt)
        m_windowExt->removeListener(this);
    // Cancelled here because the queued lambda calls through this object.
    m_debouncer.cancel(FunctionTag::autoLaunch);
}

void WindowManager::onShouldTerminate()
{
    // The exit is started and not awaited here.
    if (AppController *controller = m_appController())
        runDetached(controller->handleExit(), QStringLiteral("handleExit"));
}

bool WindowManager::eventFilter(QObject *watched, QEvent *event)
{
    // Events for any other watched object pass straight through.
    if (watched != m_window)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Move:
        onMoved();
        break;
    case QEvent::Resize:
        onResized();
        break;
    case QEvent::WindowStateChange: {
        const bool minimized = m_window->isMinimized();
        // Only a change fires: a state change while still minimised, such as maximise to
        // minimised-and-maximised, runs neither handler again.
        if (minimized && !m_minimized)
            onMinimized();
        else if (!minimized && m_minimized)
            onRestored();
        m_minimized = minimized;
        break;
    }
    case QEvent::WindowActivate:
        onFocused();
        break;
    case QEvent::Close:
        // Once allowClose was called the close goes on to the window as usual.
        if (!m_allowClose) {
            // The window stays until the controller decides: hide, exit or nothing.
            event->ignore();
            if (AppController *controller = m_appController())
                runDetached(controller->handleBackOrExit(), QStringLiteral("handleBackOrExit"));
            // Returning true stops the window from seeing the close event.
            return true;
        }
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void WindowManager::onMoved()
{
    const QPoint position = m_window->pos();
    // The whole props are copied and written back so height, width and the other fields keep their
    // values.
    WindowProps props = m_windowProps.value();
    props.top = position.y();
    props.left = position.x();
    m_windowProps.setValue(props);
}

void WindowManager::onResized()
{
    const QSize size = m_window->size();
    WindowProps props = m_windowProps.value();
    props.width = size.width();
    props.height = size.height();
    m_windowProps.setValue(props);
}

void WindowManager::onMinimized()
{
    // Preferences are saved (debounced) before rendering pauses.
    if (AppController *controller = m_appController())
        controller->savePreferencesDebounce();
    appLog(QStringLiteral("minimize"));
    render().pause();
}

void WindowManager::onRestored()
{
    appLog(QStringLiteral("restore"));
    // Restore and focus both resume rendering, so either one wakes it after a minimise.
    render().resume();
}

void WindowManager::onFocused()
{
    appLog(QStringLiteral("focus"));
    render().resume();
}

} // namespace ovra
