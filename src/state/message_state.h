#pragma once

#include <chrono>
#include <optional>

#include <QString>

#include "state/view_state_callback.h"

// One transient status message as the shell's status-message manager queues it.

namespace ovra {

// A button offered with a message: pressing it removes the message, then runs the action.
struct CommonMessageAction
{
    QString label;
    ViewCallback<> action;

    bool operator==(const CommonMessageAction &) const = default;
};

struct CommonMessage
{
    // A fresh random UUID per message, so two messages with the same text stay apart.
    QString id;
    QString text;
    std::chrono::milliseconds duration{0};
    std::optional<CommonMessageAction> actionState;

    // The duration is the same for every message and takes no part.
    friend bool operator==(const CommonMessage &a, const CommonMessage &b)
    {
        return a.id == b.id && a.text == b.text && a.actionState == b.actionState;
    }
    QString toString() const;

    // A new message with a fresh id, shown for the status-message duration.
    static CommonMessage create(const QString &text,
                                std::optional<CommonMessageAction> action = std::nullopt);
};

} // namespace ovra
