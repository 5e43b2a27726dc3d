/*
 * Answers the OsFacts interface on Windows by forwarding each query unchanged to the matching win
 * function; createPlatformOsFacts hands out a new instance on each call.
 */
#include "platform/os_facts.h"

#include "platform/windows/win_os_facts.h"

namespace ovra {
namespace {

class WindowsOsFacts final : public OsFacts
{
public:
    int majorVersion() override { return win::majorVersion(); }
    double textScale() override { return win::textScale(); }
    std::optional<quint32> accentColor() override { return win::accentColor(); }
};

} // namespace

std::shared_ptr<OsFacts> createPlatformOsFacts()
{
    return std::make_shared<WindowsOsFacts>();
}

} // namespace ovra
