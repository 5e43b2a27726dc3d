// The desktop's light or dark choice on Windows, from the registry and the broadcast that
// announces its changes (see win_appearance), on the user-interface thread.

#include "platform/desktop_appearance.h"

#include "platform/platform_error.h"
#include "platform/windows/win_appearance.h"

namespace ovra {
namespace {

class WindowsDesktopAppearance final : public DesktopAppearance
{
public:
    WindowsDesktopAppearance()
    {
        try {
            m_events = std::make_unique<win::AppearanceEvents>([this](bool) { emit changed(); });
        } catch (const PlatformError &) {
            // No window for the broadcasts: the choice read now stays.
            m_startDark = win::appsUseDarkTheme();
        }
    }

    bool isDark() override { return m_events ? m_events->isDark() : m_startDark; }

private:
    std::unique_ptr<win::AppearanceEvents> m_events;
    bool m_startDark = false;
};

} // namespace

std::shared_ptr<DesktopAppearance> createPlatformDesktopAppearance()
{
    return std::make_shared<WindowsDesktopAppearance>();
}

} // namespace ovra
