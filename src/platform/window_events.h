#pragma once

#include <memory>

#include "platform/method_call.h"

namespace ovra {

// The native side of the "window_ext" plug-in channel: it calls the program with
// "taskbarCreated" and "shouldTerminate" (no arguments); the program sends nothing back on it.
class WindowEvents
{
public:
    virtual ~WindowEvents() = default;
    // Replaces the program's handler; an empty handler stops delivery.
    virtual void setMethodCallHandler(MethodCallHandler handler) = 0;
};

std::shared_ptr<WindowEvents> windowEvents();
void setWindowEvents(std::shared_ptr<WindowEvents> instance);

std::shared_ptr<WindowEvents> createPlatformWindowEvents();

} // namespace ovra
