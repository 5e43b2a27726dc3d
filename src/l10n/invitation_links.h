#pragma once

#include <QString>

namespace ovra::l10n {

// The two download links that the invitation text carries. They are deployment values: the
// application sets them from its deployment settings at start-up; until then both are empty.
struct InvitationLinks
{
    QString download;
    QString alternateDownload;
};

InvitationLinks invitationLinks();
void setInvitationLinks(const InvitationLinks &links);

} // namespace ovra::l10n
