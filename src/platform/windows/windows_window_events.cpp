// The "window_ext" channel on Windows: the session's end and the taskbar's creation, from a
// hidden window on the user-interface thread (see win_session_events).

#include "platform/window_events.h"

#include "platform/windows/win_session_events.h"

namespace ovra {
namespace {

class WindowsWindowEvents final : public WindowEvents
{
public:
    void setMethodCallHandler(MethodCallHandler handler) override
    {
        m_handler = std::move(handler);
        if (m_handler && !m_session) {
            m_session = std::make_unique<win::SessionEvents>([this](const std::wstring &event) {
                if (m_handler)
                    m_handler(QString::fromStdWString(event), QVariant());
            });
        }
    }

private:
    MethodCallHandler m_handler;
    std::unique_ptr<win::SessionEvents> m_session;
};

} // namespace

std::shared_ptr<WindowEvents> createPlatformWindowEvents()
{
    return std::make_shared<WindowsWindowEvents>();
}

} // namespace ovra
