/*
 * Holds one process-wide pair of links, returned by copy and replaced whole by the setter.
 */
#include "l10n/invitation_links.h"

namespace ovra::l10n {
namespace {

InvitationLinks &links()
{
    static InvitationLinks value;
    return value;
}

} // namespace

InvitationLinks invitationLinks()
{
    return links();
}

void setInvitationLinks(const InvitationLinks &value)
{
    links() = value;
}

} // namespace ovra::l10n
