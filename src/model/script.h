#pragma once

#include <optional>

#include <QList>
#include <QString>

#include "model/record.h"

namespace ovra {

// An override script the user keeps.
struct Script
{
    QString id;
    QString label;
    QString content;

    OVRA_RECORD_DECLARE(Script)
    static auto fields()
    {
        return std::tuple{
            field("id", &Script::id).required(),
            field("label", &Script::label).required(),
            field("content", &Script::content).required(),
        };
    }

    // A script with a fresh random id.
    static Script create(const QString &label, const QString &content);
};

// The first script with the given id; nothing when the id is none or not found.
std::optional<Script> getScript(const QList<Script> &scripts,
                                const std::optional<QString> &id);

} // namespace ovra
