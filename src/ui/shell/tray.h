#pragma once

#include <QList>
#include <QMenu>
#include <QObject>
#include <QPointer>

#include "ui/shell/tray_menu.h"

class QSystemTrayIcon;

namespace ovra {

// The tray icon, its tooltip and its context menu, rebuilt as a whole from the menu model on
// every update and after every language change (whatever reacted to the language setting
// first). Where the desktop has no system tray (Xvfb, offscreen, some Wayland sessions) no
// icon is made; the model is still kept, so the rest of the program does not care.
class Tray : public QObject
{
    Q_OBJECT

public:
    explicit Tray(TrayActions actions, QObject *parent = nullptr);
    ~Tray() override;

    // Sets icon and tooltip, then the menu.
    void update(const TrayMenuState &state);

    bool hasIcon() const { return m_icon != nullptr; }
    const QList<TrayMenuItem> &items() const { return m_items; }
    const TrayMenuState &state() const { return m_state; }
    QString iconPath() const { return m_iconPath; }
    // The icon shown, or that a tray appearing later shows.
    QIcon icon() const;
    QMenu *menu() const { return m_menu; }

    // Runs the entry at `index` as a click on it would, then wakes rendering for a moment
    // (`Render.active`).
    void trigger(qsizetype index);

signals:
    // The icon was clicked with the primary button.
    void iconClicked();

private:
    void rebuildMenu();
    void syncCheckMarks();

    TrayActions m_actions;
    TrayMenuState m_state;
    QList<TrayMenuItem> m_items;
    QString m_iconPath;
    QSystemTrayIcon *m_icon = nullptr;
    QPointer<QMenu> m_menu;
};

} // namespace ovra
