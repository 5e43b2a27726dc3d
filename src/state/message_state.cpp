/*
 * Builds status messages and their debug text: create() gives each message a fresh UUID and the
 * common status duration, and toString() shows an action by its label only.
 */
#include "state/message_state.h"

#include "common/timing.h"
#include "common/utils.h"

namespace ovra {

QString CommonMessage::toString() const
{
    // The action's callback is never printed; a message without an action shows null.
    return QStringLiteral("CommonMessage(id: %1, text: %2, duration: %3 ms, actionState: %4)")
        .arg(id, text, QString::number(duration.count()),
             actionState ? QStringLiteral("CommonMessageAction(label: ") + actionState->label + u')'
                         : QStringLiteral("null"));
}

CommonMessage CommonMessage::create(const QString &text, std::optional<CommonMessageAction> action)
{
    return CommonMessage{utils().uuidV4(), text, timing::kStatusMessageDuration.nominal(),
                         std::move(action)};
}

} // namespace ovra
