#pragma once

#include <cstdint>
#include <optional>

#include "model/enums.h"
#include "model/record.h"

namespace ovra {

// One global hot key. A binding without a key or without modifiers is stored but not registered.
struct HotKeyAction
{
    HotAction action = HotAction::start;
    std::optional<std::int64_t> key; // USB HID usage code of the physical key
    OrderedSet<KeyboardModifier> modifiers;

    OVRA_RECORD_DECLARE(HotKeyAction)
    static auto fields()
    {
        return std::tuple{
            field("action", &HotKeyAction::action).required(),
            field("key", &HotKeyAction::key),
            field("modifiers", &HotKeyAction::modifiers),
        };
    }
};

} // namespace ovra
