// The process-wide instances of the platform facilities.

#include "platform/connectivity.h"
#include "platform/desktop_appearance.h"
#include "platform/elevation.h"
#include "platform/global_hot_keys.h"
#include "platform/os_facts.h"
#include "platform/platform_slot.h"
#include "platform/service_control.h"
#include "platform/system_proxy.h"
#include "platform/user_registry.h"
#include "platform/user_share.h"
#include "platform/window_events.h"

namespace ovra {
namespace {

// There is one static slot per interface type T. The getter and the setter of a facility reach the
// same slot because both name the same T. The create function passed on the first call for that T
// is the one the slot keeps.
template <class T> detail::PlatformSlot<T> &slot(std::shared_ptr<T> (*create)())
{
    static detail::PlatformSlot<T> instance(create);
    return instance;
}

} // namespace

// Hands out whatever the slot holds: an instance installed by setSystemProxy, such as a test fake,
// or else one from the platform factory.
std::shared_ptr<SystemProxy> systemProxy()
{
    return slot(&createPlatformSystemProxy).get();
}
// ScopedFake calls each of these setters with its fake on construction and with nullptr on
// destruction.
void setSystemProxy(std::shared_ptr<SystemProxy> instance)
{
    slot(&createPlatformSystemProxy).set(std::move(instance));
}

std::shared_ptr<WindowEvents> windowEvents()
{
    return slot(&createPlatformWindowEvents).get();
}
void setWindowEvents(std::shared_ptr<WindowEvents> instance)
{
    slot(&createPlatformWindowEvents).set(std::move(instance));
}

std::shared_ptr<ServiceControl> serviceControl()
{
    return slot(&createPlatformServiceControl).get();
}
void setServiceControl(std::shared_ptr<ServiceControl> instance)
{
    slot(&createPlatformServiceControl).set(std::move(instance));
}

// Elevation is a plain interface, not a QObject; the slot handles it the same way through
// shared_ptr.
std::shared_ptr<Elevation> elevation()
{
    return slot(&createPlatformElevation).get();
}
void setElevation(std::shared_ptr<Elevation> instance)
{
    slot(&createPlatformElevation).set(std::move(instance));
}

std::shared_ptr<OsFacts> osFacts()
{
    return slot(&createPlatformOsFacts).get();
}
void setOsFacts(std::shared_ptr<OsFacts> instance)
{
    slot(&createPlatformOsFacts).set(std::move(instance));
}

std::shared_ptr<UserRegistry> userRegistry()
{
    return slot(&createPlatformUserRegistry).get();
}
void setUserRegistry(std::shared_ptr<UserRegistry> instance)
{
    slot(&createPlatformUserRegistry).set(std::move(instance));
}

std::shared_ptr<GlobalHotKeys> globalHotKeys()
{
    return slot(&createPlatformGlobalHotKeys).get();
}
void setGlobalHotKeys(std::shared_ptr<GlobalHotKeys> instance)
{
    slot(&createPlatformGlobalHotKeys).set(std::move(instance));
}

// The platform connectivity object starts polling when it is constructed and follows the system
// service only after followSystemService.
std::shared_ptr<Connectivity> connectivity()
{
    return slot(&createPlatformConnectivity).get();
}
void setConnectivity(std::shared_ptr<Connectivity> instance)
{
    slot(&createPlatformConnectivity).set(std::move(instance));
}

std::shared_ptr<UserShare> userShare()
{
    return slot(&createPlatformUserShare).get();
}
void setUserShare(std::shared_ptr<UserShare> instance)
{
    slot(&createPlatformUserShare).set(std::move(instance));
}

// Same pairing as above: the getter and setter share the slot for DesktopAppearance.
std::shared_ptr<DesktopAppearance> desktopAppearance()
{
    return slot(&createPlatformDesktopAppearance).get();
}
void setDesktopAppearance(std::shared_ptr<DesktopAppearance> instance)
{
    slot(&createPlatformDesktopAppearance).set(std::move(instance));
}

} // namespace ovra
