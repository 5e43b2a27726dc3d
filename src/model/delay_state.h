#pragma once

#include "model/record.h"

namespace ovra {

// The sort key of a proxy's delay: positive a measured delay in ms, 0 no result, negative failed.
struct DelayState
{
    int delay = 0;
    bool group = false;

    OVRA_RECORD_DECLARE_BASE(DelayState)
    static auto fields()
    {
        return std::tuple{field("delay", &DelayState::delay), field("group", &DelayState::group)};
    }
};

} // namespace ovra
