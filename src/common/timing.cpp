/*
 * Holds one process-wide time scale in a lazily created atomic seeded from the environment, and
 * multiplies interval lengths by it; invalid factors are ignored.
 */
#include "common/timing.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>

namespace ovra::timing {
namespace {

double initialScale()
{
    if (const char *env = std::getenv("OVRA_TIME_SCALE")) {
        char *end = nullptr;
        const double value = std::strtod(env, &end);
        // Only a positive, finite number counts; "abc" or "-2" keep 1.
        if (end != env && value > 0 && std::isfinite(value))
            return value;
    }
    return 1.0;
}

std::atomic<double> &scaleStore()
{
    static std::atomic<double> store{initialScale()};
    return store;
}

} // namespace

double scale()
{
    return scaleStore().load(std::memory_order_relaxed);
}

void setScale(double factor)
{
    if (factor > 0 && std::isfinite(factor))
        scaleStore().store(factor, std::memory_order_relaxed);
}

Millis scaled(Millis length)
{
    if (length.count() <= 0)
        return length;
    const double value = std::round(static_cast<double>(length.count()) * scale());
    // At scale 0.1, 4 ms rounds to 0 and becomes 1 ms.
    return Millis(std::max<long long>(1, static_cast<long long>(value)));
}

} // namespace ovra::timing
