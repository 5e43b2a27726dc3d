/*
 * Forwards both profile calls to the profile extension, moving the profile record into each call.
 */
#include "app/profile_source.h"

#include <utility>

#include "services/profile_extension.h"

namespace ovra {

QCoro::Task<Profile> ExtensionProfileSource::update(Profile profile)
{
    return m_extension.update(std::move(profile));
}

QCoro::Task<> ExtensionProfileSource::checkAndUpdate(Profile profile)
{
    return m_extension.checkAndUpdate(std::move(profile));
}

} // namespace ovra
