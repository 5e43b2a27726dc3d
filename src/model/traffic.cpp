/*
 * Formats a speed as up then down, each amount through `NumExt::traffic(...).show()` followed by
 * "/s".
 */
#include "model/traffic.h"

namespace ovra {

QString Traffic::speedText() const
{
    return QStringLiteral("↑ ") + NumExt::traffic(up).show() + QStringLiteral("/s   ↓ ") +
           NumExt::traffic(down).show() + QStringLiteral("/s");
}

OVRA_RECORD_DEFINE(Traffic)

} // namespace ovra
