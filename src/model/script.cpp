/*
 * Builds scripts with a fresh id from `Utils().uuidV4()` and looks one up by id, returning a copy
 * of the first match.
 */
#include "model/script.h"

#include "common/utils.h"

namespace ovra {

Script Script::create(const QString &label, const QString &content)
{
    return Script{Utils().uuidV4(), label, content};
}

std::optional<Script> getScript(const QList<Script> &scripts,
                                const std::optional<QString> &id)
{
    if (!id)
        return std::nullopt;
    for (const auto &script : scripts)
        if (script.id == *id)
            return script;
    return std::nullopt;
}

OVRA_RECORD_DEFINE(Script)

} // namespace ovra
