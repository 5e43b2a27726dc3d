#pragma once

#include <cstdint>
#include <optional>

#include <QList>
#include <QString>

#include "model/dns.h"
#include "model/enums.h"
#include "model/record.h"
#include "model/rule.h"

namespace ovra {

// Everything of one profile whose change means the core must load its configuration again.
struct SetupState
{
    std::optional<QString> profileId;
    // Milliseconds since the epoch.
    std::optional<std::int64_t> profileLastUpdateDate;
    OverwriteType overwriteType = OverwriteType::standard;
    QList<Rule> addedRules;
    std::optional<QString> scriptContent;
    bool overrideDns = false;
    Dns dns;

    OVRA_RECORD(SetupState)
    static auto fields()
    {
        return std::tuple{field("profileId", &SetupState::profileId),
                          field("profileLastUpdateDate", &SetupState::profileLastUpdateDate),
                          field("overwriteType", &SetupState::overwriteType),
                          field("addedRules", &SetupState::addedRules),
                          field("scriptContent", &SetupState::scriptContent),
                          field("overrideDns", &SetupState::overrideDns),
                          field("dns", &SetupState::dns)};
    }

    // Whether this state, compared with the one the core was last set up with (none when it
    // never was), calls for a new setup. A change of the override kind alone does not; DNS
    // settings count only while the override is on.
    bool needSetup(const std::optional<SetupState> &last) const;
};

} // namespace ovra
