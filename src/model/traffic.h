#pragma once

#include <QString>

#include "model/record.h"

namespace ovra {

// Bytes up and down: a speed sample (per second) or a running total, by the call that made it.
struct Traffic
{
    double up = 0;
    double down = 0;

    OVRA_RECORD(Traffic)
    static auto fields()
    {
        return std::tuple{field("up", &Traffic::up), field("down", &Traffic::down)};
    }

    double speed() const { return up + down; }
};

} // namespace ovra
