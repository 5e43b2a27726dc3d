#pragma once

#include <QString>

#include "common/num_ext.h"
#include "model/record.h"

namespace ovra {

// The display form of one amount ("1.5" and KB); `show()` joins them.
using TrafficShow = TrafficParts;

// Bytes up and down: a speed sample (per second) or a running total, by the call that made it.
struct Traffic
{
    double up = 0;
    double down = 0;

    OVRA_RECORD_DECLARE(Traffic)
    static auto fields()
    {
        return std::tuple{field("up", &Traffic::up), field("down", &Traffic::down)};
    }

    double speed() const { return up + down; }

    // "↑ 1.5KB/s   ↓ 0B/s".
    QString speedText() const;
};

} // namespace ovra
