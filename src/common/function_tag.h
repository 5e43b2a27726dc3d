#pragma once

#include "common/enum_table.h"
#include "common/timing.h"

namespace ovra {

// The keys of the throttler and the debouncer. No JSON form.
OVRA_ENUM(FunctionTag, updateClashConfig, updateGroups, addCheckIpNum, applyProfile,
          savePreferences, changeProxy, checkIp, handleWill, updateDelay, autoLaunch, renderPause,
          loadedProvider)

// The delay each tag is used with (`renderPause` is throttled, every other tag debounced).
inline timing::Interval functionTagDelay(FunctionTag tag)
{
    using namespace timing;
    switch (tag) {
    case FunctionTag::updateClashConfig:
        return kUpdateClashConfigDebounce;
    case FunctionTag::updateGroups:
        return kUpdateGroupsDebounce;
    case FunctionTag::addCheckIpNum:
        return kAddCheckIpNumDebounce;
    case FunctionTag::applyProfile:
        return kApplyProfileDebounce;
    case FunctionTag::savePreferences:
        return kSavePreferencesDebounce;
    case FunctionTag::changeProxy:
        return kChangeProxyDebounce;
    case FunctionTag::checkIp:
        return kCheckIpDebounce;
    case FunctionTag::handleWill:
        return kHandleWillDebounce;
    case FunctionTag::updateDelay:
        return kUpdateDelayDebounce;
    case FunctionTag::autoLaunch:
        return kAutoLaunchDebounce;
    case FunctionTag::renderPause:
        return kRenderPause;
    case FunctionTag::loadedProvider:
        return kLoadedProviderDebounce;
    }
    return kDebounceDefault;
}

} // namespace ovra
