// Global hot keys through RegisterHotKey (see win_hot_keys). The keys belong to the thread that
// registers them: the user-interface thread, where they also fire.

#include "platform/global_hot_keys.h"

#include "platform/platform_error.h"
#include "platform/windows/win_hot_keys.h"

namespace ovra {
namespace {

class WindowsGlobalHotKeys final : public GlobalHotKeys
{
public:
    void registerHotKey(const GlobalHotKey &hotKey, std::function<void()> onKeyDown) override
    {
        if (!m_keys)
            m_keys = std::make_unique<win::HotKeys>();
        std::vector<std::wstring> modifiers;
        for (const QString &modifier : hotKey.modifiers)
            modifiers.push_back(modifier.toStdWString());
        m_keys->add(hotKey.keyCode, modifiers, std::move(onKeyDown));
        m_registered << hotKey;
    }

    void unregisterAll() override
    {
        if (m_keys)
            m_keys->clear();
        m_registered.clear();
    }

    QList<GlobalHotKey> registered() const override { return m_registered; }

private:
    std::unique_ptr<win::HotKeys> m_keys;
    QList<GlobalHotKey> m_registered;
};

} // namespace

std::shared_ptr<GlobalHotKeys> createPlatformGlobalHotKeys()
{
    return std::make_shared<WindowsGlobalHotKeys>();
}

} // namespace ovra
