/*
 * Wires the window's close shortcut to the controller's back-or-exit and keeps the desktop's
 * global hot keys in step with the hot-key setting. The constructor listens to the setting's
 * notifier; each list it delivers makes updateHotKeys unregister every key and register the new
 * list. A pressed global key dispatches its action through handleHotKeyAction, which looks the
 * controller up anew each time.
 */
#include "ui/shell/hot_key_manager.h"

#include <QShortcut>
#include <QWidget>

#include "app/app_controller.h"
#include "app/group_selection.h"
#include "app/global_state.h"
#include "common/app_log.h"
#include "common/async.h"
#include "common/exception_text.h"
#include "common/utils.h"
#include "state/notifiers.h"
#include "platform/global_hot_keys.h"
#include "app/shell_actions.h"

namespace ovra {

HotKeyManager::HotKeyManager(QWidget *window, const ViewModelContext &state,
                             std::shared_ptr<GlobalHotKeys> hotKeys,
                             std::function<void()> toggleVisible, QObject *parent)
    : QObject(parent)
    , m_appController(state.appController)
    , m_hotKeys(std::move(hotKeys))
    , m_toggleVisible(std::move(toggleVisible))
    , m_closeShortcut(new QShortcut(QKeySequence(utils().controlSingleActivator()), window))
{
    // Window context: the shortcut fires only while this window is the active one.
    m_closeShortcut->setContext(Qt::WindowShortcut);
    connect(m_closeShortcut, &QShortcut::activated, this, [this] {
        // The controller is fetched at each press and may be absent; the back-or-exit coroutine
        // runs detached, under the given name.
        if (AppController *controller = m_appController())
            runDetached(controller->handleBackOrExit(), QStringLiteral("handleBackOrExit"));
    });
    listen(
        state.notifiers.settings.hotKeyActions,
        [this](const std::optional<QList<HotKeyAction>> &, const QList<HotKeyAction> &next) {
            updateHotKeys(next);
        },
        true, this);
}

HotKeyManager::~HotKeyManager() = default;

void HotKeyManager::updateHotKeys(const QList<HotKeyAction> &actions)
{
    // Without a desktop hot-key service only the close shortcut exists.
    if (!m_hotKeys)
        return;
    try {
        // A failure to clear the old keys is logged, and the new ones are still registered.
        m_hotKeys->unregisterAll();
    } catch (...) {
        appLog(AppLogLevel::warning,
               QStringLiteral("hot keys: ") + exceptionText(std::current_exception()));
    }
    for (const HotKeyAction &action : actions) {
        // A key needs both a key code and at least one modifier; any other entry is skipped.
        if (!action.key || action.modifiers.empty())
            continue;
        GlobalHotKey hotKey;
        // A fresh id for each registration, since every key was unregistered above.
        hotKey.id = utils().uuidV4();
        hotKey.keyCode = quint32(*action.key);
        for (KeyboardModifier modifier : action.modifiers)
            hotKey.modifiers << QString::fromStdString(enumName(modifier));
        const HotAction what = action.action;
        // A refused key does not keep the others from being registered.
        try {
            m_hotKeys->registerHotKey(hotKey, [this, what] { handleHotKeyAction(what); });
        } catch (...) {
            appLog(AppLogLevel::warning,
                   QStringLiteral("hot key: ") + exceptionText(std::current_exception()));
        }
    }
}

void HotKeyManager::handleHotKeyAction(HotAction action)
{
    AppController *controller = m_appController();
    // Keys pressed while no controller exists do nothing.
    if (!controller)
        return;
    switch (action) {
    case HotAction::start:
        controller->updateStart();
        break;
    case HotAction::view:
        shell::updateVisible(controller, [this] {
            if (m_toggleVisible)
                m_toggleVisible();
        });
        break;
    case HotAction::mode:
        controller->groupSelection().updateMode();
        break;
    case HotAction::proxy:
        controller->groupSelection().updateSystemProxy();
        break;
    case HotAction::tun:
        controller->groupSelection().updateTun();
        break;
    }
}

} // namespace ovra
