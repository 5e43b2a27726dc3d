/*
 * Decides whether the core must load its configuration again by comparing a setup state, field by
 * field, with the last one applied.
 */
#include "app/setup_state.h"

namespace ovra {

bool SetupState::needSetup(const std::optional<SetupState> &last) const
{
    if (!last)
        return true;
    if (profileId != last->profileId || profileLastUpdateDate != last->profileLastUpdateDate)
        return true;
    // With the same override kind, only the content that kind uses is compared: the script for
    // script, the added rules otherwise.
    if (overwriteType == last->overwriteType) {
        if (overwriteType == OverwriteType::script) {
            if (scriptContent != last->scriptContent)
                return true;
        } else if (addedRules != last->addedRules) {
            return true;
        }
    } else if (addedRules != last->addedRules || scriptContent != last->scriptContent) {
        return true;
    }
    if (overrideDns != last->overrideDns)
        return true;
    return overrideDns && !(dns == last->dns);
}

} // namespace ovra
