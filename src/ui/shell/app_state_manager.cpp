/*
 * Connects derived state notifiers, desktop appearance changes, pointer hovering over the window
 * and the application's lifecycle to calls on the controller and the detection state. The
 * controller is fetched through m_appController at each event, so a call made while no controller
 * is set does nothing. The detection state is held through a QPointer, so its calls are skipped
 * once it is gone. Lifecycle handling keeps the last reported state and whether the application
 * has been active, so that only a real return to the foreground resumes rendering and retries the
 * check.
 */
#include "ui/shell/app_state_manager.h"

#include <utility>

#include <QEvent>
#include <QGuiApplication>
#include <QTimer>

#include "app/app_controller.h"
#include "app/group_selection.h"
#include "app/detection_state.h"
#include "app/global_state.h"
#include "common/app_log.h"
#include "common/render.h"
#include "platform/desktop_appearance.h"
#include "state/derived_notifiers.h"
#include "app/shell_actions.h"

namespace ovra {

AppStateManager::AppStateManager(QWidget *window, const ViewModelContext &state,
                                 DetectionState *detection,
                                 std::shared_ptr<DesktopAppearance> appearance, QObject *parent)
    : QObject(parent)
    , m_appController(state.appController)
    , m_detection(detection)
    , m_appearance(std::move(appearance))
{
    if (m_appearance) {
        connect(m_appearance.get(), &DesktopAppearance::changed, this, [this] {
            if (AppController *controller = m_appController())
                controller->updateBrightness();
        });
    }
    listen(
        state.derived.checkIp,
        [this](const std::optional<CheckIpState> &, const CheckIpState &next) {
            if (next.b && m_detection)
                m_detection->startCheck();
        },
        true, this);
    // The derived configuration is copied only when a setting changed, not on every write.
    listen(
        state.derived.configState,
        [this](const std::optional<Config> &, const Config &) {
            if (AppController *controller = m_appController())
                controller->savePreferencesDebounce();
        },
        false, this);
    listen(
        state.derived.needUpdateGroups,
        [this](const auto &, const auto &) {
            if (AppController *controller = m_appController())
                controller->groupSelection().updateGroupsDebounce();
        },
        false, this);
    if (window) {
        // Without WA_Hover the window gets no HoverEnter or HoverMove events for the filter to
        // turn into a render resume.
        window->setAttribute(Qt::WA_Hover);
        window->installEventFilter(this);
    }
    // Without a GUI application the lifecycle is not followed, and m_lifecycle keeps its inactive
    // default.
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        m_lifecycle = QGuiApplication::applicationState();
        // An application already active at construction counts its first later activation as a
        // return.
        m_wasActive = m_lifecycle == Qt::ApplicationActive;
        connect(app, &QGuiApplication::applicationStateChanged, this,
                &AppStateManager::onApplicationStateChanged);
    }
}

AppStateManager::~AppStateManager() = default;

bool AppStateManager::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::HoverMove || event->type() == QEvent::HoverEnter)
        render().resume();
    // The filter never consumes an event; every event goes on to the window.
    return QObject::eventFilter(watched, event);
}

void AppStateManager::onApplicationStateChanged(Qt::ApplicationState state)
{
    static const char *const names[] = {"suspended", "hidden", "inactive", "active"};
    // Any state other than the three named ones is logged as active.
    const int index = state == Qt::ApplicationSuspended  ? 0
                      : state == Qt::ApplicationHidden   ? 1
                      : state == Qt::ApplicationInactive ? 2
                                                         : 3;
    appLog(QStringLiteral("AppLifecycleState.") + QLatin1String(names[index]));
    const Qt::ApplicationState previous = std::exchange(m_lifecycle, state);
    // Only a transition into the active state goes further. For example, inactive to active
    // continues, while active to active stops here.
    if (state != Qt::ApplicationActive || previous == Qt::ApplicationActive)
        return;
    // The window's first activation at launch is no return to the application: the launch
    // check is the dashboard's alone.
    if (!std::exchange(m_wasActive, true))
        return;
    render().resume();
    // After the frame that shows the window again.
    QTimer::singleShot(0, this, [this] {
        if (m_detection)
            m_detection->tryStartCheck();
    });
}

} // namespace ovra
