#pragma once

#include <functional>
#include <memory>

#include <QList>
#include <QString>
#include <QStringList>

namespace ovra {

// A system-wide hot key: a physical key (USB HID usage code) with modifiers named as the
// configuration names them ("alt", "capsLock", "control", "fn", "meta", "shift").
struct GlobalHotKey
{
    QString id;
    quint32 keyCode = 0;
    QStringList modifiers;

    bool operator==(const GlobalHotKey &) const = default;
};

// The desktop's global hot keys. Where the display server offers no such thing (Wayland, a
// headless session), the posix layer records the registrations in the state file
// "hot_keys.json" and never fires them.
class GlobalHotKeys
{
public:
    virtual ~GlobalHotKeys() = default;

    // Registers the key; `onKeyDown` runs on the user-interface thread when it is pressed.
    // Throws PlatformError when the system refuses it (already taken, unknown key).
    virtual void registerHotKey(const GlobalHotKey &hotKey, std::function<void()> onKeyDown) = 0;
    virtual void unregisterAll() = 0;
    virtual QList<GlobalHotKey> registered() const = 0;
};

std::shared_ptr<GlobalHotKeys> globalHotKeys();
void setGlobalHotKeys(std::shared_ptr<GlobalHotKeys> instance);

std::shared_ptr<GlobalHotKeys> createPlatformGlobalHotKeys();

} // namespace ovra
