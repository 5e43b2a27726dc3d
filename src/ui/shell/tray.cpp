#include "ui/shell/tray.h"

#include <QAction>
#include <QDir>
#include <QIcon>
#include <QMenu>
#include <QSystemTrayIcon>

#include "common/render.h"
#include "services/app_path.h"
#include "ui/widgets/localized_page.h"

namespace ovra {
namespace {

// The icon file among the assets beside the program.
QIcon iconFor(const QString &relativePath)
{
    return QIcon(QDir(AppPath::executableDirPath()).filePath(relativePath));
}

} // namespace

Tray::Tray(TrayActions actions, QObject *parent)
    : QObject(parent)
    , m_actions(std::move(actions))
{
    // Made even when no tray is there yet: at login the desktop's tray may start after us, and
    // Qt adds an existing icon once a tray appears.
    m_icon = new QSystemTrayIcon(this);
    connect(m_icon, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                if (reason == QSystemTrayIcon::Trigger)
                    emit iconClicked();
            });
}

QIcon Tray::icon() const
{
    return m_icon ? m_icon->icon() : QIcon();
}

Tray::~Tray()
{
    delete m_menu;
}

void Tray::update(const TrayMenuState &state)
{
    m_state = state;
    m_iconPath = trayIconPath(state.isStart, state.tunEnable);
    if (m_icon) {
        m_icon->setIcon(iconFor(m_iconPath));
        m_icon->setToolTip(kTrayTooltip);
    }
    m_items = buildTrayMenu(state);
    rebuildMenu();
    if (m_icon && !m_icon->isVisible())
        m_icon->show();
}

void Tray::trigger(qsizetype index)
{
    if (index < 0 || index >= m_items.size())
        return;
    const TrayMenuItem item = m_items[index];
    if (item.kind == TrayItemKind::separator || !item.enabled)
        return;
    // A click flips a check box on its own; the marks show the state, which the action may or
    // may not change (a mode already chosen, a start that fails). The state's next update
    // rebuilds them; until then they show the state as it was.
    syncCheckMarks();
    runTrayAction(item.action, m_state, m_actions);
    // Whatever the entry did, rendering runs for a moment, then may pause again.
    render().active();
}

void Tray::syncCheckMarks()
{
    if (!m_menu)
        return;
    const QList<QAction *> actions = m_menu->actions();
    for (qsizetype i = 0; i < actions.size() && i < m_items.size(); ++i) {
        if (actions[i]->isCheckable())
            actions[i]->setChecked(m_items[i].checked);
    }
}

void Tray::rebuildMenu()
{
    // The old menu may be the one whose action is running now.
    if (m_menu)
        m_menu->deleteLater();
    m_menu = new QMenu();
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        const TrayMenuItem &item = m_items[i];
        if (item.kind == TrayItemKind::separator) {
            m_menu->addSeparator();
            continue;
        }
        QAction *action = m_menu->addAction(item.text);
        action->setEnabled(item.enabled);
        if (item.kind == TrayItemKind::checkbox) {
            action->setCheckable(true);
            action->setChecked(item.checked);
        }
        connect(action, &QAction::triggered, this, [this, i] { trigger(i); });
    }
    if (m_icon)
        m_icon->setContextMenu(m_menu);
    // The menu is a window of its own, so the language change reaches it as it reaches every
    // page; the entries are read again from the catalogue then.
    ui::followLanguageChanges(m_menu, [this] {
        m_items = buildTrayMenu(m_state);
        rebuildMenu();
    });
}

} // namespace ovra
