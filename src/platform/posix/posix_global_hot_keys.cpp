// No portable way to grab keys system-wide on posix desktops (Wayland forbids it): the
// registrations are recorded in the state file "hot_keys.json" and never fire.

#include "platform/global_hot_keys.h"

#include "platform/platform_error.h"
#include "platform/posix/state_file.h"

namespace ovra {
namespace {

class PosixGlobalHotKeys final : public GlobalHotKeys
{
public:
    void registerHotKey(const GlobalHotKey &hotKey, std::function<void()> onKeyDown) override
    {
        Q_UNUSED(onKeyDown)
        if (hotKey.keyCode == 0)
            throw PlatformError("hot key without a key");
        for (const GlobalHotKey &existing : m_registered) {
            if (existing.keyCode == hotKey.keyCode && existing.modifiers == hotKey.modifiers)
                throw PlatformError("hot key already registered");
        }
        m_registered << hotKey;
        record();
    }

    void unregisterAll() override
    {
        m_registered.clear();
        record();
    }

    QList<GlobalHotKey> registered() const override { return m_registered; }

private:
    void record() const
    {
        nlohmann::ordered_json keys = nlohmann::ordered_json::array();
        for (const GlobalHotKey &hotKey : m_registered) {
            nlohmann::ordered_json modifiers = nlohmann::ordered_json::array();
            for (const QString &modifier : hotKey.modifiers)
                modifiers.push_back(modifier.toStdString());
            keys.push_back({{"id", hotKey.id.toStdString()},
                            {"keyCode", hotKey.keyCode},
                            {"modifiers", std::move(modifiers)}});
        }
        try {
            posix::writeStateFile(QStringLiteral("hot_keys"), {{"hotKeys", std::move(keys)}});
        } catch (const PlatformError &) {
            // The record is for people to read; the registrations hold without it.
        }
    }

    QList<GlobalHotKey> m_registered;
};

} // namespace

std::shared_ptr<GlobalHotKeys> createPlatformGlobalHotKeys()
{
    return std::make_shared<PosixGlobalHotKeys>();
}

} // namespace ovra
